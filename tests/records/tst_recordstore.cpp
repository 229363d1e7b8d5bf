/*
 * Exercises RecordStore, a pair of files (a main .edb and its .edt companion) that holds a tree of
 * year, month and examination records, through Qt Test slots that mostly each create their own
 * database in one temporary directory. The helpers build full examination records and file them
 * the way the record desk does, adding year and month nodes only at the end. names() flattens
 * treeRows() into index:parent:name strings, so one comparison checks a whole tree. The slots
 * cover schema creation, companion naming, renumbering after subtree deletes, field-term queries,
 * refusal of spoiled or mismatched pairs, upgrades, deferred picture erasure through
 * ErasureSweeper, rollbacks and processes killed mid-write. treeInvariantViolation and
 * companionViolation return an empty string when the tree and the companion rows are consistent.
 */
#include "ChildProgress.h"
#include "ErasureSweeper.h"
#include "FailingVfs.h"
#include "FileBytes.h"
#include "IntegrityWatch.h"
#include "RecordStore.h"
#include "TreeInvariants.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>


namespace {

// Replaces the file's whole content with the given bytes; Truncate matters when a shortened copy
// is written over a longer file, as the truncation cases in badFilesFailUnchanged do.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Builds a complete examination record. The day string is used twice: joined to the name by a dash
// it forms itemName, and parsed as a number it becomes the day of the month in time, so it must
// parse to a valid day. The image indices 2 and 3 set examinations apart from the 4 and 5 that
// appendNode gives year and month nodes, which conditionsCountsAndExtremes relies on when it
// counts ImageIndex below 4.
ExamRecord examination(int itemNumber, int index, int parent, const QString &day, const QString &name)
{
    ExamRecord r;
    r.itemNumber = itemNumber;
    r.itemIndex = index;
    r.parentIndex = parent;
    r.imageIndex = 2;
    r.selectedImageIndex = 3;
    // This separator must match the one in every expected tree string, such as 7—name, and in the
    // StartsWith terms of conditionsCountsAndExtremes.
    r.itemName = day + QStringLiteral("—") + name;
    r.name = name;
    r.sex = 2;
    r.time = QDateTime(QDate(2024, 3, day.toInt()), QTime(9, 30));
    r.findings = QStringLiteral("肝脏形态大小正常。");
    // Passing the length keeps all 16 bytes, including the non-ASCII ones. Tests compare this
    // exact array to show that the companion blob comes back unchanged.
    r.picture = QByteArray("\xFF\xD8 jpeg bytes \xFF\xD9", 16);
    return r;
}

// Files like the record desk does: the examination goes under the last month
// of the last year, new year and month nodes only ever at the end.
void file(RecordStore &s, int year, int month, const QString &name)
{
    const QString yn = QString::number(year) + QStringLiteral("年");
    const QString mn = QString::number(month) + QStringLiteral("月");
    // recordCount() before any append; zero means the store is empty, so there is no year to look
    // up.
    const int count = s.recordCount();
    int yi = -1, mi = -1;
    if (count > 0) {
        // The last year is the root (parent -1) with the largest item index. Nodes are only ever
        // added at the end, so that root is the only one a new filing may go under; if its name
        // differs from the requested year, yi is reset and a new year node is made.
        yi = s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, -1}});
        // maxValue returns an item index, a zero-based position, while field() takes a record
        // number, so the index is translated first. In these tests the record number is always the
        // index plus one.
        const int yrec = s.recordNumberOfIndex(yi);
        if (s.field(yrec, ExamField::ItemName).toString() != yn)
            yi = -1;
    }
    // appendNode returns the new node's item index, which then serves as the parent of the month.
    if (yi < 0)
        yi = s.appendNode(yn, -1, 4);
    // The count comes first because maxValue returns 0 when nothing matches, as
    // conditionsCountsAndExtremes shows. Without it a year with no months would wrongly take index
    // 0 as its month.
    if (s.count({{ExamField::ParentIndex, FieldTerm::Op::Eq, yi}}) > 0) {
        mi = s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, yi}});
        if (s.field(s.recordNumberOfIndex(mi), ExamField::ItemName).toString() != mn)
            mi = -1;
    }
    if (mi < 0)
        mi = s.appendNode(mn, yi, 4);
    // The new examination goes at the end, so its index is the current recordCount(); the day
    // string 7 gives the seventh of the month and the 7— prefix seen in the expected tree strings.
    ExamRecord r = examination(s.newItemNumber(), s.recordCount(), mi, QStringLiteral("7"), name);
    // append returns the new record number. It is 0 when the store refuses the write, as in
    // fullDiskAndReadOnlyStorage.
    QVERIFY(s.append(r) > 0);
}

// Flattens the tree in treeRows() order into index:parent:name strings, so one QCOMPARE checks
// positions, parents and order together.
QStringList names(const RecordStore &s)
{
    QStringList out;
    for (const TreeRow &r : s.treeRows())
        out << QStringLiteral("%1:%2:%3").arg(r.itemIndex).arg(r.parentIndex).arg(r.itemName);
    return out;
}

} // namespace

// Registers OpenError so that QTest::addColumn can carry it in data-driven rows.
Q_DECLARE_METATYPE(RecordStore::OpenError)

class TestRecordStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every database lives in the one temporary directory, which is removed together with the test
    // object; each slot picks its own file names so slots share no files.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // create writes both the .edb and its .edt companion. A fresh store has the 25 fields of
    // examFields(), no records and item numbers starting at 1, and it needs no upgrade.
    void createGivesTheFixedSchema()
    {
        const QString p = path(QStringLiteral("a.edb"));
        QVERIFY(RecordStore::create(p));
        QVERIFY(QFile::exists(path(QStringLiteral("a.edt"))));
        RecordStore s;
        QVERIFY(s.open(p));
        QCOMPARE(s.fields(), examFields());
        QCOMPARE(s.fields().size(), 25);
        QCOMPARE(s.recordCount(), 0);
        QCOMPARE(s.newItemNumber(), 1);
        QVERIFY(!s.needsUpgrade());
    }

    // The companion name comes from replacing each edb in the file name with edt and ending it in
    // a lower-case .edt. Directory parts are left alone, and a name with no edb gets .edt appended
    // after its own suffix.
    void companionPath_data()
    {
        QTest::addColumn<QString>("edb");
        QTest::addColumn<QString>("edt");
        QTest::newRow("plain") << "/x/超声库.edb" << "/x/超声库.edt";
        QTest::newRow("upper case") << "/x/A.EDB" << "/x/A.edt";
        QTest::newRow("every edb in the name") << "/x/edbdata.edb" << "/x/edtdata.edt";
        QTest::newRow("folder names are left alone") << "/edb/y.edb" << "/edb/y.edt";
        QTest::newRow("no edb at all") << "/x/data.db" << "/x/data.db.edt";
    }
    void companionPath()
    {
        QFETCH(QString, edb);
        QFETCH(QString, edt);
        QCOMPARE(RecordStore::companionPath(edb), edt);
    }

    // The first filing into an empty store makes three records: the year as a root at index 0, the
    // month under it at index 1, and the examination under the month at index 2. Their item
    // numbers run 1, 2, 3, so record number and item number coincide here.
    void firstFilingMakesYearMonthAndExamination()
    {
        const QString p = path(QStringLiteral("first.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        file(s, 2024, 3, QStringLiteral("张三"));
        QCOMPARE(names(s), QStringList({"0:-1:2024年", "1:0:3月", "2:1:7—张三"}));
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(s.field(n, ExamField::ItemNumber).toInt(), n);
        const auto r = s.record(3);
        QVERIFY(r);
        QCOMPARE(r->findings, QStringLiteral("肝脏形态大小正常。"));
        QCOMPARE(r->picture, QByteArray("\xFF\xD8 jpeg bytes \xFF\xD9", 16));
        QCOMPARE(r->time, QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
        // Nodes made by appendNode carry only tree fields: the given image index 4, a selected
        // index one higher, no name and an invalid time.
        const auto year = s.record(1);
        QVERIFY(year->isYear());
        QCOMPARE(year->selectedImageIndex, 5);
        QVERIFY(year->name.isEmpty());
        QVERIFY(!year->time.isValid());
    }

    // A 200-character name and a 500-character address are read back unchanged, so text longer
    // than usual is not cut short.
    void longTextIsStoredWhole()
    {
        const QString p = path(QStringLiteral("long.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        ExamRecord r = examination(1, 0, -1, QStringLiteral("1"), QString(200, QChar(u'张')));
        r.address = QString(500, QChar(u'路'));
        QCOMPARE(s.append(r), 1);
        QCOMPARE(s.record(1)->name, r.name);
        QCOMPARE(s.record(1)->address, r.address);
    }

    // Deleting a month with three examinations from the middle of the file.
    void deleteSubtreeRenumbers()
    {
        const QString p = path(QStringLiteral("del.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        file(s, 2023, 11, QStringLiteral("甲"));
        file(s, 2024, 2, QStringLiteral("乙"));
        file(s, 2024, 2, QStringLiteral("丙"));
        file(s, 2024, 2, QStringLiteral("丁"));
        file(s, 2024, 3, QStringLiteral("戊"));
        file(s, 2025, 1, QStringLiteral("己"));
        // setExpanded takes an item index while field() takes a record number. Index 3, the second
        // year, is record 4, and expanding it switches its image index from 4 to 6.
        QVERIFY(s.setExpanded(3, true));
        QCOMPARE(s.field(4, ExamField::ImageIndex).toInt(), 6);
        QCOMPARE(s.field(4, ExamField::Expanded).toBool(), true);
        // 2024年 is index 3, 2月 is index 4 with 5, 6, 7 below it.
        QCOMPARE(s.subtreeEnd(4), 7);
        QCOMPARE(s.subtreeEnd(3), 9);
        QCOMPARE(s.subtreeEnd(10), 12);
        // deleteSubtree returns the last index it removed. Records 4 to 7 go, and every later
        // index and parent shifts down by four.
        QCOMPARE(s.deleteSubtree(4), 7);
        QCOMPARE(names(s), QStringList({"0:-1:2023年", "1:0:11月", "2:1:7—甲", "3:-1:2024年", "4:3:3月", "5:4:7—戊",
                                        "6:-1:2025年", "7:6:1月", "8:7:7—己"}));
        QCOMPARE(treeInvariantViolation(s), QString());
        // The parent lost a child: it is shown collapsed again.
        QCOMPARE(s.field(4, ExamField::ImageIndex).toInt(), 4);
        QCOMPARE(s.field(4, ExamField::SelectedImageIndex).toInt(), 5);
        QCOMPARE(s.field(4, ExamField::Expanded).toBool(), false);
        // The last year with its subtree: nothing after it to renumber.
        QCOMPARE(s.deleteSubtree(6), 8);
        QCOMPARE(s.recordCount(), 6);
        QCOMPARE(treeInvariantViolation(s), QString());
        // An index past the end removes nothing and returns -1.
        QCOMPARE(s.deleteSubtree(42), -1);
    }

    // newItemNumber is one more than the largest item number still stored, not a running counter.
    // After number 4 is deleted, numbers 1, 2, 3 and 5 remain and 6 comes next; once 5 is also
    // gone, 4 comes next again.
    void itemNumbersKeepGrowing()
    {
        const QString p = path(QStringLiteral("numbers.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        file(s, 2024, 3, QStringLiteral("甲")); // 1, 2, 3
        file(s, 2024, 3, QStringLiteral("乙")); // 4
        file(s, 2024, 3, QStringLiteral("丙")); // 5
        // Index 3 is the second examination, the one with item number 4.
        QVERIFY(s.deleteSubtree(3) >= 0);        // 乙 (number 4) goes
        QCOMPARE(s.newItemNumber(), 6);
        // After the first delete the third examination has moved down to index 3.
        QVERIFY(s.deleteSubtree(3) >= 0);        // 丙, the largest number, goes
        QCOMPARE(s.newItemNumber(), 4);
    }

    // The tree here is year 0, month 1 and examinations at 2 and 3, held in records 1 to 4.
    void conditionsCountsAndExtremes()
    {
        const QString p = path(QStringLiteral("cond.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        file(s, 2024, 3, QStringLiteral("张三"));
        file(s, 2024, 3, QStringLiteral("李四"));
        QCOMPARE(s.count({{ExamField::ItemName, FieldTerm::Op::StartsWith, QStringLiteral("7—")}}), 2);
        QCOMPARE(s.count({{ExamField::ItemName, FieldTerm::Op::StartsWith, QStringLiteral("7—李")}}), 1);
        // Only the two examinations have an image index below 4; both nodes carry 4.
        QCOMPARE(s.count({{ExamField::ImageIndex, FieldTerm::Op::Lt, 4}}), 2);
        QCOMPARE(s.count({{ExamField::Findings, FieldTerm::Op::Eq, QStringLiteral("肝脏形态大小正常。")}}), 2);
        // A term that names a field the schema does not have matches nothing, and the count is 0
        // rather than an error.
        QCOMPARE(s.count({{QStringLiteral("无此字段"), FieldTerm::Op::Eq, 1}}), 0);
        // findFirst returns a record number: the second examination sits at index 3, which is
        // record 4.
        QCOMPARE(s.findFirst({{ExamField::Name, FieldTerm::Op::Eq, QStringLiteral("李四")}}), 4);
        QCOMPARE(s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, 1}}), 3);
        QCOMPARE(s.minValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, 1}}), 2);
        // With no match maxValue yields 0, which looks the same as a real index 0; this is why
        // file() checks count first.
        QCOMPARE(s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, 99}}), 0);
        // Year and month nodes hold no valid time, so only the two examinations satisfy the Ge
        // term.
        QCOMPARE(s.count({{ExamField::Time, FieldTerm::Op::Ge, QDateTime(QDate(2024, 3, 7), QTime(0, 0))}}), 2);
    }

    void blankRecordsAndRanges()
    {
        const QString p = path(QStringLiteral("blank.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        for (int i = 1; i <= 5; ++i) {
            // appendBlank returns the new record number, so five calls give 1 to 5.
            QCOMPARE(s.appendBlank(), i);
            QVERIFY(s.setField(i, ExamField::Name, QStringLiteral("病人%1").arg(i)));
        }
        // Fields of a blank record start at 0 or at an empty string.
        QCOMPARE(s.field(2, ExamField::Sex).toInt(), 0);
        QCOMPARE(s.field(2, ExamField::Note).toString(), QString());
        // removeRange takes the first and last record numbers, inclusive. Removing 2 and 3 leaves
        // records 1, 4 and 5, renumbered 1 to 3.
        QVERIFY(s.removeRange(2, 3));
        QCOMPARE(s.recordCount(), 3);
        QCOMPARE(s.field(2, ExamField::Name).toString(), QStringLiteral("病人4"));
        QCOMPARE(s.field(3, ExamField::Name).toString(), QStringLiteral("病人5"));
        // Writing to a record number past the end fails and returns false.
        QVERIFY(!s.setField(9, ExamField::Name, QStringLiteral("无")));
    }

    void appendFromAndCopy()
    {
        const QString a = path(QStringLiteral("src.edb"));
        const QString b = path(QStringLiteral("dst.edb"));
        QVERIFY(RecordStore::create(a));
        QVERIFY(RecordStore::create(b));
        RecordStore src, dst;
        QVERIFY(src.open(a));
        QVERIFY(dst.open(b));
        file(src, 2024, 3, QStringLiteral("张三"));
        // appendFrom copies every record, including the companion's picture blob, so the trees and
        // the pictures match.
        QVERIFY(dst.appendFrom(src));
        QCOMPARE(names(dst), names(src));
        QCOMPARE(dst.record(3)->picture, src.record(3)->picture);
        const QString c = path(QStringLiteral("copy.edb"));
        // copyTo writes a new pair that opens on its own with the same tree and the same findings.
        QVERIFY(dst.copyTo(c));
        RecordStore copy;
        QVERIFY(copy.open(c));
        QCOMPARE(names(copy), names(src));
        QCOMPARE(copy.record(3)->findings, src.record(3)->findings);
    }

    // Each row: how a database file is spoiled; opening must fail for that
    // reason and leave both files as they were.
    void badFilesFailUnchanged_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<RecordStore::OpenError>("error");
        using E = RecordStore::OpenError;
        QTest::newRow("missing") << "missing" << E::Missing;
        QTest::newRow("not a database") << "text" << E::NotADatabase;
        QTest::newRow("truncated") << "truncated" << E::NotADatabase;
        QTest::newRow("truncated companion") << "truncated-edt" << E::NotADatabase;
        QTest::newRow("companion missing") << "no-edt" << E::Missing;
        QTest::newRow("held by another connection") << "held" << E::Locked;
        QTest::newRow("a foreign sqlite file") << "foreign" << E::NotADatabase;
        QTest::newRow("companion of another database") << "other-edt" << E::Mismatched;
        QTest::newRow("companion of an earlier moment") << "earlier-edt" << E::Mismatched;
        QTest::newRow("older pair, companion of another") << "older-other-edt" << E::Mismatched;
        QTest::newRow("identity in one file only") << "half-identity" << E::Mismatched;
    }
    // Each row fills this database and another with 40 filings, spoils the pair in one way, then
    // expects the open to fail with that row's error. Both files must stay byte for byte as they
    // were, and no rollback journal may be left behind.
    void badFilesFailUnchanged()
    {
        QFETCH(QString, spoil);
        QFETCH(RecordStore::OpenError, error);
        const QString p = path(spoil + QStringLiteral(".edb"));
        const QString edt = RecordStore::companionPath(p);
        const QString other = path(spoil + QStringLiteral("-other.edb"));
        QVERIFY(RecordStore::create(p));
        QVERIFY(RecordStore::create(other));
        {
            // Both stores close at the end of this block, so their files are released before any
            // spoiling.
            RecordStore s, o;
            QVERIFY(s.open(p));
            QVERIFY(o.open(other));
            for (int i = 0; i < 40; ++i) {
                file(s, 2024, 3, QStringLiteral("病人%1").arg(i));
                file(o, 2024, 3, QStringLiteral("别人%1").arg(i));
            }
            // One extra month makes the other database differ in content as well, so a swapped
            // companion cannot match by chance.
            file(o, 2024, 4, QStringLiteral("别人"));
        }
        // These rows remove the identity tables to make a pair from before pairs were tied. For
        // half-identity only the main file loses its table, so one file still carries an identity.
        if (spoil.startsWith(QStringLiteral("older")) || spoil == QStringLiteral("half-identity")) {
            // Files from before the pairs were tied carry no identity.
            for (const QString &db : {p, other}) {
                Sqlite::Connection c;
                QVERIFY(c.open(db, false));
                // Attaching the companion lets this one connection drop tables in both files.
                QVERIFY(c.exec(QStringLiteral("ATTACH DATABASE '%1' AS edt").arg(RecordStore::companionPath(db))));
                QVERIFY(c.exec(QStringLiteral("DROP TABLE main.配对")));
                if (spoil != QStringLiteral("half-identity"))
                    QVERIFY(c.exec(QStringLiteral("DROP TABLE edt.附属配对")));
            }
        }
        // Declared outside the branches so that in the held case its open connection stays alive
        // until the failing open below.
        RecordStore holder;
        if (spoil == QStringLiteral("missing")) {
            QFile::remove(p);
        } else if (spoil == QStringLiteral("text")) {
            writeAll(p, "这不是数据库\r\n");
        } else if (spoil == QStringLiteral("truncated")) {
            // Cut a little past the first 4096 bytes, so the file's start survives but the rest of
            // its content is gone.
            writeAll(p, readAll(p).left(4096 + 100));
        } else if (spoil == QStringLiteral("truncated-edt")) {
            // The companion is cut to its first 4096 bytes, which must also be reported as
            // NotADatabase.
            writeAll(edt, readAll(edt).left(4096));
        } else if (spoil == QStringLiteral("no-edt")) {
            QFile::remove(edt);
        } else if (spoil == QStringLiteral("held")) {
            QVERIFY(holder.open(p));
        } else if (spoil == QStringLiteral("foreign")) {
            QFile::remove(p);
            Sqlite::Connection c;
            // A valid SQLite file with an unrelated table, so only the check of its contents can
            // reject it.
            QVERIFY(c.open(p, true));
            QVERIFY(c.exec(QStringLiteral("CREATE TABLE t(x)")));
        } else if (spoil.endsWith(QStringLiteral("other-edt"))) {
            // Covers both other-edt rows: the companion is replaced by the other database's
            // companion.
            writeAll(edt, readAll(RecordStore::companionPath(other)));
        } else if (spoil == QStringLiteral("earlier-edt")) {
            // The companion restored from a backup taken before the last filing.
            const QByteArray backup = readAll(edt);
            {
                RecordStore s;
                QVERIFY(s.open(p));
                file(s, 2024, 3, QStringLiteral("后来的病人"));
            }
            writeAll(edt, backup);
        }
        // Snapshots taken after the spoiling and just before the open, so any write made by the
        // failed open would show.
        const QByteArray before = readAll(p);
        const QByteArray edtBefore = readAll(edt);
        RecordStore s;
        QVERIFY(!s.open(p));
        QVERIFY(!s.isOpen());
        QCOMPARE(s.openError(), error);
        QCOMPARE(readAll(p), before);
        QCOMPARE(readAll(edt), edtBefore);
        // The held case is exempt because another store has the same file open.
        QVERIFY(!QFile::exists(p + QStringLiteral("-journal")) || spoil == QStringLiteral("held"));
        // A failed open must not create a missing companion.
        if (spoil == QStringLiteral("no-edt"))
            QVERIFY(!QFile::exists(edt));
    }

    // A pair from before the pairs were tied is given its identity once,
    // and from then on a foreign companion is refused.
    void olderPairIsTiedAtItsFirstOpen()
    {
        const QString p = path(QStringLiteral("older.edb"));
        QVERIFY(RecordStore::create(p));
        {
            RecordStore s;
            QVERIFY(s.open(p));
            file(s, 2024, 3, QStringLiteral("张三"));
            // connection() has the companion attached as edt, so one exec drops both identity
            // tables and makes this an older pair.
            QVERIFY(s.connection().exec(QStringLiteral("DROP TABLE main.配对; DROP TABLE edt.附属配对")));
        }
        RecordStore s;
        // The older pair still opens, with its tree intact, and it takes new filings and reopens
        // afterwards.
        QVERIFY(s.open(p));
        QCOMPARE(names(s), QStringList({"0:-1:2024年", "1:0:3月", "2:1:7—张三"}));
        file(s, 2024, 3, QStringLiteral("李四"));
        s.close();
        QVERIFY(s.open(p));
        QCOMPARE(s.recordCount(), 4);
        s.close();
        // A fresh database given a copy of the older pair's companion is refused as Mismatched,
        // which shows that the earlier opens wrote an identity both files now share.
        const QString q = path(QStringLiteral("older-twin.edb"));
        QVERIFY(RecordStore::create(q));
        writeAll(RecordStore::companionPath(q), readAll(RecordStore::companionPath(p)));
        QVERIFY(!s.open(q));
        QCOMPARE(s.openError(), RecordStore::OpenError::Mismatched);
    }

    // Full disk and write-protected storage, as SQLite meets them.
    void fullDiskAndReadOnlyStorage()
    {
        const QString p = path(QStringLiteral("storage.edb"));
        QVERIFY(RecordStore::create(p));
        {
            RecordStore s;
            QVERIFY(s.open(p));
            file(s, 2024, 3, QStringLiteral("张三"));
        }
        const QByteArray before = readAll(p);
        // While vfs exists its flags shape the storage the store sees. With full set, the open
        // fails with DiskFull.
        FailingVfs vfs;
        vfs.full = true;
        RecordStore s;
        QVERIFY(!s.open(p));
        QCOMPARE(s.openError(), RecordStore::OpenError::DiskFull);
        vfs.full = false;
        vfs.readOnly = true;
        int refusals = 0;
        // The handler counts each refused write, so the append below can be shown to reach it.
        s.setRefusalHandler([&] { ++refusals; });
        // Write-protected storage still opens, in read-only mode, and all reads work.
        QVERIFY(s.open(p));
        QVERIFY(s.isReadOnly());
        QCOMPARE(names(s), QStringList({"0:-1:2024年", "1:0:3月", "2:1:7—张三"}));
        QCOMPARE(s.record(3)->findings, QStringLiteral("肝脏形态大小正常。"));
        // The append is refused with 0, and after close the main file is byte for byte as before.
        QCOMPARE(s.append(examination(4, 3, 1, QStringLiteral("8"), QStringLiteral("李四"))), 0);
        QVERIFY(refusals > 0);
        s.close();
        QCOMPARE(readAll(p), before);
    }

    // Super-journals a killed commit left beside the database are removed
    // at open; one that still names a journal of other files stays.
    void orphanSuperJournalsAreRemoved()
    {
        const QString p = path(QStringLiteral("mj.edb"));
        QVERIFY(RecordStore::create(p));
        // Three super-journals: ours names this pair's two journals, gone names a journal that
        // does not exist, and others names an existing journal of a different database.
        const QString ours = p + QStringLiteral("-mj0A1B2C9D3");
        const QString gone = p + QStringLiteral("-mj4E5F609A7");
        const QString others = p + QStringLiteral("-mj1234569AB");
        const QString foreignJournal = path(QStringLiteral("别的.edb-journal"));
        writeAll(ours, QFile::encodeName(p + QStringLiteral("-journal")) + '\0'
                           + QFile::encodeName(RecordStore::companionPath(p) + QStringLiteral("-journal")) + '\0');
        writeAll(gone, QFile::encodeName(path(QStringLiteral("不在了.edb-journal"))) + '\0');
        writeAll(others, QFile::encodeName(foreignJournal) + '\0');
        // The foreign journal is made to exist, so the super-journal naming it still has a live
        // member and must be kept.
        writeAll(foreignJournal, QByteArray(512, '\x01'));
        RecordStore s;
        QVERIFY(s.open(p));
        QVERIFY(!QFile::exists(ours));
        QVERIFY(!QFile::exists(gone));
        QVERIFY(QFile::exists(others));
        // The store leaves these two behind, so the test removes them itself.
        QFile::remove(others);
        QFile::remove(foreignJournal);
    }

    void otherProcessCannotOpen()
    {
        const QString p = path(QStringLiteral("locked.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        // The child's open must fail while this store holds the file: the child returns 1 if it
        // opened and 0 if not. After close a new store opens again.
        QCOMPARE(exitCodeInChild([&] {
                     RecordStore other;
                     return other.open(p) ? 1 : 0;
                 }),
                 0);
        s.close();
        RecordStore again;
        QVERIFY(again.open(p));
    }

    void upgradeOldDatabase()
    {
        // An old database: 科别 and 住址 instead of today's names, no 地址标识.
        QList<FieldDef> old;
        // The old schema drops AddressKind and gives Department and Address their older names.
        for (const FieldDef &f : examFields()) {
            if (f.name == ExamField::AddressKind)
                continue;
            FieldDef g = f;
            if (f.name == ExamField::Department)
                g.name = QStringLiteral("科别");
            if (f.name == ExamField::Address)
                g.name = QStringLiteral("住址");
            old << g;
        }
        const QString p = path(QStringLiteral("old.edb"));
        // create also accepts an explicit field list, which here yields a database that reports
        // needsUpgrade().
        QVERIFY(RecordStore::create(p, old));
        {
            RecordStore s;
            QVERIFY(s.open(p));
            QVERIFY(s.needsUpgrade());
            file(s, 2024, 3, QStringLiteral("张三"));
            // Before the upgrade the fields are set by their old names, since those are the
            // columns the file has.
            QVERIFY(s.setField(3, QStringLiteral("科别"), QStringLiteral("内科")));
            QVERIFY(s.setField(3, QStringLiteral("住址"), QStringLiteral("晴川路1号")));
        }
        RecordStore s;
        QVERIFY(s.open(p));
        const QStringList before = names(s);
        // upgrade takes a second file path, here in the temporary directory. Afterwards the fields
        // are exactly examFields() and the tree is unchanged.
        QVERIFY(s.upgrade(path(QStringLiteral("排序库.edb"))));
        QVERIFY(!s.needsUpgrade());
        QCOMPARE(s.fields(), examFields());
        QCOMPARE(names(s), before);
        const auto r = s.record(3);
        // The values move to the renamed fields, and the new AddressKind field starts at 0.
        QCOMPARE(r->department, QStringLiteral("内科"));
        QCOMPARE(r->address, QStringLiteral("晴川路1号"));
        QCOMPARE(r->addressKind, 0);
        QCOMPARE(r->findings, QStringLiteral("肝脏形态大小正常。"));
        QCOMPARE(r->picture, QByteArray("\xFF\xD8 jpeg bytes \xFF\xD9", 16));
        s.close();
        QVERIFY(s.open(p));
        QCOMPARE(s.fields(), examFields());
        // Item numbers survive the upgrade: numbers 1 to 3 are stored, so the next one is 4.
        QCOMPARE(s.newItemNumber(), 4);
    }

    // Positions after deletes: every way of asking for 项目索引 and 父项索引
    // agrees with where the records stand now.
    void positionsAfterDeletes_data()
    {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<int>("expected");
        // After the deletes: 0 2023年, 1 11月, 2 甲, 3 2024年, 4 3月, 5 戊, 6 庚, 7 2025年, 8 1月, 9 己
        QTest::newRow("record of index 6") << "number-of-6" << 7;
        QTest::newRow("record of index 10") << "number-of-10" << 0;
        QTest::newRow("field 项目索引 of record 7") << "index-of-7" << 6;
        QTest::newRow("field 父项索引 of record 7") << "parent-of-7" << 4;
        QTest::newRow("父项索引 of 2025年's month") << "parent-of-9" << 7;
        // Index and parent are packed as index times 100 plus parent, so one int checks both:
        // index 9 under parent 8 gives 908.
        QTest::newRow("whole record 10") << "record-10" << 9 * 100 + 8;
        QTest::newRow("last year") << "max-year" << 7;
        QTest::newRow("first month of 2024年") << "min-month-of-3" << 4;
        QTest::newRow("children of 3月") << "count-children-of-4" << 2;
        QTest::newRow("indexes below 3") << "count-below-3" << 3;
        QTest::newRow("indexes from 8") << "count-from-8" << 2;
        QTest::newRow("indexes up to 100") << "count-up-to-100" << 10;
        // findFirst returns a record number: the first root after index 0 is the second year at
        // index 3, which is record 4.
        QTest::newRow("first year from index 1") << "first-year-after-0" << 4;
        // The largest parent is 8, the month above the last examination.
        QTest::newRow("largest parent") << "max-parent" << 8;
        QTest::newRow("year nodes") << "count-roots" << 3;
        QTest::newRow("subtree end of 3月") << "end-of-4" << 6;
        QTest::newRow("subtree end of 2024年") << "end-of-3" << 6;
        // A leaf's subtree ends at itself, and the second year ends with the last child of its
        // last month, index 6.
        QTest::newRow("subtree end of 己") << "end-of-9" << 9;
    }
    void positionsAfterDeletes()
    {
        QFETCH(QString, ask);
        QFETCH(int, expected);
        // Hashing the row's ask string gives each data row its own database file.
        const QString p = path(QStringLiteral("positions-%1.edb").arg(QString::number(qHash(ask))));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        file(s, 2023, 11, QStringLiteral("甲"));
        file(s, 2024, 2, QStringLiteral("乙"));
        file(s, 2024, 2, QStringLiteral("丙"));
        file(s, 2024, 3, QStringLiteral("戊"));
        file(s, 2024, 3, QStringLiteral("庚"));
        file(s, 2025, 1, QStringLiteral("己"));
        // Index 4 is the first month of the second year with its two examinations, so indices 4 to
        // 6 go and the later ones shift down by three.
        QCOMPARE(s.deleteSubtree(4), 6); // 2月 with 乙 and 丙
        QCOMPARE(names(s), QStringList({"0:-1:2023年", "1:0:11月", "2:1:7—甲", "3:-1:2024年", "4:3:3月", "5:4:7—戊",
                                        "6:4:7—庚", "7:-1:2025年", "8:7:1月", "9:8:7—己"}));
        using Op = FieldTerm::Op;
        // The -999 stays if no branch matches the ask, and the compare then fails.
        int got = -999;
        if (ask == QStringLiteral("number-of-6"))
            got = s.recordNumberOfIndex(6);
        else if (ask == QStringLiteral("number-of-10"))
            got = s.recordNumberOfIndex(10);
        else if (ask == QStringLiteral("index-of-7"))
            got = s.field(7, ExamField::ItemIndex).toInt();
        else if (ask == QStringLiteral("parent-of-7"))
            got = s.field(7, ExamField::ParentIndex).toInt();
        else if (ask == QStringLiteral("parent-of-9"))
            got = s.field(9, ExamField::ParentIndex).toInt();
        else if (ask == QStringLiteral("record-10"))
            got = s.record(10)->itemIndex * 100 + s.record(10)->parentIndex;
        else if (ask == QStringLiteral("max-year"))
            got = s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, Op::Eq, -1}});
        else if (ask == QStringLiteral("min-month-of-3"))
            got = s.minValue(ExamField::ItemIndex, {{ExamField::ParentIndex, Op::Eq, 3}});
        else if (ask == QStringLiteral("count-children-of-4"))
            got = s.count({{ExamField::ParentIndex, Op::Eq, 4}});
        else if (ask == QStringLiteral("count-below-3"))
            got = s.count({{ExamField::ItemIndex, Op::Lt, 3}});
        else if (ask == QStringLiteral("count-from-8"))
            got = s.count({{ExamField::ItemIndex, Op::Ge, 8}});
        else if (ask == QStringLiteral("count-up-to-100"))
            got = s.count({{ExamField::ItemIndex, Op::Le, 100}});
        else if (ask == QStringLiteral("first-year-after-0"))
            got = s.findFirst({{ExamField::ItemIndex, Op::Gt, 0}, {ExamField::ParentIndex, Op::Eq, -1}});
        else if (ask == QStringLiteral("max-parent"))
            got = s.maxValue(ExamField::ParentIndex);
        else if (ask == QStringLiteral("count-roots"))
            got = s.count({{ExamField::ParentIndex, Op::Le, -1}});
        else if (ask.startsWith(QStringLiteral("end-of-")))
            got = s.subtreeEnd(ask.mid(7).toInt());
        QCOMPARE(got, expected);
        QCOMPARE(treeInvariantViolation(s), QString());
    }

    // Deleting an early examination writes the few pages that held it, not
    // every later record: the cost does not grow with the database.
    void earlyDeleteLeavesLaterPagesAlone()
    {
        const QString p = path(QStringLiteral("pages.edb"));
        QVERIFY(RecordStore::create(p));
        {
            RecordStore s;
            QVERIFY(s.open(p));
            // One transaction around all the filings commits them together rather than once per
            // filing.
            Sqlite::Transaction tx(s.connection());
            for (int i = 0; i < 3000; ++i)
                file(s, 2020 + i / 600, 1 + (i / 50) % 12, QStringLiteral("病人%1").arg(i));
            QVERIFY(tx.commit());
        }
        const QByteArray before = readAll(p);
        {
            RecordStore s;
            QVERIFY(s.open(p));
            const int rows = s.recordCount();
            // Index 3 is the second examination of the first month, a leaf, so exactly one record
            // goes.
            QCOMPARE(s.deleteSubtree(3), 3);
            QCOMPARE(s.recordCount(), rows - 1);
            QCOMPARE(treeInvariantViolation(s), QString());
        }
        const QByteArray after = readAll(p);
        // More than 100 blocks of 4096 bytes, so fewer than 24 changed blocks means most of the
        // file went untouched.
        QVERIFY(before.size() > 100 * 4096);
        int changed = 0;
        // The blocks are compared over the shorter of the two lengths.
        for (qsizetype at = 0; at < std::min(before.size(), after.size()); at += 4096)
            changed += before.mid(at, 4096) != after.mid(at, 4096);
        QVERIFY2(changed < 24, qPrintable(QStringLiteral("%1 of %2 pages written").arg(changed).arg(before.size() / 4096)));
    }

    // A delete takes the examination out at once and lists its companion
    // row; erasing overwrites the picture's pages. A close (or a kill)
    // between the two leaves the erasure to the next opening, and a filing
    // in between never takes the waiting row's id.
    void deletedPicturesAreErasedAfterTheDelete()
    {
        const QString p = path(QStringLiteral("erase.edb"));
        const QString edt = RecordStore::companionPath(p);
        QVERIFY(RecordStore::create(p));
        // About 64 KB of a repeated mark between two fixed bytes. holds() looks in the companion's
        // raw bytes for 64 bytes taken after those two, so it sees the picture even where no query
        // could reach it.
        auto picture = [](const char *mark) { return QByteArray("\xFF\xD8", 2) + QByteArray(mark).repeated(4000) + QByteArray("\xFF\xD9", 2); };
        const QByteArray gone = picture("DELETED-PATIENT-"), kept = picture("KEPT-PATIENT-");
        auto holds = [&](const QByteArray &pic) { return readAll(edt).contains(pic.mid(2, 64)); };
        int heard = 0;
        QByteArray mainBeforeDelete;
        {
            RecordStore s;
            // With a handler set, a delete leaves the picture's erasure pending and calls the
            // handler instead of erasing at once.
            s.setErasureHandler([&] { ++heard; });
            QVERIFY(s.open(p));
            file(s, 2024, 3, QStringLiteral("甲"));
            ExamRecord r = examination(s.newItemNumber(), s.recordCount(), 1, QStringLiteral("8"), QStringLiteral("乙"));
            r.picture = gone;
            QCOMPARE(s.append(r), 4);
            // The main file as it was just before the delete, used below to show the delete
            // renewed the pair's stamp.
            mainBeforeDelete = readAll(p);
            // The newest record: its id is the highest there is.
            QCOMPARE(s.deleteSubtree(3), 3);
            QCOMPARE(heard, 1);
            QCOMPARE(s.erasuresPending(), 1);
            QCOMPARE(s.recordCount(), 3);
            // The new filing gets record number 4 again. Its picture must read back as the kept
            // one, not the pending row's.
            r = examination(s.newItemNumber(), s.recordCount(), 1, QStringLiteral("9"), QStringLiteral("丙"));
            r.picture = kept;
            QCOMPARE(s.append(r), 4);
            QCOMPARE(s.record(4)->picture, kept);
            QCOMPARE(companionViolation(s), QString());
        }
        // The store closed before erasing, so the deleted picture's bytes are still in the
        // companion.
        QVERIFY(holds(gone));
        // The delete renewed the pair's stamp: the main file from before it
        // is not taken for this companion's.
        const QByteArray mainAfter = readAll(p);
        writeAll(p, mainBeforeDelete);
        {
            RecordStore s;
            QVERIFY(!s.open(p));
            QCOMPARE(s.openError(), RecordStore::OpenError::Mismatched);
        }
        writeAll(p, mainAfter);
        {
            RecordStore s;
            heard = 0;
            s.setErasureHandler([&] { ++heard; });
            // The one pending erasure is reported to the handler as the store opens.
            QVERIFY(s.open(p));
            QCOMPARE(heard, 1);
            // eraseDeleted(4) leaves nothing pending, while the kept picture stays readable.
            QCOMPARE(s.eraseDeleted(4), 0);
            QCOMPARE(s.erasuresPending(), 0);
            QCOMPARE(s.record(4)->picture, kept);
            QCOMPARE(companionViolation(s), QString());
            // Nor does the journal the open database keeps between commits.
            QVERIFY(!holds(gone));
            QVERIFY(!readAll(edt + QStringLiteral("-journal")).contains(gone.mid(2, 64)));
        }
        QVERIFY(!holds(gone));
        QVERIFY(holds(kept));
        // Without a handler a delete erases at once.
        {
            RecordStore s;
            QVERIFY(s.open(p));
            // Index 3 is now the kept examination. With no handler set, nothing is left pending,
            // and after close its bytes are gone from the companion.
            QCOMPARE(s.deleteSubtree(3), 3);
            QCOMPARE(s.erasuresPending(), 0);
            QCOMPARE(companionViolation(s), QString());
        }
        QVERIFY(!holds(kept));
    }

    // A step's records follow the time the last step took: fewer when it
    // took too long, at most twice as many when it was quick, within bounds;
    // where even the shortest step is slow, steps may take twice as long.
    void sweeperBatchFollowsStepTime_data()
    {
        QTest::addColumn<int>("batch");
        QTest::addColumn<double>("tookMs");
        QTest::addColumn<double>("shortestMs");
        QTest::addColumn<int>("next");
        // StepMs is the time one step aims to take, and the rows are written in multiples of it.
        const double step = ErasureSweeper::StepMs;
        QTest::newRow("on time") << 10 << step << 1.0 << 10;
        // Ten records that took twice the aim scale down to 10 × 1/2 = 5.
        QTest::newRow("twice too long") << 10 << 2 * step << 1.0 << 5;
        // Three records in 50 × StepMs scale to well below one, and the result is held at 1.
        QTest::newRow("far too long, one is the least") << 3 << 50 * step << 1.0 << 1;
        QTest::newRow("half the time") << 10 << step / 2 << 1.0 << 20;
        // 10 records in StepMs/100 would scale to 1000, but growth stops at double, 20.
        QTest::newRow("quick, at most doubled") << 10 << step / 100 << step / 100 << 20;
        QTest::newRow("no more than the most") << ErasureSweeper::MaxBatch << step / 4 << 1.0 << ErasureSweeper::MaxBatch;
        // The shortest step is itself twice StepMs, so a step may take twice that, 4 × StepMs; 4
        // records in 3 × StepMs scale to 4 × 4/3 ≈ 5.3, giving 5.
        QTest::newRow("slow disk: twice the shortest step") << 4 << 3 * step << 2 * step << 5;
        QTest::newRow("slow disk, one record took it all") << 1 << 2 * step << 2 * step << 2;
    }
    void sweeperBatchFollowsStepTime()
    {
        QFETCH(int, batch);
        QFETCH(double, tookMs);
        QFETCH(double, shortestMs);
        QFETCH(int, next);
        // Times are passed in nanoseconds as qint64, so the milliseconds are multiplied by 1e6.
        QCOMPARE(ErasureSweeper::nextBatch(batch, qint64(tookMs * 1e6), qint64(shortestMs * 1e6)), next);
    }

    // The sweeper erases in steps from the event loop until nothing is left.
    void sweeperErasesAMonthInSteps()
    {
        const QString p = path(QStringLiteral("sweep.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        ErasureSweeper sweeper(s);
        // Each delete that leaves erasures asks the sweeper to start; the sweeper then works from
        // the event loop.
        s.setErasureHandler([&] { sweeper.sweepSoon(); });
        QVERIFY(s.open(p));
        {
            Sqlite::Transaction tx(s.connection());
            for (int i = 0; i < 60; ++i)
                file(s, 2024, 3, QStringLiteral("病人%1").arg(i));
            file(s, 2024, 4, QStringLiteral("留下"));
            QVERIFY(tx.commit());
        }
        // Index 1 is the first month with its 60 examinations, so indices 1 to 61 go: 61 records,
        // all 61 pending erasure.
        QCOMPARE(s.deleteSubtree(1), 61);
        QCOMPARE(s.erasuresPending(), 61);
        QVERIFY(sweeper.isSweeping());
        // QTRY_COMPARE spins the event loop until the sweeper has worked through every pending row
        // or the wait times out.
        QTRY_COMPARE(s.erasuresPending(), 0);
        QVERIFY(!sweeper.isSweeping());
        QCOMPARE(names(s), QStringList({QStringLiteral("0:-1:2024年"), QStringLiteral("1:0:4月"), QStringLiteral("2:1:7—留下")}));
        QCOMPARE(companionViolation(s), QString());
    }

    // Work undone by a rollback is undone for every later question too.
    void rolledBackWorkLeavesNoTrace()
    {
        const QString p = path(QStringLiteral("rollback.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        file(s, 2024, 2, QStringLiteral("甲"));
        file(s, 2024, 3, QStringLiteral("乙"));
        const QStringList before = names(s);
        {
            // The tree is year 0, a month at 1 with its examination at 2, and a month at 3 with
            // its examination at 4.
            Sqlite::Transaction tx(s.connection());
            QCOMPARE(s.deleteSubtree(1), 2);
            QCOMPARE(s.appendNode(QStringLiteral("2025年"), -1, 4), 3);
            QCOMPARE(s.recordCount(), 4);
        }
        QCOMPARE(s.recordCount(), 5);
        QCOMPARE(names(s), before);
        // Positions and parents read after the rollback show the tree as before: index 4 is record
        // 5, under parent 3.
        QCOMPARE(s.recordNumberOfIndex(4), 5);
        QCOMPARE(s.field(5, ExamField::ParentIndex).toInt(), 3);
        file(s, 2024, 3, QStringLiteral("丙"));
        QCOMPARE(names(s).last(), QStringLiteral("5:3:7—丙"));
        QCOMPARE(treeInvariantViolation(s), QString());
    }

    // A file written before the order keys (positions stored and renumbered)
    // opens with every record, position and parent as it was, and is then
    // worked on like any other.
    void positionLayoutFileOpens()
    {
        const QString p = path(QStringLiteral("positional.edb"));
        const QString edt = RecordStore::companionPath(p);
        {
            Sqlite::Connection c;
            QVERIFY(c.open(p, true));
            // The companion is attached through a bound parameter, so one connection builds both
            // old-layout files.
            Sqlite::Statement at(c, QStringLiteral("ATTACH DATABASE ? AS edt"));
            at.bindText(1, edt);
            QVERIFY(at.run());
            // The old layout keeps an explicit rec position beside the rowid, and a 字段 table that
            // lists each field's position, type name and length.
            QStringList mainCols{QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("rec INTEGER NOT NULL UNIQUE")};
            QStringList edtCols{QStringLiteral("id INTEGER PRIMARY KEY")};
            const QMap<FieldType, QString> decl = {{FieldType::Integer, "INTEGER NOT NULL DEFAULT 0"}, {FieldType::Logical, "INTEGER NOT NULL DEFAULT 0"},
                                                   {FieldType::Text, "TEXT NOT NULL DEFAULT ''"}, {FieldType::Memo, "TEXT NOT NULL DEFAULT ''"},
                                                   {FieldType::DateTime, "TEXT"}, {FieldType::Bytes, "BLOB"}};
            const QMap<FieldType, QString> typeNames = {{FieldType::Integer, "INTEGER"}, {FieldType::Logical, "LOGICAL"}, {FieldType::Text, "TEXT"},
                                                        {FieldType::Memo, "MEMO"}, {FieldType::DateTime, "DATETIME"}, {FieldType::Bytes, "BYTES"}};
            for (const FieldDef &f : examFields())
                (f.inCompanion() ? edtCols : mainCols) << QStringLiteral("\"%1\" %2").arg(f.name, decl[f.type]);
            QVERIFY(c.exec(QStringLiteral("CREATE TABLE 字段(pos INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, type TEXT NOT NULL, length INTEGER NOT NULL);"
                                          "CREATE TABLE 记录(%1); CREATE TABLE edt.记录(%2);"
                                          "CREATE INDEX idx_item_index ON 记录(项目索引); CREATE INDEX idx_parent_index ON 记录(父项索引)")
                               .arg(mainCols.join(", "), edtCols.join(", "))));
            for (int i = 0; i < examFields().size(); ++i) {
                const FieldDef &f = examFields()[i];
                QVERIFY(c.exec(QStringLiteral("INSERT INTO 字段 VALUES(%1, '%2', '%3', %4)").arg(i + 1).arg(f.name, typeNames[f.type]).arg(f.length)));
            }
            // 2023年 › 11月 › 甲; 2024年 › 2月 › 乙, 丙; 2024年 › 3月 › 丁
            const QList<std::tuple<int, int, int, QString>> rows = {
                {0, -1, 4, "2023年"}, {1, 0, 4, "11月"}, {2, 1, 0, "7—甲"}, {3, -1, 6, "2024年"}, {4, 3, 4, "2月"},
                {5, 4, 2, "7—乙"}, {6, 4, 2, "8—丙"}, {7, 3, 4, "3月"}, {8, 7, 0, "9—丁"}};
            // id, rec and item number are all the index plus one, and each companion row stores 所见
            // followed by the row's id, so findings can be traced to their record.
            for (const auto &[index, parent, icon, name] : rows) {
                QVERIFY(c.exec(QStringLiteral("INSERT INTO 记录(id, rec, 项目编号, 项目索引, 父项索引, 图片索引, 选中图片索引, 项目名称, 姓名) "
                                              "VALUES(%1, %1, %1, %2, %3, %4, %5, '%6', '%7')")
                                   .arg(index + 1).arg(index).arg(parent).arg(icon).arg(icon + 1).arg(name, name.section("—", 1))));
                QVERIFY(c.exec(QStringLiteral("INSERT INTO edt.记录(id, 描述) VALUES(%1, '所见%1')").arg(index + 1)));
            }
        }
        const QStringList expected{"0:-1:2023年", "1:0:11月", "2:1:7—甲", "3:-1:2024年", "4:3:2月", "5:4:7—乙", "6:4:8—丙", "7:3:3月", "8:7:9—丁"};
        RecordStore s;
        QVERIFY(s.open(p));
        QCOMPARE(s.fields(), examFields());
        QCOMPARE(names(s), expected);
        QCOMPARE(s.record(7)->findings, QStringLiteral("所见7"));
        QCOMPARE(s.record(7)->name, QStringLiteral("丙"));
        QCOMPARE(s.record(4)->imageIndex, 6);
        // The largest stored item number is 9, so the next is 10.
        QCOMPARE(s.newItemNumber(), 10);
        QCOMPARE(s.subtreeEnd(3), 8);
        // The month at index 4 with its two examinations goes, so indices 4 to 6 are removed.
        QCOMPARE(s.deleteSubtree(4), 6);
        QCOMPARE(s.record(4)->imageIndex, 4); // the year lost a month: collapsed
        // The last year's last month is now 3月 at index 4, so the new examination files under it
        // rather than creating a new month.
        file(s, 2024, 3, QStringLiteral("戊"));
        QCOMPARE(names(s), QStringList({"0:-1:2023年", "1:0:11月", "2:1:7—甲", "3:-1:2024年", "4:3:3月", "5:4:9—丁", "6:4:7—戊"}));
        QCOMPARE(s.record(7)->itemNumber, 10);
        // The moved record's companion row travels with it: record 6 still reads the findings
        // stored under its old id 9.
        QCOMPARE(s.record(6)->findings, QStringLiteral("所见9"));
        s.close();
        QVERIFY(s.open(p));
        QCOMPARE(names(s).size(), 7);
        QCOMPARE(treeInvariantViolation(s), QString());
    }

    // The figures the login's storage question is made of.
    void sizeFigures()
    {
        const QString p = path(QStringLiteral("sizes.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        // An empty store has nothing to project, so the figure is 0.
        QCOMPARE(s.bytesForAYear(QDateTime::currentDateTime()), 0);
        file(s, 2024, 3, QStringLiteral("甲")); // dated 2024-03-07
        file(s, 2024, 3, QStringLiteral("乙"));
        const qint64 bytes = QFileInfo(p).size() + QFileInfo(path(QStringLiteral("sizes.edt"))).size();
        // largestFileSize is the larger of the two files' sizes.
        QCOMPARE(s.largestFileSize(), std::max(QFileInfo(p).size(), QFileInfo(path(QStringLiteral("sizes.edt"))).size()));
        // Both examinations fall within the year up to the given moment. The expected figure is
        // the two files' combined size shared out over the four records, counted for those two
        // examinations.
        QCOMPARE(s.bytesForAYear(QDateTime(QDate(2024, 6, 1), QTime(0, 0))), bytes / 4 * 2);
        // A moment more than a year after the examinations counts none of them, and so does one
        // before them.
        QCOMPARE(s.bytesForAYear(QDateTime(QDate(2025, 3, 8), QTime(0, 0))), 0);
        QCOMPARE(s.bytesForAYear(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), 0);
        // The largest file the storage allows is expected to be above 1 TiB.
        QVERIFY(s.maximumFileSize() > 1024LL * 1024 * 1024 * 1024);
    }

    void randomFilingsAndDeletionsKeepTheTree()
    {
        const QString p = path(QStringLiteral("random.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        QRandomGenerator rng(20261213);
        int year = 2020, month = 1;
        for (int step = 0; step < 300; ++step) {
            // An empty store always files; otherwise three steps in four file and one deletes.
            if (s.recordCount() == 0 || rng.bounded(4) != 0) {
                // One filing in six moves the month on by one to three; passing 12 starts a new
                // year at month 1 to 3, so months and years only grow.
                if (rng.bounded(6) == 0) {
                    month += 1 + rng.bounded(3);
                    if (month > 12) {
                        month = 1 + rng.bounded(3);
                        ++year;
                    }
                }
                file(s, year, month, QStringLiteral("病人%1").arg(step));
            } else {
                // A random index is deleted with its whole subtree, so the count drops by end -
                // index + 1.
                const int index = rng.bounded(s.recordCount());
                const int end = s.subtreeEnd(index);
                const int before = s.recordCount();
                QCOMPARE(s.deleteSubtree(index), end);
                QCOMPARE(s.recordCount(), before - (end - index + 1));
            }
            // Both checks are joined into one string, so the failure message shows every violation
            // and the step it appeared at.
            const QString violation = treeInvariantViolation(s) + companionViolation(s);
            QVERIFY2(violation.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(violation)));
        }
    }

    // A process killed in the middle of its writes leaves a database that
    // opens and whose tree is whole.
    void killedWriterLeavesAWholeTree()
    {
        const QString p = path(QStringLiteral("killed.edb"));
        QVERIFY(RecordStore::create(p));
        for (int round = 0; round < 6; ++round) {
            // The store is opened inside the lambda, so the child runs its own connection;
            // _exit(3) marks a failed open and skips the destructors.
            const KilledChild killed = killMidWay(5 + 8 * round, 5 * round, [&](ChildProgress &progress) {
                RecordStore s;
                if (!s.open(p))
                    _exit(3);
                QRandomGenerator rng(round);
                for (int i = 0;; ++i) {
                    // Once past 30 records, one step in three deletes a random subtree, so the
                    // child is killed at varied points in both kinds of write.
                    if (s.recordCount() > 30 && rng.bounded(3) == 0)
                        s.deleteSubtree(rng.bounded(s.recordCount()));
                    else
                        file(s, 2020 + i / 40, 1 + (i / 5) % 12, QStringLiteral("病人"));
                    progress.step();
                }
            });
            // The child must have been killed by a signal while it was still writing, not have
            // stopped on its own.
            QVERIFY(killed.signalled);
            QVERIFY(killed.going);
            // Reopened as the workstation does, erasures left for its sweeper.
            RecordStore s;
            // An empty handler keeps deletes pending rather than erasing at once, so eraseDeleted
            // below has the leftovers to clear.
            s.setErasureHandler([] {});
            QVERIFY(s.open(p));
            QVERIFY(s.recordCount() > 0);
            const QString violation = treeInvariantViolation(s) + companionViolation(s);
            QVERIFY2(violation.isEmpty(), qPrintable(violation));
            // A limit far above any pending count leaves nothing pending.
            QCOMPARE(s.eraseDeleted(1000000), 0);
            QCOMPARE(companionViolation(s), QString());
        }
    }
};

// Runs the tests without a GUI application; the core event loop it provides is what the sweeper's
// steps and QTRY_COMPARE depend on.
QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
