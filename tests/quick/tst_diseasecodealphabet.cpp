/*
 * Checks the disease code alphabet: 63 distinct one-character codes in a fixed order of letters,
 * digits, 17 symbols and 10 Greek letters. codeOf maps 1-based indexes to codes and indexOf maps
 * codes back.
 */
#include "DiseaseCodeAlphabet.h"
#include "TextCodec.h"

#include <QTest>

class TestDiseaseCodeAlphabet : public QObject
{
    Q_OBJECT
private slots:
    void sixtyThreeCodesInTheirOrder()
    {
        const QStringList &a = DiseaseCodeAlphabet::characters();
        QCOMPARE(a.size(), 63);
        QCOMPARE(a.mid(0, 26).join(QString()), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(a.mid(26, 10).join(QString()), QStringLiteral("0123456789"));
        QCOMPARE(a.mid(36, 17).join(QString()), QStringLiteral("~!@#$%^&*-=_+<>/\\"));
        QCOMPARE(a.mid(53).join(QString()), QStringLiteral("αβγδεζηθλμ"));
        // Each Greek code must measure two bytes under TextCodec::byteLength.
        for (int i = 53; i < 63; ++i)
            QCOMPARE(TextCodec::byteLength(a[i]), 2);
        QStringList unique = a;
        QCOMPARE(unique.removeDuplicates(), 0);
    }
    void codesAndIndexes()
    {
        QCOMPARE(DiseaseCodeAlphabet::codeOf(1), QStringLiteral("a"));
        QCOMPARE(DiseaseCodeAlphabet::codeOf(29), QStringLiteral("2"));
        QCOMPARE(DiseaseCodeAlphabet::codeOf(63), QStringLiteral("μ"));
        // Past the last index, codeOf yields an empty string. indexOf returns 0 for a character
        // outside the alphabet, such as uppercase A.
        QCOMPARE(DiseaseCodeAlphabet::codeOf(64), QString());
        // The backslash closes the symbol run: 26 letters plus 10 digits plus 17 symbols gives
        // position 53.
        QCOMPARE(DiseaseCodeAlphabet::indexOf(QStringLiteral("\\")), 53);
        QCOMPARE(DiseaseCodeAlphabet::indexOf(QStringLiteral("A")), 0);
    }
};

QTEST_GUILESS_MAIN(TestDiseaseCodeAlphabet)
#include "tst_diseasecodealphabet.moc"
