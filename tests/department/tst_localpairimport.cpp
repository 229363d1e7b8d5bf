/*
 * Builds one room's pair of 40 examinations and checks how it is imported into a fresh department
 * database. The import can run whole, run again, stop at a batch limit, or be killed in a child
 * process and then resumed. Every test reads back its result with endState, which covers the tree
 * rows, the item numbers and each examination's fields, and compares it with a reference. The
 * reference is the state a single whole run leaves. initTestCase must run first, because it starts
 * the Postgres server and writes the pair that every test reads.
 */
#include "DepartmentStore.h"
#include "LocalPairImport.h"
#include "RecordFiler.h"
#include "RecordStore.h"
#include "TestPostgres.h"
#include "TreeInvariants.h"

#include <QCryptographicHash>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The tests count on this value: 40 / 4 = 10 examinations have no picture, and both random batch
// choices stay below 40.
constexpr int ExamCount = 40;

// A room's pair: examinations over two years, months out of order once,
// every fourth one without a picture.
bool makePair(const QString &path)
{
    if (!RecordStore::create(path))
        return false;
    RecordStore s;
    if (!s.open(path))
        return false;
    for (int i = 0; i < ExamCount; ++i) {
        ExamForm f;
        f.name = QStringLiteral("病人%1").arg(i);
        // Any i that is not a multiple of 3 gives 男, so i = 0, 3, 6 and so on give 女.
        f.sexText = i % 3 ? QStringLiteral("男") : QStringLiteral("女");
        f.age = QString::number(30 + i);
        f.ageUnitCaption = QStringLiteral("岁");
        f.addressCaption = QStringLiteral("住院号");
        f.address = QStringLiteral("A%1").arg(i);
        f.findings = QStringLiteral("肝脏所见%1。").arg(i);
        f.conclusion = QStringLiteral("结论%1").arg(i);
        f.examiningDoctor = QStringLiteral("赵医生");
        // The year is 2023 + i / 20 and the month is 1 + (i % 20) / 5, so months run 1 to 4 in
        // each year, and the day is 1 + i % 5. For example, i = 25 would be 2024-02-01 but is set
        // back to 2023-02-03, out of order behind 2024's examinations.
        const QDate date = i == 25 ? QDate(2023, 2, 3) : QDate(2023 + i / 20, 1 + (i % 20) / 5, 1 + i % 5);
        f.date = QDateTime(date, QTime(8, i));
        // Only i = 3, 7, 11 and so on skip the picture, so 30 of 40 have one. The red channel is i
        // * 5, at most 195, so it stays within 0–255.
        if (i % 4 != 3) {
            f.picture = QImage(32, 24, QImage::Format_RGB32);
            f.picture.fill(QColor(i * 5, 100, 50));
        }
        if (!RecordFiler::file(s, f).ok)
            return false;
    }
    return true;
}

// An examination as the comparison sees it: every field but the numbers
// that the department gives.
QString examText(const ExamRecord &r)
{
    // Fields are joined with '|'. The picture enters only as its MD5 hex, so equal pictures must
    // be equal byte for byte. The record and item numbers are left out, so a run into a database
    // that already holds records still compares equal.
    return QStringList{r.name, QString::number(r.sex), r.age, QString::number(r.ageUnit), QString::number(r.addressKind), r.address,
                       r.department, r.findings, r.conclusion, r.note, r.referringDoctor, r.examiningDoctor, r.itemName,
                       QString::number(r.imageIndex), r.time.toString(Qt::ISODate),
                       QString::fromLatin1(QCryptographicHash::hash(r.picture, QCryptographicHash::Md5).toHex())}
        .join(QLatin1Char('|'));
}

QStringList examinations(const ExamStore &s)
{
    QStringList out;
    QStringList all;
    for (const FieldDef &f : examFields())
        all << f.name;
    // This asks for every field of examFields over records 1 to recordCount, then drops the tree's
    // folder rows through isExamination.
    for (const ExamRecord &r : s.records(1, s.recordCount(), all)) {
        if (r.isExamination())
            out << examText(r);
    }
    return out;
}

// The whole tree and every examination, positions and item numbers included.
QStringList endState(const ExamStore &s)
{
    QStringList out;
    for (const TreeRow &r : s.treeRows())
        out << QStringLiteral("%1:%2:%3:%4").arg(r.itemIndex).arg(r.parentIndex).arg(r.imageIndex).arg(r.itemName);
    // Item numbers are appended in record order, after the tree rows, so a renumbering or a
    // reordering changes the state.
    for (const ExamRecord &r : s.records(1, s.recordCount(), {ExamField::ItemNumber, ExamField::ImageIndex}))
        out << QString::number(r.itemNumber);
    return out + examinations(s);
}

} // namespace

// A room moves in: its pair copied into the department's database, in
// batches that a kill or a second run never doubles.
class TestLocalPairImport : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;
    QTemporaryDir m_dir;
    QString m_pair;

    std::unique_ptr<DepartmentStore> openStore(const QString &database)
    {
        auto s = std::make_unique<DepartmentStore>();
        // A failed open is only logged, and the store is returned anyway, so the test fails later
        // at its comparisons.
        if (!s->open(m_pg.address(database)))
            qWarning("open: %s", qPrintable(s->serverMessage()));
        return s;
    }

    ImportSummary runImport(DepartmentStore &target, int batchSize, int batchLimit = 0)
    {
        RecordStore source;
        // If the pair cannot be opened, a default ImportSummary comes back, and the callers'
        // complete() checks see it.
        if (!source.open(m_pair))
            return {};
        LocalPairImport run(source, target);
        run.setBatchSize(batchSize);
        run.setBatchLimit(batchLimit);
        return run.run();
    }

    // The department's database as a whole run into a fresh one leaves it.
    QStringList reference()
    {
        // The static state is computed once for the whole process, and every data row compares
        // against it. A batch size of 1000 is larger than 40, so the reference is one single
        // batch.
        static QStringList state;
        if (state.isEmpty()) {
            auto s = openStore(m_pg.freshDatabase());
            runImport(*s, 1000);
            state = endState(*s);
        }
        return state;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
        // The pair is written once and shared by all tests. Every test imports it into its own
        // fresh database.
        m_pair = m_dir.filePath(QStringLiteral("一室.edb"));
        QVERIFY(makePair(m_pair));
    }

    // Run twice: everything once, the second run files nothing; what the
    // department had stays, the pair's examinations follow it in order.
    void importTwiceDoublesNothing()
    {
        auto s = openStore(m_pg.freshDatabase());
        ExamForm own;
        // A record the department already has, filed before the import, so the import must append
        // after it rather than renumber it.
        own.name = QStringLiteral("本科室病人");
        own.date = QDateTime(QDate(2026, 5, 1), QTime(9, 0));
        QVERIFY(RecordFiler::file(*s, own).ok);

        // A batch size of 7 splits 40 examinations into five batches of 7 and one of 5.
        const ImportSummary first = runImport(*s, 7);
        QVERIFY2(first.complete(), qPrintable(first.error));
        QCOMPARE(first.total, ExamCount);
        QCOMPARE(first.examinations, ExamCount);
        QCOMPARE(first.pictures, ExamCount - ExamCount / 4);
        QCOMPARE(first.skipped, 0);
        QCOMPARE(first.failed, 0);
        RecordStore source;
        QVERIFY(source.open(m_pair));
        const QStringList pairExams = examinations(source);
        source.close();
        // The test expects record 3 to be the department's own examination, followed by the pair's
        // examinations in the pair's order.
        QCOMPARE(examinations(*s), QStringList{examText(*s->record(3))} + pairExams);
        QCOMPARE(treeInvariantViolation(*s), QString());
        // The count is kept so the second run can be shown to add no row, not even a tree folder.
        const int records = s->recordCount();

        const ImportSummary second = runImport(*s, 7);
        QVERIFY(second.complete());
        QCOMPARE(second.examinations, 0);
        QCOMPARE(second.pictures, 0);
        QCOMPARE(second.skipped, ExamCount);
        QCOMPARE(s->recordCount(), records);
        // Another room's view of it is the same.
        auto other = openStore(QString(s->address().database));
        QCOMPARE(endState(*other), endState(*s));
    }

    // Cut short after some batches, by a limit or by a kill of the room
    // that imports (between batches or inside one), then taken up again:
    // the same end as one whole run.
    void interruptedThenResumed_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("batchSize");
        auto *random = QRandomGenerator::global();
        QTest::newRow("stopped after one batch") << false << 1 << 6;
        // bounded(1, 8) gives 1 to 7 batches of 5, at most 35 examinations, so the run always
        // stops before all 40.
        QTest::newRow("stopped at a random batch") << false << int(random->bounded(1, 8)) << 5;
        QTest::newRow("killed before any batch ended") << true << 0 << 4;
        // bounded(1, 9) gives 1 to 8 batches of 4, at most 32, which is also short of 40.
        QTest::newRow("killed at a random batch") << true << int(random->bounded(1, 9)) << 4;
    }
    void interruptedThenResumed()
    {
        QFETCH(bool, kill);
        QFETCH(int, batches);
        QFETCH(int, batchSize);
        qInfo("batches %d", batches);
        const QString db = m_pg.freshDatabase();
        auto s = openStore(db);
        if (!kill) {
            const ImportSummary cut = runImport(*s, batchSize, batches);
            QVERIFY(cut.stopped);
            QCOMPARE(cut.examinations, batches * batchSize);
        } else {
            QProcess room;
            room.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The child gets the socket folder, the port, the database, the role, the pair and the
            // batch size, and prints a line starting with "batch" for each batch it finishes.
            room.start(QStringLiteral(DEPARTMENT_IMPORT), {m_pg.socketDir(), QString::number(m_pg.port()), db,
                                                           QStringLiteral("qcws_admin"), m_pair, QString::number(batchSize)});
            QVERIFY(room.waitForStarted());
            // With batches 0, the loop never waits, so the child is killed right after it starts.
            for (int seen = 0; seen < batches;) {
                QVERIFY(room.waitForReadyRead(120000));
                while (room.canReadLine())
                    seen += room.readLine().startsWith("batch") ? 1 : 0;
            }
            ::kill(pid_t(room.processId()), SIGKILL);
            QVERIFY(room.waitForFinished());
            // Another process changed the database, so the store rereads it before counting.
            s->refresh();
            const int filed = s->count({{ExamField::ImageIndex, FieldTerm::Op::Lt, NodeIcon::FolderCollapsed}});
            // A whole number of batches must be filed. The count may exceed what was seen, since
            // the child can finish more batches before the signal lands.
            QVERIFY2(filed % batchSize == 0 && filed >= batches * batchSize, qPrintable(QString::number(filed)));
        }
        QCOMPARE(treeInvariantViolation(*s), QString());
        const ImportSummary rest = runImport(*s, batchSize);
        QVERIFY2(rest.complete(), qPrintable(rest.error));
        // Whatever the first part filed comes back as skipped, so the two counts together cover
        // all 40 examinations.
        QCOMPARE(rest.examinations + rest.skipped, ExamCount);
        QCOMPARE(endState(*s), reference());
    }
};

QTEST_MAIN(TestLocalPairImport)
#include "tst_localpairimport.moc"
