#include "DepartmentKeys.h"

#include <QTest>

#include <utility>
#include <vector>

// The order keys held as runs: a run whose count and the deleted key ranges
// tell its keys gives every position without being read; any other is read,
// and either way each position holds the key the server holds there.
using Runs = std::vector<DepartmentKeys::Run>;
using Ranges = std::vector<std::pair<qint64, qint64>>;
using Keys = std::vector<qint64>;
Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(Ranges)
Q_DECLARE_METATYPE(Keys)

class TestDepartmentKeys : public QObject
{
    Q_OBJECT

private slots:
    void positionsAndReads_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<Ranges>("removed");
        QTest::addColumn<Keys>("keys"); // what the server holds
        QTest::addColumn<int>("reads");
        // The last run is read once a key after its first is asked for: keys
        // given after its count was taken would be in it.
        QTest::newRow("nothing deleted") << Runs{{1, 3}, {4, 5}, {9, 2}} << Ranges{} << Keys{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 1;
        QTest::newRow("a deleted key in its range") << Runs{{1, 3}, {4, 4}, {9, 2}} << Ranges{{6, 6}} << Keys{1, 2, 3, 4, 5, 7, 8, 9, 10}
                                                    << 1;
        QTest::newRow("ranges out of order, overlapping") << Runs{{1, 2}, {5, 4}, {10, 2}} << Ranges{{4, 4}, {6, 6}, {3, 4}}
                                                          << Keys{1, 2, 5, 7, 8, 9, 10, 11} << 1;
        QTest::newRow("a deleted month, a run's last keys") << Runs{{1, 2}, {8, 2}, {12, 1}} << Ranges{{10, 11}, {3, 7}}
                                                            << Keys{1, 2, 8, 9, 12} << 0;
        QTest::newRow("a deletion no range tells is read") << Runs{{1, 3}, {4, 3}, {8, 2}} << Ranges{} << Keys{1, 2, 3, 4, 5, 7, 8, 9}
                                                           << 2;
        QTest::newRow("a range of keys never filed") << Runs{{1, 2}, {10, 2}, {20, 1}} << Ranges{{3, 5}} << Keys{1, 2, 10, 11, 20} << 2;
    }

    void positionsAndReads()
    {
        QFETCH(Runs, runs);
        QFETCH(Ranges, removed);
        QFETCH(Keys, keys);
        QFETCH(int, reads);
        DepartmentKeys order;
        int calls = 0;
        order.setReader([&](qint64 from, qint64 to, std::vector<qint64> *out) {
            ++calls;
            for (qint64 k : keys) {
                if (k >= from && (to < 0 || k < to))
                    out->push_back(k);
            }
            return true;
        });
        order.assignRuns(runs, removed);
        QCOMPARE(order.size(), keys.size());
        for (size_t p = 0; p < keys.size(); ++p) {
            QCOMPARE(order.at(p), keys[p]);
            QCOMPARE(order.positionOf(keys[p]), int(p));
        }
        QCOMPARE(calls, reads);
    }
};

QTEST_MAIN(TestDepartmentKeys)
#include "tst_departmentkeys.moc"
