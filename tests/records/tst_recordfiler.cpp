/*
 * Files examination forms into a store and checks the tree rows that result, the fields written
 * and the picture stored, and that a RecordTreeModel fed only the filing outcomes, or built from
 * the rows, shows the same tree. The tree() and modelTree() helpers render both sides in the same
 * "index:parent:icon:name" form, so the two can be compared directly. Deletes of whole subtrees
 * are followed in the model through the last index that deleteSubtree returns. Child processes
 * killed while filing, or while deleting in a database of 100,000 examinations, must leave only
 * whole filings and whole deletes.
 */
#include "RecordFiler.h"
#include "RecordStore.h"
#include "RecordTreeModel.h"
#include "ChildProgress.h"
#include "StoreKinds.h"
#include "TreeInvariants.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The ASCII and ideographic spaces inside age, address, department and doctors let
// firstFilingWritesEveryField check that filing removes them, while the trailing CRLF of the
// findings must survive. The default sex 男 is the only text that gives icon 0.
ExamForm form(const QString &name, const QDate &date, const QString &sex = QStringLiteral("男"))
{
    ExamForm f;
    f.name = name;
    f.sexText = sex;
    f.age = QStringLiteral(" 4 5 ");
    f.ageUnitCaption = QStringLiteral("岁");
    f.addressCaption = QStringLiteral("床号");
    f.address = QStringLiteral("12 床");
    f.department = QStringLiteral("心 内科");
    f.referringDoctor = QStringLiteral("李 四");
    f.examiningDoctor = QStringLiteral("王\u3000五");
    f.findings = QStringLiteral("肝脏形态大小正常。\r\n");
    f.conclusion = QStringLiteral("肝未见明显异常声像。");
    f.note = QStringLiteral("备注");
    f.date = QDateTime(date, QTime(10, 15));
    f.picture = QImage(592, 231, QImage::Format_RGB32);
    f.picture.fill(Qt::white);
    return f;
}

// Each row becomes "itemIndex:parentIndex:imageIndex:itemName", e.g. "2:1:0:7—张三". In the
// expectations, year and month nodes carry icon 4 and examinations carry their sex icon.
QStringList tree(const ExamStore &s)
{
    QStringList out;
    for (const TreeRow &r : s.treeRows())
        out << QStringLiteral("%1:%2:%3:%4").arg(r.itemIndex).arg(r.parentIndex).arg(r.imageIndex).arg(r.itemName);
    return out;
}

// Every item, a department's months read on the way.
QStringList modelTree(RecordTreeModel &m)
{
    // Items whose readItem result is not valid are left out, so an unreadable item makes this list
    // shorter than tree() and fails the comparison.
    QStringList out;
    for (int i = 0; i < m.count(); ++i)
        if (m.readItem(i).isValid())
            out << QStringLiteral("%1:%2:%3:%4").arg(i).arg(m.parentOf(i)).arg(m.iconOf(i)).arg(m.textOf(i));
    return out;
}

} // namespace

class TestRecordFiler : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the stores made so far, so each freshStore call gets its own empty file (f1.edb,
    // f2.edb, …) in the shared temporary directory, one for each data row as well.
    int m_n = 0;

    // A fresh store of the kind under test.
    std::unique_ptr<ExamStore> freshStore()
    {
        return StoreKinds::fresh(m_dir.filePath(QStringLiteral("f%1.edb").arg(++m_n)));
    }

private slots:
    // On an empty store the first filing creates the year at index 0, the month at 1 and the
    // examination at 2. record(n) holds item index n - 1, so record(3) is the examination.
    void firstFilingWritesEveryField()
    {
        auto s = freshStore();
        const FilingOutcome o = RecordFiler::file(*s, form(QStringLiteral("张 三"), QDate(2024, 3, 7)));
        QVERIFY(o.ok);
        QCOMPARE(o.newYearIndex, 0);
        QCOMPARE(o.newMonthIndex, 1);
        QCOMPARE(o.examIndex, 2);
        QCOMPARE(tree(*s), QStringList({"0:-1:4:2024年", "1:0:4:3月", "2:1:0:7—张三"}));
        const auto r = s->record(3);
        QCOMPARE(r->itemNumber, 3);
        QCOMPARE(r->selectedImageIndex, 1);
        QCOMPARE(r->name, QStringLiteral("张三"));
        QCOMPARE(r->sex, 1);
        // " 4 5 " is stored as "45", with every space removed. 岁 maps to age unit 0 and 床号 to
        // address kind 3.
        QCOMPARE(r->age, QStringLiteral("45"));
        QCOMPARE(r->ageUnit, 0);
        QCOMPARE(r->addressKind, 3);
        QCOMPARE(r->address, QStringLiteral("12床"));
        QCOMPARE(r->department, QStringLiteral("心内科"));
        QCOMPARE(r->referringDoctor, QStringLiteral("李四"));
        QCOMPARE(r->examiningDoctor, QStringLiteral("王五"));
        QCOMPARE(r->findings, QStringLiteral("肝脏形态大小正常。\r\n"));
        QCOMPARE(r->time, QDateTime(QDate(2024, 3, 7), QTime(10, 15)));
        // A complete JPEG file image of the composed picture.
        QVERIFY(r->picture.startsWith("\xFF\xD8"));
        QVERIFY(r->picture.endsWith("\xFF\xD9"));
        // Decoding the stored bytes must give back the composed size, so the picture is stored
        // neither scaled nor cropped.
        QCOMPARE(QImage::fromData(r->picture, "JPEG").size(), QSize(592, 231));
    }

    // Each row: the dates filed one after another, and the tree that results.
    void nodesOnlyAtTheEnd_data()
    {
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same day twice") << QList<QDate>{{2024, 3, 7}, {2024, 3, 7}}
                                        << QStringList{"0:-1:4:2024年", "1:0:4:3月", "2:1:0:7—甲", "3:1:0:7—甲"};
        QTest::newRow("April after March") << QList<QDate>{{2024, 3, 7}, {2024, 4, 1}}
                                           << QStringList{"0:-1:4:2024年", "1:0:4:3月", "2:1:0:7—甲", "3:0:4:4月", "4:3:0:1—甲"};
        // The 9 February filing does not go back into the earlier 2月 node. A second 2月 node is
        // appended at index 5 under the same year, because nodes are only ever added at the end.
        QTest::newRow("February after March")
            << QList<QDate>{{2024, 2, 1}, {2024, 3, 7}, {2024, 2, 9}}
            << QStringList{"0:-1:4:2024年", "1:0:4:2月", "2:1:0:1—甲", "3:0:4:3月", "4:3:0:7—甲", "5:0:4:2月", "6:5:0:9—甲"};
        // Going back to 2023 after 2024 appends a second 2023年 root (6) with its own 5月 (7)
        // instead of reusing index 0.
        QTest::newRow("2023 after 2024")
            << QList<QDate>{{2023, 5, 1}, {2024, 1, 2}, {2023, 5, 3}}
            << QStringList{"0:-1:4:2023年", "1:0:4:5月", "2:1:0:1—甲", "3:-1:4:2024年", "4:3:4:1月", "5:4:0:2—甲",
                           "6:-1:4:2023年", "7:6:4:5月", "8:7:0:3—甲"};
    }
    // A new year or month index of zero or more means the filing created that node. Appending in
    // year, month, examination order keeps the model's indices equal to the store's. A new month
    // is placed under yearIndex whether that year is new or already existed.
    void nodesOnlyAtTheEnd()
    {
        QFETCH(QList<QDate>, dates);
        QFETCH(QStringList, expected);
        auto s = freshStore();
        RecordTreeModel model;
        for (const QDate &d : dates) {
            const FilingOutcome o = RecordFiler::file(*s, form(QStringLiteral("甲"), d));
            QVERIFY(o.ok);
            // The view follows the filing without a rebuild.
            if (o.newYearIndex >= 0)
                model.append(-1, o.yearName, 4);
            if (o.newMonthIndex >= 0)
                model.append(o.yearIndex, o.monthName, 4);
            model.append(o.parentIndex, o.examName, o.examIcon);
        }
        QCOMPARE(tree(*s), expected);
        QCOMPARE(modelTree(model), expected);
        QCOMPARE(treeInvariantViolation(*s), QString());
    }

    // Only the exact text 男 gives code 1 and icon 0. Every other text, including 男 with a trailing
    // space, the empty string and "f", gives code 2 and icon 2.
    void sexTextDecidesTheIcon_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("icon");
        QTest::newRow("男") << "男" << 1 << 0;
        QTest::newRow("女") << "女" << 2 << 2;
        QTest::newRow("f") << "f" << 2 << 2;
        QTest::newRow("empty") << "" << 2 << 2;
        QTest::newRow("男 with a space") << "男 " << 2 << 2;
    }
    void sexTextDecidesTheIcon()
    {
        QFETCH(QString, sex);
        QFETCH(int, code);
        QFETCH(int, icon);
        auto s = freshStore();
        QVERIFY(RecordFiler::file(*s, form(QStringLiteral("乙"), QDate(2024, 3, 7), sex)).ok);
        QCOMPARE(s->record(3)->sex, code);
        QCOMPARE(s->record(3)->imageIndex, icon);
        // The selected icon is always one above the normal icon.
        QCOMPARE(s->record(3)->selectedImageIndex, icon + 1);
    }

    // With no name, the item name is the day and the dash alone.
    void emptyNameGivesTheDayAlone()
    {
        auto s = freshStore();
        QVERIFY(RecordFiler::file(*s, form(QString(), QDate(2024, 12, 31))).ok);
        QCOMPARE(tree(*s).last(), QStringLiteral("2:1:0:31—"));
    }

    // The view follows filings and deletes without a rebuild and shows
    // exactly the records, in order.
    void viewMatchesTheDatabaseAfterRandomWork()
    {
        auto s = freshStore();
        RecordTreeModel model;
        QRandomGenerator rng(4242);
        QDate date(2022, 11, 20);
        for (int step = 0; step < 150; ++step) {
            // Files while there are fewer than 3 records (less than one whole year, month and
            // examination), and otherwise three times out of four. The remaining steps delete.
            if (s->recordCount() < 3 || rng.bounded(4) != 0) {
                // bounded(12) - 2 moves the date by -2 to +9 days. Moves backwards cross month and
                // year boundaries the other way and force repeated year and month nodes at the
                // end.
                date = date.addDays(int(rng.bounded(12)) - 2);
                const FilingOutcome o = RecordFiler::file(*s, form(QStringLiteral("病人%1").arg(step), date,
                                                                   rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女")));
                QVERIFY(o.ok);
                if (o.newYearIndex >= 0)
                    model.append(-1, o.yearName, 4);
                if (o.newMonthIndex >= 0)
                    model.append(o.yearIndex, o.monthName, 4);
                model.append(o.parentIndex, o.examName, o.examIcon);
            } else {
                // The victim may be a year, a month or an examination. deleteSubtree returns the
                // last index it removed, and the model removes the same closed range.
                const int victim = rng.bounded(s->recordCount());
                const int e = s->deleteSubtree(victim);
                QVERIFY(e >= victim);
                model.removeSubtree(victim, e);
            }
            const QList<TreeRow> rows = s->treeRows();
            QCOMPARE(model.count(), rows.size());
            for (int i = 0; i < rows.size(); ++i) {
                QCOMPARE(model.textOf(i), rows[i].itemName);
                QCOMPARE(model.parentOf(i), rows[i].parentIndex);
                // Folder icons may differ (a delete collapses the parent's record only).
                QCOMPARE(model.iconOf(i) < 4 ? model.iconOf(i) : 4, rows[i].imageIndex < 4 ? rows[i].imageIndex : 4);
                const QModelIndex mi = model.indexOfItem(i);
                // The model's parent of each item must be the item at the stored parent index, so
                // the tree structure seen by views matches as well as the flat parent numbers.
                QCOMPARE(model.parent(mi), model.indexOfItem(rows[i].parentIndex));
            }
            QCOMPARE(treeInvariantViolation(*s), QString());
        }
        // A view built afresh from the rows as the store reads them agrees too.
        RecordTreeModel fresh;
        // Building from the store checks the bulk path that the incremental appends above bypass.
        fresh.build(*s);
        QCOMPARE(modelTree(fresh), tree(*s));
    }

    // Thousands of nodes and names fill several of the model's blocks; a
    // node or name at a block's edge, a rename and appends after a full
    // block keep every text and parent.
    void modelKeepsNamesAcrossItsBlocks()
    {
        QList<TreeRow> rows;
        QStringList names;
        int month = -1;
        for (int i = 0; i < 6000; ++i) {
            // Item 0 is the year. Items 1, 501, 1001, … are months under it, and every other item
            // goes under the latest month.
            const bool year = i == 0, newMonth = i % 500 == 1;
            // Names repeat the prefix i % 37 times, so their lengths vary widely across the
            // model's blocks. Every 101st item below the year gets an empty name.
            QString name = year ? QStringLiteral("2024年") : QStringLiteral("病人").repeated(i % 37) + QString::number(i);
            if (i % 101 == 0 && !year)
                name.clear();
            if (newMonth)
                month = i;
            rows.append(TreeRow{i, year ? -1 : newMonth ? 0 : month, year || newMonth ? 4 : i % 4, name});
            names << name;
        }
        RecordTreeModel model;
        model.build(rows);
        // Appends go under the last month (5501) after the built rows have filled whole blocks.
        for (int i = 0; i < 300; ++i) {
            model.append(month, QStringLiteral("续%1").arg(i), 0);
            names << QStringLiteral("续%1").arg(i);
        }
        // The rename makes item 7 450 characters long, far longer than its neighbours.
        model.setText(7, QStringLiteral("改名后的很长的名字").repeated(50));
        names[7] = QStringLiteral("改名后的很长的名字").repeated(50);
        QCOMPARE(model.count(), names.size());
        for (int i = 0; i < model.count(); ++i) {
            QCOMPARE(model.textOf(i), names[i]);
            QCOMPARE(model.data(model.indexOfItem(i)).toString(), names[i]);
            QCOMPARE(model.parentOf(i), i < rows.size() ? rows[i].parentIndex : month);
        }
        // Removing the first month (1) and its examinations 2..500 removes 500 items. The old item
        // 501 becomes index 1, and old 502 becomes 2 with its parent renumbered from 501 to 1.
        model.removeSubtree(1, 500);
        QCOMPARE(model.count(), names.size() - 500);
        QCOMPARE(model.textOf(1), names[501]);
        QCOMPARE(model.parentOf(2), 1);
    }

    // A process killed while it files leaves whole filings only: no year
    // without its month, no month without an examination.
    void killedFilingLeavesWholeExaminations()
    {
        const QString p = m_dir.filePath(QStringLiteral("killed.edb"));
        QVERIFY(RecordStore::create(p));
        // All five rounds write to one file, so each round starts from the filings the earlier
        // rounds left.
        for (int round = 0; round < 5; ++round) {
            // Killed at a different point of its work each round, however
            // busy the machine is: after a number of filings, then mid-way.
            const KilledChild killed = killMidWay(2 + 3 * round, 7 * round, [&](ChildProgress &progress) {
                RecordStore s;
                if (!s.open(p))
                    _exit(3);
                for (int i = 0;; ++i) {
                    // Every filing starts a new year and month.
                    RecordFiler::file(s, form(QStringLiteral("病人"), QDate(1900 + round * 1000 + i, 1 + i % 12, 1)));
                    progress.step();
                }
            });
            QVERIFY(killed.signalled);
            QVERIFY(killed.going);
            RecordStore s;
            QVERIFY(s.open(p));
            const QList<TreeRow> rows = s.treeRows();
            QVERIFY(rows.size() > 3);
            for (int i = 0; i < rows.size(); ++i) {
                // Examination rows (icon below 4) are skipped. Every year or month node must be
                // followed directly by its child.
                if (rows[i].imageIndex < 4)
                    continue;
                QVERIFY2(i + 1 < rows.size() && rows[i + 1].parentIndex == i,
                         qPrintable(QStringLiteral("node %1 (%2) has no child").arg(i).arg(rows[i].itemName)));
            }
            // A filing cut short would leave a row count that is not a multiple of three.
            QCOMPARE(rows.size() % 3, 0);
            QCOMPARE(treeInvariantViolation(s), QString());
        }
    }

    // A process killed while it deletes early examinations of a database of
    // 100,000 leaves every delete whole or undone: a valid tree, the later
    // examinations in order with all their fields, nothing half removed.
    void killedDeleteAtScaleLeavesAWholeTree()
    {
        const QString p = m_dir.filePath(QStringLiteral("scale.edb"));
        QVERIFY(RecordStore::create(p));
        // One encoded picture is shared by every record and is later compared byte for byte.
        const QByteArray picture = RecordFiler::encodePicture(form(QString(), QDate(2024, 1, 1)).picture);
        const int examinations = 100000;
        {
            RecordStore s;
            QVERIFY(s.open(p));
            // Only the making of the fixture goes without syncs and with a
            // cache that holds it; the deletes below run as the program runs.
            QVERIFY(s.connection().exec(QStringLiteral("PRAGMA main.synchronous=OFF; PRAGMA edt.synchronous=OFF;"
                                                       "PRAGMA main.cache_size=-200000; PRAGMA edt.cache_size=-200000")));
            Sqlite::Transaction tx(s.connection());
            int year = -1, month = -1;
            for (int i = 0; i < examinations; ++i) {
                // 40 examinations a day from 2015-01-01, so the 100,000 span 2,500 days.
                const QDate day = QDate(2015, 1, 1).addDays(i / 40);
                // A year node opens on the first examination of 1 January, and a month node on the
                // first examination of each 1st. Item 0 is 2015年, item 1 is 1月, and examinations
                // start at index 2.
                if (i % 40 == 0 && (day.dayOfYear() == 1 || i == 0))
                    year = s.appendNode(QStringLiteral("%1年").arg(day.year()), -1, 4);
                if (i % 40 == 0 && (day.day() == 1 || i == 0))
                    month = s.appendNode(QStringLiteral("%1月").arg(day.month()), year, 4);
                ExamRecord r;
                r.itemNumber = s.newItemNumber();
                // recordCount before the append is the index that the new record will take.
                r.itemIndex = s.recordCount();
                r.parentIndex = month;
                r.imageIndex = 0;
                r.selectedImageIndex = 1;
                r.itemName = QStringLiteral("%1—病人%2").arg(day.day()).arg(i);
                r.name = QStringLiteral("病人%1").arg(i);
                r.findings = QStringLiteral("所见%1").arg(i);
                r.time = QDateTime(day, QTime(9, 0));
                r.picture = picture;
                QVERIFY(s.append(r) > 0);
            }
            QVERIFY(tx.commit());
        }
        int removedSoFar = 0;
        for (int round = 0; round < 3; ++round) {
            // Killed a random while after its first delete.
            const KilledChild killed = killMidWay(1, int(QRandomGenerator::global()->bounded(40, 400)), [&](ChildProgress &progress) {
                RecordStore s;
                if (!s.open(p))
                    _exit(3);
                s.treeRows();
                // The tenth examination of the first month, again and again.
                for (int i = 0;; ++i) {
                    // Index 11 is examination 9 (2 + 9). After each delete the next examination
                    // moves into 11, so the same index is deleted again and again. Any return
                    // other than 11 means more than the one examination went, and the child exits
                    // with 4.
                    if (s.deleteSubtree(11) != 11)
                        _exit(4);
                    // Progress is stepped only once, after the first delete has completed.
                    if (i == 0)
                        progress.step();
                }
            });
            QVERIFY(killed.going);
            QVERIFY(killed.signalled);

            RecordStore s;
            QVERIFY(s.open(p));
            QCOMPARE(treeInvariantViolation(s), QString());
            QCOMPARE(companionViolation(s), QString());
            const QList<TreeRow> rows = s.treeRows();
            // Examination rows are those with an icon below 4. Subtracting their count from the
            // 100,000 filed gives the number of deletes that took effect across all rounds.
            const int removed = examinations - s.count({{ExamField::ImageIndex, FieldTerm::Op::Lt, 4}});
            // Each round must have completed at least one more delete than the rounds before it.
            QVERIFY(removed > removedSoFar);
            removedSoFar = removed;
            // Examinations 0..8 stay, 9.. removed-1+9 are gone, the rest follow in order.
            QCOMPARE(rows[10].itemName, QStringLiteral("1—病人8"));
            // With `removed` examinations gone from number 9 on, item 11 (record 12) holds
            // examination 9 + removed, and the following records come in order after it.
            const int firstLeft = 9 + removed;
            for (int k = 0; k < 5; ++k) {
                const auto r = s.record(12 + k);
                QVERIFY(r);
                QCOMPARE(r->name, QStringLiteral("病人%1").arg(firstLeft + k));
                QCOMPARE(r->findings, QStringLiteral("所见%1").arg(firstLeft + k));
                QCOMPARE(r->picture, picture);
                QCOMPARE(r->parentIndex, 1);
            }
        }
    }

    void filedPictureHasQuality75()
    {
        auto s = freshStore();
        ExamForm f = form(QStringLiteral("丁"), QDate(2024, 3, 7));
        f.picture = QImage(1476, 576, QImage::Format_RGB32);
        f.picture.fill(QColor(90, 120, 150));
        QVERIFY(RecordFiler::file(*s, f).ok);
        const QString jpeg = m_dir.filePath(QStringLiteral("filed.jpg"));
        QFile out(jpeg);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(s->record(3)->picture);
        out.close();
        // Runs ImageMagick's identify, which must be on PATH, to print format, width, height and
        // estimated JPEG quality.
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q"), jpeg});
        QVERIFY(identify.waitForFinished());
        QCOMPARE(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QStringLiteral("JPEG 1476 576 75"));
    }

    void modelFollowsSubtreeDeletes()
    {
        auto s = freshStore();
        // Gives 2023年 (0) › 11月 › 1—丙, then 2024年 (3) › 2月 (4) › two examinations, 3月 › one
        // examination, then 2025年 › 1月 › one examination.
        for (const QDate &d : {QDate(2023, 11, 1), QDate(2024, 2, 1), QDate(2024, 2, 2), QDate(2024, 3, 3), QDate(2025, 1, 1)})
            QVERIFY(RecordFiler::file(*s, form(QStringLiteral("丙"), d)).ok);
        RecordTreeModel model;
        model.build(s->treeRows());
        QCOMPARE(modelTree(model), tree(*s));
        // Deleting 4 removes 2月 and its two examinations. 3 is then the whole of 2024年, and 0 the
        // whole of 2023年, which leaves 2025年 with its month and examination.
        for (int victim : {4, 3, 0}) {
            const int e = s->deleteSubtree(victim);
            model.removeSubtree(victim, e);
            QStringList fromStore = tree(*s);
            // The store collapses the parent's icon; the view keeps what it shows.
            QCOMPARE(modelTree(model).size(), fromStore.size());
            for (int i = 0; i < model.count(); ++i) {
                // record(i + 1) holds item index i, so the model's item i is compared with it.
                QCOMPARE(model.parentOf(i), s->record(i + 1)->parentIndex);
                QCOMPARE(model.textOf(i), s->record(i + 1)->itemName);
            }
        }
        // Only the 2025年 root remains at the top level.
        QCOMPARE(model.rowCount(), 1);
    }
};

QCWS_STORES_MAIN(QCoreApplication, TestRecordFiler, "firstFilingWritesEveryField", "nodesOnlyAtTheEnd", "sexTextDecidesTheIcon",
                 "emptyNameGivesTheDayAlone", "viewMatchesTheDatabaseAfterRandomWork", "filedPictureHasQuality75",
                 "modelFollowsSubtreeDeletes")
#include "tst_recordfiler.moc"
