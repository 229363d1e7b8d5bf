// A library opened on first use: every function found, one missing, or the
// library itself missing — and the caller told which.
#include "LazyLibrary.h"

#include <QTest>

class TestLazyLibrary : public QObject
{
    Q_OBJECT
private slots:
    void opensAndBindsAllOrSaysWhatIsMissing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("complete");
        QTest::newRow("found") << "z" << 1 << QByteArray("zlibVersion") << true << true;
        QTest::newRow("a function it lacks") << "z" << 1 << QByteArray("zlibNoSuchFunction") << true << false;
        QTest::newRow("no such library") << "qcws-no-such-library" << 7 << QByteArray("zlibVersion") << false << false;
    }
    void opensAndBindsAllOrSaysWhatIsMissing()
    {
        QFETCH(QString, name);
        QFETCH(int, version);
        QFETCH(QByteArray, function);
        QFETCH(bool, opens);
        QFETCH(bool, complete);
        LazyLibrary lib(name, version);
        // The file name is built as "lib<name>.so.<version>", so "z" and 1 give "libz.so.1".
        QCOMPARE(lib.fileName(), QStringLiteral("lib%1.so.%2").arg(name).arg(version));
        QCOMPARE(lib.open(), opens);
        if (!opens)
            QVERIFY2(!lib.error().isEmpty(), "no reason given");
        using Version = const char *(*)();
        // Seeded with a non-null dummy, so calling found() later only works if bind stored the
        // real address.
        Version found = reinterpret_cast<Version>(quintptr(1));
        lib.bind(found, "zlibVersion");
        Version other = nullptr;
        // Bound after zlibVersion. When the library is missing, the earlier failed bind is the one
        // reported, not this one.
        lib.bind(other, function.constData());
        QCOMPARE(lib.complete(), complete);
        if (complete) {
            QVERIFY(lib.missing().isEmpty());
            // zlibVersion returns zlib's version string, expected here to begin with "1.".
            QVERIFY(QByteArray(found()).startsWith("1."));
        } else {
            QVERIFY(!other);
            // The first name not found is the one reported.
            QCOMPARE(lib.missing(), QString::fromLatin1(opens ? function : QByteArray("zlibVersion")));
        }
    }
};

QTEST_GUILESS_MAIN(TestLazyLibrary)
#include "tst_lazylibrary.moc"
