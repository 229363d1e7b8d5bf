/*
 * Checks StorageCheck::question on a table of storage cases; each row gives sizes in bytes and the
 * expected prompt, with an empty string meaning no prompt.
 */
#include "StorageCheck.h"

#include <QTest>

class TestStorageCheck : public QObject
{
    Q_OBJECT

private slots:
    // Each row: free space, a year of filings, the larger file, the file limit; the question asked.
    void asksOnlyNearARealLimit_data()
    {
        // Binary gigabyte; the 1.5 * GB row expects "1.5 GB" in its message text.
        const qint64 GB = 1024LL * 1024 * 1024;
        const QString full = QStringLiteral("当前数据库数据量接近上限，请点击新建按钮另建一个数据库。\r\n是否仍登录当前数据库？");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<qint64>("year");
        QTest::addColumn<qint64>("largest");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<QString>("question");
        QTest::newRow("past the old engine's 2 GB, room for years") << 50 * GB << 3 * GB << 2144000001LL << 4096 * GB << QString();
        QTest::newRow("an empty database") << 50 * GB << 0LL << 40960LL << 4096 * GB << QString();
        QTest::newRow("free space unknown") << -1LL << 3 * GB << 10 * GB << 4096 * GB << QString();
        // Free space equal to a year's growth raises no question; only less space does.
        QTest::newRow("room for exactly a year") << 3 * GB << 3 * GB << 10 * GB << 4096 * GB << QString();
        QTest::newRow("not room for a year")
            << qint64(1.5 * GB) << 3 * GB << 10 * GB << 4096 * GB
            << QStringLiteral("数据库所在磁盘的剩余空间（1.5 GB）已不足以存放按目前速度一年的检查记录（约3.0 GB），"
                              "请清理磁盘或将数据库移到空间更大的磁盘。\r\n是否仍登录当前数据库？");
        // 4096 - 3700 leaves 396 GB, under a tenth of 4096 (409.6), so it asks; the next row's
        // 3600 leaves 496, which does not.
        QTest::newRow("within a tenth of the store's limit") << 500 * GB << 3 * GB << 3700 * GB << 4096 * GB << full;
        QTest::newRow("just short of that tenth") << 500 * GB << 3 * GB << 3600 * GB << 4096 * GB << QString();
        // A zero maximum, like free space of -1 above, draws no question.
        QTest::newRow("limit unknown") << 500 * GB << 3 * GB << 3700 * GB << 0LL << QString();
    }
    void asksOnlyNearARealLimit()
    {
        QFETCH(qint64, free);
        QFETCH(qint64, year);
        QFETCH(qint64, largest);
        QFETCH(qint64, maximum);
        QFETCH(QString, question);
        // The braced values are passed in column order: free, year, largest, maximum.
        QCOMPARE(StorageCheck::question({free, year, largest, maximum}), question);
    }
};

QTEST_GUILESS_MAIN(TestStorageCheck)
#include "tst_storagecheck.moc"
