#include "RecordStore.h"
#include "TreeInvariants.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

ExamRecord examination(int itemNumber, int index, int parent, const QString &day, const QString &name)
{
    ExamRecord r;
    r.itemNumber = itemNumber;
    r.itemIndex = index;
    r.parentIndex = parent;
    r.imageIndex = 2;
    r.selectedImageIndex = 3;
    r.itemName = day + QStringLiteral("—") + name;
    r.name = name;
    r.sex = 2;
    r.time = QDateTime(QDate(2024, 3, day.toInt()), QTime(9, 30));
    r.findings = QStringLiteral("肝脏形态大小正常。");
    r.picture = QByteArray("\xFF\xD8 jpeg bytes \xFF\xD9", 16);
    return r;
}

// Files like the record desk does: the examination goes under the last month
// of the last year, new year and month nodes only ever at the end.
void file(RecordStore &s, int year, int month, const QString &name)
{
    const QString yn = QString::number(year) + QStringLiteral("年");
    const QString mn = QString::number(month) + QStringLiteral("月");
    const int count = s.recordCount();
    int yi = -1, mi = -1;
    if (count > 0) {
        yi = s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, -1}});
        const int yrec = s.recordNumberOfIndex(yi);
        if (s.field(yrec, ExamField::ItemName).toString() != yn)
            yi = -1;
    }
    if (yi < 0)
        yi = s.appendNode(yn, -1, 4);
    if (s.count({{ExamField::ParentIndex, FieldTerm::Op::Eq, yi}}) > 0) {
        mi = s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, yi}});
        if (s.field(s.recordNumberOfIndex(mi), ExamField::ItemName).toString() != mn)
            mi = -1;
    }
    if (mi < 0)
        mi = s.appendNode(mn, yi, 4);
    ExamRecord r = examination(s.newItemNumber(), s.recordCount(), mi, QStringLiteral("7"), name);
    QVERIFY(s.append(r) > 0);
}

QStringList names(const RecordStore &s)
{
    QStringList out;
    for (const TreeRow &r : s.treeRows())
        out << QStringLiteral("%1:%2:%3").arg(r.itemIndex).arg(r.parentIndex).arg(r.itemName);
    return out;
}

} // namespace

class TestRecordStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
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
        const auto year = s.record(1);
        QVERIFY(year->isYear());
        QCOMPARE(year->selectedImageIndex, 5);
        QVERIFY(year->name.isEmpty());
        QVERIFY(!year->time.isValid());
    }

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
        QVERIFY(s.setExpanded(3, true));
        QCOMPARE(s.field(4, ExamField::ImageIndex).toInt(), 6);
        QCOMPARE(s.field(4, ExamField::Expanded).toBool(), true);
        // 2024年 is index 3, 2月 is index 4 with 5, 6, 7 below it.
        QCOMPARE(s.subtreeEnd(4), 7);
        QCOMPARE(s.subtreeEnd(3), 9);
        QCOMPARE(s.subtreeEnd(10), 12);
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
        QCOMPARE(s.deleteSubtree(42), -1);
    }

    void itemNumbersKeepGrowing()
    {
        const QString p = path(QStringLiteral("numbers.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        file(s, 2024, 3, QStringLiteral("甲")); // 1, 2, 3
        file(s, 2024, 3, QStringLiteral("乙")); // 4
        file(s, 2024, 3, QStringLiteral("丙")); // 5
        QVERIFY(s.deleteSubtree(3) >= 0);        // 乙 (number 4) goes
        QCOMPARE(s.newItemNumber(), 6);
        QVERIFY(s.deleteSubtree(3) >= 0);        // 丙, the largest number, goes
        QCOMPARE(s.newItemNumber(), 4);
    }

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
        QCOMPARE(s.count({{ExamField::ImageIndex, FieldTerm::Op::Lt, 4}}), 2);
        QCOMPARE(s.count({{ExamField::Findings, FieldTerm::Op::Eq, QStringLiteral("肝脏形态大小正常。")}}), 2);
        QCOMPARE(s.count({{QStringLiteral("无此字段"), FieldTerm::Op::Eq, 1}}), 0);
        QCOMPARE(s.findFirst({{ExamField::Name, FieldTerm::Op::Eq, QStringLiteral("李四")}}), 4);
        QCOMPARE(s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, 1}}), 3);
        QCOMPARE(s.minValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, 1}}), 2);
        QCOMPARE(s.maxValue(ExamField::ItemIndex, {{ExamField::ParentIndex, FieldTerm::Op::Eq, 99}}), 0);
        QCOMPARE(s.count({{ExamField::Time, FieldTerm::Op::Ge, QDateTime(QDate(2024, 3, 7), QTime(0, 0))}}), 2);
    }

    void blankRecordsAndRanges()
    {
        const QString p = path(QStringLiteral("blank.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(s.appendBlank(), i);
            QVERIFY(s.setField(i, ExamField::Name, QStringLiteral("病人%1").arg(i)));
        }
        QCOMPARE(s.field(2, ExamField::Sex).toInt(), 0);
        QCOMPARE(s.field(2, ExamField::Note).toString(), QString());
        QVERIFY(s.removeRange(2, 3));
        QCOMPARE(s.recordCount(), 3);
        QCOMPARE(s.field(2, ExamField::Name).toString(), QStringLiteral("病人4"));
        QCOMPARE(s.field(3, ExamField::Name).toString(), QStringLiteral("病人5"));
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
        QVERIFY(dst.appendFrom(src));
        QCOMPARE(names(dst), names(src));
        QCOMPARE(dst.record(3)->picture, src.record(3)->picture);
        const QString c = path(QStringLiteral("copy.edb"));
        QVERIFY(dst.copyTo(c));
        RecordStore copy;
        QVERIFY(copy.open(c));
        QCOMPARE(names(copy), names(src));
        QCOMPARE(copy.record(3)->findings, src.record(3)->findings);
    }

    // Each row: how a database file is spoiled; opening must fail and leave it as it was.
    void badFilesFailUnchanged_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not a database") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("truncated companion") << "truncated-edt";
        QTest::newRow("companion missing") << "no-edt";
        QTest::newRow("held by another connection") << "held";
        QTest::newRow("a foreign sqlite file") << "foreign";
    }
    void badFilesFailUnchanged()
    {
        QFETCH(QString, spoil);
        const QString p = path(spoil + QStringLiteral(".edb"));
        const QString edt = RecordStore::companionPath(p);
        QVERIFY(RecordStore::create(p));
        {
            RecordStore s;
            QVERIFY(s.open(p));
            for (int i = 0; i < 40; ++i)
                file(s, 2024, 3, QStringLiteral("病人%1").arg(i));
        }
        RecordStore holder;
        if (spoil == QStringLiteral("missing")) {
            QFile::remove(p);
        } else if (spoil == QStringLiteral("text")) {
            writeAll(p, "这不是数据库\r\n");
        } else if (spoil == QStringLiteral("truncated")) {
            writeAll(p, readAll(p).left(4096 + 100));
        } else if (spoil == QStringLiteral("truncated-edt")) {
            writeAll(edt, readAll(edt).left(4096));
        } else if (spoil == QStringLiteral("no-edt")) {
            QFile::remove(edt);
        } else if (spoil == QStringLiteral("held")) {
            QVERIFY(holder.open(p));
        } else if (spoil == QStringLiteral("foreign")) {
            QFile::remove(p);
            Sqlite::Connection c;
            QVERIFY(c.open(p, true));
            QVERIFY(c.exec(QStringLiteral("CREATE TABLE t(x)")));
        }
        const QByteArray before = readAll(p);
        const QByteArray edtBefore = readAll(edt);
        RecordStore s;
        QVERIFY(!s.open(p));
        QVERIFY(!s.isOpen());
        QCOMPARE(readAll(p), before);
        QCOMPARE(readAll(edt), edtBefore);
        QVERIFY(!QFile::exists(p + QStringLiteral("-journal")) || spoil == QStringLiteral("held"));
        if (spoil == QStringLiteral("no-edt"))
            QVERIFY(!QFile::exists(edt));
    }

    void otherProcessCannotOpen()
    {
        const QString p = path(QStringLiteral("locked.edb"));
        QVERIFY(RecordStore::create(p));
        RecordStore s;
        QVERIFY(s.open(p));
        const pid_t child = fork();
        if (child == 0) {
            RecordStore other;
            _exit(other.open(p) ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        s.close();
        RecordStore again;
        QVERIFY(again.open(p));
    }

    void upgradeOldDatabase()
    {
        // An old database: 科别 and 住址 instead of today's names, no 地址标识.
        QList<FieldDef> old;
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
        QVERIFY(RecordStore::create(p, old));
        {
            RecordStore s;
            QVERIFY(s.open(p));
            QVERIFY(s.needsUpgrade());
            file(s, 2024, 3, QStringLiteral("张三"));
            QVERIFY(s.setField(3, QStringLiteral("科别"), QStringLiteral("内科")));
            QVERIFY(s.setField(3, QStringLiteral("住址"), QStringLiteral("晴川路1号")));
        }
        RecordStore s;
        QVERIFY(s.open(p));
        const QStringList before = names(s);
        QVERIFY(s.upgrade(path(QStringLiteral("排序库.edb"))));
        QVERIFY(!s.needsUpgrade());
        QCOMPARE(s.fields(), examFields());
        QCOMPARE(names(s), before);
        const auto r = s.record(3);
        QCOMPARE(r->department, QStringLiteral("内科"));
        QCOMPARE(r->address, QStringLiteral("晴川路1号"));
        QCOMPARE(r->addressKind, 0);
        QCOMPARE(r->findings, QStringLiteral("肝脏形态大小正常。"));
        QCOMPARE(r->picture, QByteArray("\xFF\xD8 jpeg bytes \xFF\xD9", 16));
        s.close();
        QVERIFY(s.open(p));
        QCOMPARE(s.fields(), examFields());
        QCOMPARE(s.newItemNumber(), 4);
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
            if (s.recordCount() == 0 || rng.bounded(4) != 0) {
                if (rng.bounded(6) == 0) {
                    month += 1 + rng.bounded(3);
                    if (month > 12) {
                        month = 1 + rng.bounded(3);
                        ++year;
                    }
                }
                file(s, year, month, QStringLiteral("病人%1").arg(step));
            } else {
                const int index = rng.bounded(s.recordCount());
                const int end = s.subtreeEnd(index);
                const int before = s.recordCount();
                QCOMPARE(s.deleteSubtree(index), end);
                QCOMPARE(s.recordCount(), before - (end - index + 1));
            }
            const QString violation = treeInvariantViolation(s);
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
            const pid_t child = fork();
            if (child == 0) {
                RecordStore s;
                if (!s.open(p))
                    _exit(3);
                QRandomGenerator rng(round);
                for (int i = 0;; ++i) {
                    if (s.recordCount() > 30 && rng.bounded(3) == 0)
                        s.deleteSubtree(rng.bounded(s.recordCount()));
                    else
                        file(s, 2020 + i / 40, 1 + (i / 5) % 12, QStringLiteral("病人"));
                }
            }
            QTest::qWait(150 + 70 * round);
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            QVERIFY(WIFSIGNALED(status));
            RecordStore s;
            QVERIFY(s.open(p));
            QVERIFY(s.recordCount() > 0);
            const QString violation = treeInvariantViolation(s);
            QVERIFY2(violation.isEmpty(), qPrintable(violation));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
