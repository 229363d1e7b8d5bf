/*
 * Checks TextCodec's GBK/GB18030 conversion: byteLength must equal the encoded size and
 * decode(encode(x)) must give x back. It also checks helpers that strip spaces, fold full-width
 * characters to half-width, and replace text case-insensitively.
 */
#include "TextCodec.h"

#include <QTest>

class TestTextCodec : public QObject
{
    Q_OBJECT
private slots:
    void roundTripAndLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("ascii") << QStringLiteral("mmXmm") << 5;
        QTest::newRow("gbk") << QStringLiteral("超声所见：") << 10;
        QTest::newRow("greek in gbk") << QStringLiteral("αμ") << 4;
        QTest::newRow("second byte below 0x7F") << QStringLiteral("镕") << 2;
        // GBK lacks this character, so it takes four bytes in GB18030 and still decodes back to
        // itself.
        QTest::newRow("outside gbk, kept by gb18030") << QStringLiteral("𠀀") << 4;
        QTest::newRow("euro sign") << QStringLiteral("€") << 2;
    }
    void roundTripAndLength()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(TextCodec::byteLength(text), bytes);
        QCOMPARE(TextCodec::decode(TextCodec::encode(text)), text);
    }

    void gbkBytesAreGbk()
    {
        QCOMPARE(TextCodec::encode(QStringLiteral("镕")), QByteArray("\xE9\x46"));
        QCOMPARE(TextCodec::encode(QStringLiteral("肝")), QByteArray("\xB8\xCE"));
    }

    void spacesAndWidth()
    {
        // The ideographic space U+3000 is removed like ASCII spaces, at the ends and in the
        // middle.
        QCOMPARE(TextCodec::removeAllSpaces(QStringLiteral(" 张\u3000三 ")), QStringLiteral("张三"));
        // U+3000 folds to an ordinary space, and full-width letters, digits and punctuation fold
        // to ASCII.
        QCOMPARE(TextCodec::toHalfWidth(QStringLiteral("ＡＢ１２\u3000！～")), QStringLiteral("AB12 !~"));
        // Characters just outside the full-width block stay as they are.
        QCOMPARE(TextCodec::toHalfWidth(QStringLiteral("\uFF00\uFF5F中")), QStringLiteral("\uFF00\uFF5F中"));
    }

    void replaceAllNoCase()
    {
        // Every match is replaced whatever its case, and the replacement is inserted exactly as
        // given.
        QCOMPARE(TextCodec::replaceAllNoCase(QStringLiteral("a.EDB.edb.Edb"), QStringLiteral("edb"), QStringLiteral("edt")),
                 QStringLiteral("a.edt.edt.edt"));
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
