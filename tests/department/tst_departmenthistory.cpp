/*
 * Tests against a fresh database on the test's own server that edits and deletes of filed
 * examinations leave exactly the expected history traces. Two stores for two rooms, each with its
 * own change author, share one database. The random test builds the traces it expects as it edits
 * and deletes, then gathers what was recorded from each store's history, its deletions and a
 * direct query of qcws_history. It compares both lists as sorted strings. Two further cases check
 * that traces cannot be rewritten and that opening folders bumps no version.
 */
#include "DepartmentStore.h"
#include "RecordFiler.h"
#include "TestPostgres.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Twelve forms spread over three months of 2025; for i up to 11 the day 1 + i stays within any
// month.
ExamForm form(int i)
{
    ExamForm f;
    f.name = QStringLiteral("病人%1").arg(i);
    f.sexText = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
    f.age = QString::number(20 + i);
    f.ageUnitCaption = QStringLiteral("岁");
    f.addressCaption = QStringLiteral("床号");
    f.address = QString::number(i);
    f.findings = QStringLiteral("所见%1").arg(i);
    f.conclusion = QStringLiteral("结论%1").arg(i);
    f.examiningDoctor = QStringLiteral("王医生");
    f.date = QDateTime(QDate(2025, 1 + i % 3, 1 + i), QTime(9, 0));
    f.picture = QImage(16, 16, QImage::Format_RGB32);
    f.picture.fill(Qt::gray);
    return f;
}

// One trace as the test compares it.
QString traceKey(const ExamChange &c)
{
    // Both shapes start with the item number and the room and doctor, so they match the expected
    // strings the test builds from "room|doctor".
    if (c.kind == ExamChange::Kind::Delete)
        return QStringLiteral("delete|%1|%2|%3|%4|%5|%6").arg(c.itemNumber).arg(c.room, c.doctor, c.itemName,
                                                                                 c.particulars.value(ExamField::Name),
                                                                                 c.particulars.value(ExamField::Findings));
    return QStringLiteral("edit|%1|%2|%3|%4|%5|%6").arg(c.itemNumber).arg(c.room, c.doctor, c.field, c.oldValue, c.newValue);
}

// A stored value as the trace writes it.
QString traced(const QVariant &v)
{
    // Sex is stored as an int, and other fields as text; both are rendered as text so a before and
    // after value compare alike.
    return v.typeId() == QMetaType::Int ? QString::number(v.toInt()) : v.toString();
}

} // namespace

// Every edit and delete of a filed examination leaves its trace in the
// same transaction: who, when, and what was there before.
class TestDepartmentHistory : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;

    // A failed open only warns, and the store is still returned, so the test's next QVERIFY on a
    // filing or refresh reports the failure.
    std::unique_ptr<DepartmentStore> openStore(const QString &database, const QString &room, const QString &doctor)
    {
        auto s = std::make_unique<DepartmentStore>();
        if (!s->open(m_pg.address(database)))
            qWarning("open: %s", qPrintable(s->serverMessage()));
        // Every trace this store writes carries this room and doctor.
        s->setChangeAuthor({room, doctor});
        return s;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Starts the test's own server once for all cases; each case then makes its own fresh
        // database.
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    }

    // Two rooms edit and delete at random; every change that happened has
    // exactly its trace, and nothing else has one.
    void everyEditAndDeleteIsTraced_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << 1u;
        // The seed is printed below, so a failing random run can be repeated with that number.
        QTest::newRow("seed random") << QRandomGenerator::global()->generate();
    }
    void everyEditAndDeleteIsTraced()
    {
        QFETCH(quint32, seed);
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        const QString db = m_pg.freshDatabase();
        auto roomA = openStore(db, QStringLiteral("一室"), QStringLiteral("王医生"));
        auto roomB = openStore(db, QStringLiteral("三室"), QStringLiteral("李医生"));
        // Odd forms go to room A and even forms to room B, so both rooms' examinations lie in the
        // same months.
        for (int i = 0; i < 12; ++i)
            QVERIFY(RecordFiler::file(i % 2 ? *roomA : *roomB, form(i)).ok);
        // Filing leaves no trace: it changes nothing that was there.
        bool ok = false;
        QVERIFY(roomA->deletions(&ok).isEmpty() && ok);

        const QStringList editable{ExamField::Name,       ExamField::Sex,      ExamField::Age,  ExamField::Address,
                                   ExamField::Department, ExamField::Findings, ExamField::Note, ExamField::Conclusion,
                                   ExamField::ReferringDoctor, ExamField::ExaminingDoctor};
        QStringList expected;
        for (int op = 0; op < 40; ++op) {
            DepartmentStore &s = random.bounded(2) ? *roomA : *roomB;
            s.refresh();
            // Room 0 is A; it selects the "room|doctor" text the traces of this operation must
            // carry.
            const int room = &s == roomA.get() ? 0 : 1;
            const QString who = room == 0 ? QStringLiteral("一室|王医生") : QStringLiteral("三室|李医生");
            QList<int> exams;
            for (const TreeRow &r : s.treeRows()) {
                // Rows with an icon below FolderCollapsed are examinations, not month or other
                // folders; itemIndex is zero-based and is turned into a record number.
                if (r.imageIndex < NodeIcon::FolderCollapsed)
                    exams << r.itemIndex + 1;
            }
            // Once every examination is deleted, no further operation is possible.
            if (exams.isEmpty())
                break;
            const int n = exams[int(random.bounded(int(exams.size())))];
            const ExamRecord before = *s.record(n);
            // Kinds 0 to 5 are committed edits, 6 an edit left uncommitted, 7 and 8 a delete of
            // the examination, and 9 a delete of its parent.
            const int kind = int(random.bounded(10));
            if (kind < 7) {
                // An edit as 保存修改 makes it: some fields, some unchanged.
                QList<std::pair<QString, QVariant>> values;
                QStringList traces;
                for (const QString &f : editable) {
                    // Each editable field is taken with chance one in three, so an edit can also
                    // carry no fields at all.
                    if (random.bounded(3) != 0)
                        continue;
                    // Half the non-sex values repeat the stored value, and a random sex may equal
                    // the old one; such unchanged values must leave no trace.
                    QVariant now = f == ExamField::Sex ? QVariant(int(1 + random.bounded(2)))
                                                       : QVariant(random.bounded(2) ? before.value(f).toString()
                                                                                    : QStringLiteral("改%1-%2").arg(op).arg(f));
                    values.append({f, now});
                    if (traced(before.value(f)) != traced(now))
                        traces << QStringLiteral("edit|%1|%2|%3|%4|%5").arg(before.itemNumber).arg(who, f, traced(before.value(f)), traced(now));
                    if (f == ExamField::Name && now.toString() != before.name) {
                        // The item name keeps its text up to the first "—" and takes the new name
                        // after it, so "A—B" renamed to C becomes "A—C", with its own edit trace.
                        const QString item = before.itemName.section(QStringLiteral("—"), 0, 0) + QStringLiteral("—") + now.toString();
                        values.append({ExamField::ItemName, item});
                        traces << QStringLiteral("edit|%1|%2|%3|%4|%5").arg(before.itemNumber).arg(who, ExamField::ItemName, before.itemName, item);
                    }
                }
                StoreTransaction tx(s);
                QVERIFY(tx.isActive());
                QVERIFY(s.setFields(n, values));
                // The traces gathered for this edit are dropped, so nothing is added to expected.
                if (kind == 6)
                    continue; // undone: no trace either
                QVERIFY(tx.commit());
                expected << traces;
            } else {
                // A delete of the examination, or of its whole month.
                const int item = kind == 9 ? before.parentIndex : n - 1;
                const int end = s.subtreeEnd(item);
                // Only examinations in the deleted range are expected to get a delete trace;
                // folders removed with them get none.
                for (const ExamRecord &r : s.records(item + 1, end + 1, {ExamField::ItemNumber, ExamField::ImageIndex, ExamField::ItemName,
                                                                         ExamField::Name, ExamField::Findings})) {
                    if (r.isExamination())
                        expected << QStringLiteral("delete|%1|%2|%3|%4|%5").arg(r.itemNumber).arg(who, r.itemName, r.name, r.findings);
                }
                QVERIFY(s.deleteSubtree(item) >= 0);
            }
        }
        // Folders opened and closed leave no trace.
        roomA->refresh();
        // Expanding the first folder after all edits must add nothing to the traces read below.
        QVERIFY(roomA->setExpanded(0, true));

        QStringList found;
        roomA->refresh();
        // Record numbers run from 1 to recordCount after the refresh, so every record still in the
        // tree has its history read.
        for (int n = 1; n <= roomA->recordCount(); ++n) {
            const QList<ExamChange> changes = roomA->history(n, &ok);
            QVERIFY(ok);
            for (const ExamChange &c : changes) {
                QVERIFY(c.at.isValid());
                // Every trace carries the same database login, whichever room made it; room and
                // doctor are checked through traceKey.
                QCOMPARE(c.user, QStringLiteral("qcws_admin"));
                found << traceKey(c);
            }
        }
        for (const ExamChange &c : roomA->deletions(&ok))
            found << traceKey(c);
        QVERIFY(ok);
        // Edits of examinations deleted later are kept as well.
        Postgres::Connection c;
        QVERIFY(c.open(m_pg.address(db)));
        // history() reaches only records still in the tree, so edit traces of examinations deleted
        // later are read straight from the table.
        const Postgres::Result gone = c.exec(QStringLiteral(
            "SELECT item_number, room, doctor, field, old_value, new_value FROM qcws_history "
            "WHERE action = 'edit' AND exam_id NOT IN (SELECT id FROM qcws_exams)"));
        QVERIFY(gone.ok());
        for (int i = 0; i < gone.rows(); ++i)
            found << QStringLiteral("edit|%1|%2|%3|%4|%5|%6").arg(gone.text(i, 0), gone.text(i, 1), gone.text(i, 2), gone.text(i, 3),
                                                                 gone.text(i, 4), gone.text(i, 5));
        // Sorting makes the comparison ignore order but not duplicates, so a change traced twice
        // also fails.
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
    }

    // No room changes or removes a trace.
    void tracesAreKeptAsWritten()
    {
        const QString db = m_pg.freshDatabase();
        auto room = openStore(db, QStringLiteral("一室"), QString());
        QVERIFY(RecordFiler::file(*room, form(1)).ok);
        // The single trace must hold the old conclusion that form(1) filed, which the last check
        // reads back.
        QVERIFY(room->setField(3, ExamField::Conclusion, QStringLiteral("改")));
        Postgres::Connection c;
        QVERIFY(c.open(m_pg.address(db)));
        QCOMPARE(c.exec(QStringLiteral("SELECT count(*) FROM qcws_history")).integer(0, 0), 1);
        // The same login the stores use can still read the trace but cannot update, delete or
        // truncate it.
        QVERIFY(!c.run(QStringLiteral("UPDATE qcws_history SET old_value = 'x'")));
        QVERIFY(!c.run(QStringLiteral("DELETE FROM qcws_history")));
        QVERIFY(!c.run(QStringLiteral("TRUNCATE qcws_history")));
        QCOMPARE(c.exec(QStringLiteral("SELECT old_value FROM qcws_history")).text(0, 0), QStringLiteral("结论1"));
    }

    // Opening a folder is this room's view: the others are not told to
    // read their trees anew.
    void expandingRaisesNoVersion()
    {
        const QString db = m_pg.freshDatabase();
        auto room1 = openStore(db, QStringLiteral("一室"), QString());
        auto room3 = openStore(db, QStringLiteral("三室"), QString());
        QVERIFY(RecordFiler::file(*room1, form(1)).ok);
        QVERIFY(room3->refresh());
        // The version other rooms watch; setExpanded must leave it unchanged.
        const qint64 version = room1->version();
        QVERIFY(room1->setExpanded(0, true));
        QVERIFY(room1->setExpanded(1, true));
        QVERIFY(room1->setExpanded(1, false));
        QCOMPARE(room1->version(), version);
        // With no version change, room 3 finds nothing new to read.
        QVERIFY(!room3->refresh());
        QCOMPARE(room3->field(1, ExamField::Expanded).toBool(), true);
        // A real change still reaches them.
        QVERIFY(room1->setField(3, ExamField::Note, QStringLiteral("备注")));
        QVERIFY(room3->refresh());
    }
};

QTEST_MAIN(TestDepartmentHistory)
#include "tst_departmenthistory.moc"
