#include "DepartmentOutbox.h"
#include "DepartmentStore.h"
#include "OutboxSender.h"
#include "RecordFiler.h"
#include "TestPostgres.h"
#include "TreeInvariants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

ExamForm form(const QString &name, int day)
{
    ExamForm f;
    f.name = name;
    f.sexText = QStringLiteral("女");
    f.ageUnitCaption = QStringLiteral("岁");
    f.addressCaption = QStringLiteral("门诊号");
    f.findings = QStringLiteral("肝脏大小形态正常。");
    f.conclusion = QStringLiteral("肝脏未见异常");
    f.date = QDateTime(QDate(2026, 12, day), QTime(10, 0));
    f.picture = QImage(40, 30, QImage::Format_RGB32);
    f.picture.fill(Qt::darkGray);
    return f;
}

// One value of a query as the administrator, -1 when it failed.
qint64 scalar(const TestPostgres &pg, const QString &database, const QString &sql)
{
    Postgres::Connection c;
    if (!c.open(pg.address(database)))
        return -1;
    const Postgres::Result r = c.exec(sql);
    return r.ok() && r.rows() == 1 ? r.integer(0, 0) : -1;
}

const QString ExamsQuery = QStringLiteral("SELECT count(*) FROM qcws_exams WHERE \"图片索引\" < 4");
const QString DistinctUidsQuery = QStringLiteral("SELECT count(DISTINCT room_uid) FROM qcws_exams WHERE \"图片索引\" < 4");

QStringList examNames(const ExamStore &s)
{
    QStringList out;
    for (const TreeRow &r : s.treeRows()) {
        if (r.imageIndex < NodeIcon::FolderCollapsed)
            out << r.itemName;
    }
    return out;
}

} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    }

    // The servers of the form's 服务器 box, as libpq is given them.
    void serverList_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("servers");
        QTest::newRow("one name") << "db1" << "db1:5432";
        QTest::newRow("primary and standby with its own port") << "db1, db2:5433" << "db1:5432 db2:5433";
        QTest::newRow("socket folders") << "/run/a:6000,/run/b:6001" << "/run/a:6000 /run/b:6001";
        QTest::newRow("IPv6 without and with a port") << "::1,[fe80::2]:6000" << "::1:5432 fe80::2:6000";
    }
    void serverList()
    {
        QFETCH(QString, host);
        QFETCH(QString, servers);
        Postgres::Address a;
        a.host = host;
        QStringList got;
        for (const auto &[name, port] : a.servers())
            got << name + QLatin1Char(':') + QString::number(port);
        QCOMPARE(got.join(QLatin1Char(' ')), servers);
        QVERIFY(a.connectionString().contains(QLatin1String("target_session_attrs=read-write")));
    }

    // The same examination sent twice (a resend after a lost answer) is
    // filed once; the database itself refuses a second row of one identity.
    void resendFilesOnce()
    {
        const QString db = m_pg.freshDatabase();
        DepartmentStore store;
        QVERIFY(store.open(m_pg.address(db)));
        const ExamRecord exam = RecordFiler::examinationOf(form(QStringLiteral("张三"), 3));
        QVERIFY(!exam.roomUid.isEmpty());
        const FilingOutcome first = RecordFiler::fileExamination(store, exam);
        QVERIFY(first.ok && !first.alreadyFiled);
        const FilingOutcome again = RecordFiler::fileExamination(store, exam);
        QVERIFY(again.ok && again.alreadyFiled);
        QCOMPARE(examNames(store), QStringList{QStringLiteral("3—张三")});
        QCOMPARE(scalar(m_pg, db, QStringLiteral("SELECT count(*) FROM qcws_exams WHERE room_uid = '%1'").arg(exam.roomUid)), 1);
        QVERIFY(!m_pg.admin(QStringLiteral("INSERT INTO qcws_exams (rec, room_uid) VALUES (999999, '%1')").arg(exam.roomUid), db));
    }

    // Filings while the server is away wait in the outbox, are shown as
    // waiting, and go in their order when it answers again.
    void outboxWhileServerAway()
    {
        const QString db = m_pg.freshDatabase();
        QTemporaryDir folder;
        DepartmentStore store;
        QVERIFY(store.open(m_pg.address(db)));
        DepartmentOutbox outbox(folder.path());
        OutboxSender sender(store, outbox);
        sender.setRetryInterval(100);
        QSignalSpy sent(&sender, &OutboxSender::sent);
        QVERIFY(!sender.file(RecordFiler::examinationOf(form(QStringLiteral("甲"), 1))).queued);

        QString error;
        QVERIFY2(m_pg.stopImmediately(&error), qPrintable(error));
        for (const QString &name : {QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")}) {
            const FilingOutcome o = sender.file(RecordFiler::examinationOf(form(name, 2)));
            QVERIFY2(o.ok && o.queued, qPrintable(o.error));
        }
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.exam")}, QDir::Files).size(), 3);
        QCOMPARE(sender.waitingLines(), (QStringList{QStringLiteral("2026年12月2—乙（待发送）"), QStringLiteral("2026年12月2—丙（待发送）"),
                                                     QStringLiteral("2026年12月2—丁（待发送）")}));
        QVERIFY(sender.away());
        // The notice names the server.
        QVERIFY2(sender.awayText().contains(m_pg.socketDir()), qPrintable(sender.awayText()));

        QVERIFY2(m_pg.startAgain(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(sender.waiting().isEmpty(), 30000);
        QVERIFY(!sender.away());
        QVERIFY(sent.count() >= 1);
        QCOMPARE(examNames(store), (QStringList{QStringLiteral("1—甲"), QStringLiteral("2—乙"), QStringLiteral("2—丙"), QStringLiteral("2—丁")}));
        QCOMPARE(treeInvariantViolation(store), QString());
        QVERIFY(QDir(folder.path()).entryList({QStringLiteral("*.exam")}, QDir::Files).isEmpty());
    }

    // An examination the server refuses for what it holds is set aside with
    // the server's words, the ones behind it go on in their order, and the
    // room sees the refusal; a lost connection still stops the sending.
    void refusedEntrySetAside()
    {
        const QString db = m_pg.freshDatabase();
        QTemporaryDir folder;
        DepartmentStore store;
        QVERIFY(store.open(m_pg.address(db)));
        // A rule of the department's own that this room's form does not know.
        QVERIFY(m_pg.admin(QStringLiteral("ALTER TABLE qcws_exams ADD CONSTRAINT no_test_name CHECK (\"姓名\" <> '拒收')"), db));
        DepartmentOutbox outbox(folder.path());
        OutboxSender sender(store, outbox);
        sender.setRetryInterval(100);
        QList<FilingOutcome> filed;
        QStringList refusedLines;
        connect(&sender, &OutboxSender::filed, this, [&](const FilingOutcome &o) { filed << o; });
        connect(&sender, &OutboxSender::refused, this, [&](const QString &line) { refusedLines << line; });

        QString error;
        QVERIFY2(m_pg.stopImmediately(&error), qPrintable(error));
        for (const QString &name : {QStringLiteral("乙"), QStringLiteral("拒收"), QStringLiteral("丁")})
            QVERIFY(sender.file(RecordFiler::examinationOf(form(name, 2))).queued);
        // Still away: nothing goes, nothing is set aside, the order stands.
        QVERIFY(!sender.sendNow());
        QCOMPARE(outbox.count(store.path()), 3);
        QVERIFY(outbox.refused().isEmpty());

        QVERIFY2(m_pg.startAgain(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(sender.waiting().isEmpty(), 30000);
        QCOMPARE(examNames(store), (QStringList{QStringLiteral("2—乙"), QStringLiteral("2—丁")}));
        const QList<DepartmentOutbox::Entry> aside = outbox.refused(store.path());
        QCOMPARE(aside.size(), 1);
        QCOMPARE(aside[0].examination.name, QStringLiteral("拒收"));
        QVERIFY2(aside[0].refusal.contains(QLatin1String("no_test_name")), qPrintable(aside[0].refusal));
        QVERIFY(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("refused/") + QFileInfo(aside[0].file).fileName())));
        QCOMPARE(refusedLines.size(), 1);
        QVERIFY2(refusedLines[0].startsWith(QStringLiteral("2026年12月2—拒收（科室数据库拒收：")), qPrintable(refusedLines[0]));
        QCOMPARE(sender.waitingLines(), refusedLines);
        // The two that went were handed on as filings, in order, each with
        // its place in the store.
        QCOMPARE(filed.size(), 2);
        for (const FilingOutcome &o : filed)
            QCOMPARE(store.field(store.recordNumberOfIndex(o.examIndex), ExamField::ItemName).toString(), o.examName);
        QCOMPARE(filed[0].examName, QStringLiteral("2—乙"));
        // No loop: a later sending has nothing to do and refuses nothing again.
        QVERIFY(sender.sendNow());
        QCOMPARE(refusedLines.size(), 1);
        QCOMPARE(treeInvariantViolation(store), QString());
    }

    // Three rooms file while the server is killed and started again: each
    // examination is in the database exactly once.
    void serverRestartedDuringThreeRooms()
    {
        const QString db = m_pg.freshDatabase();
        {
            DepartmentStore layout; // the layout made before the rooms race for it
            QVERIFY(layout.open(m_pg.address(db)));
        }
        constexpr int rooms = 3, filings = 20;
        QTemporaryDir folders;
        // The rooms file half, then wait at a gate: the server is stopped
        // between the halves, whatever the machine's speed.
        const QString gate = folders.filePath(QStringLiteral("gate"));
        QList<QProcess *> children;
        QStringList heard(rooms);
        for (int i = 0; i < rooms; ++i) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(OUTBOX_ROOM), {m_pg.socketDir(), QString::number(m_pg.port()), db, QStringLiteral("qcws_admin"),
                                                   QString::number(filings), QStringLiteral("%1室").arg(i + 1), folders.filePath(QString::number(i)),
                                                   gate});
            children << p;
        }
        const auto allSaid = [&](const QString &word) {
            for (int i = 0; i < rooms; ++i) {
                heard[i] += QString::fromUtf8(children[i]->readAllStandardOutput());
                if (!heard[i].contains(word))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allSaid(QStringLiteral("half")), 120000);
        QCOMPARE(scalar(m_pg, db, ExamsQuery), rooms * (filings / 2));
        QString error;
        QVERIFY2(m_pg.stopImmediately(&error), qPrintable(error));
        QFile gateFile(gate);
        QVERIFY(gateFile.open(QIODevice::WriteOnly));
        gateFile.close();
        // The outage: every room's next filings wait in its outbox.
        QTRY_VERIFY_WITH_TIMEOUT(allSaid(QStringLiteral("queued")), 120000);
        QVERIFY2(m_pg.startAgain(&error), qPrintable(error));
        QString said;
        for (int i = 0; i < rooms; ++i) {
            QProcess *p = children[i];
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            said += heard[i] + QString::fromUtf8(p->readAllStandardOutput());
            delete p;
        }
        // The outage fell among the filings: some waited in an outbox.
        QVERIFY2(said.contains(QLatin1String("queued")), qPrintable(said));
        QCOMPARE(scalar(m_pg, db, ExamsQuery), rooms * filings);
        QCOMPARE(scalar(m_pg, db, DistinctUidsQuery), rooms * filings);
        for (int i = 0; i < rooms; ++i)
            QCOMPARE(scalar(m_pg, db, QStringLiteral("SELECT count(DISTINCT \"姓名\") FROM qcws_exams WHERE \"诊断\" = '%1室'").arg(i + 1)), filings);
        DepartmentStore after;
        QVERIFY(after.open(m_pg.address(db)));
        QCOMPARE(treeInvariantViolation(after), QString());
    }

    // A room killed while its outbox goes up, started again (more than
    // once): every examination that waited is filed exactly once.
    void roomKilledDuringUpload()
    {
        const QString db = m_pg.freshDatabase();
        QTemporaryDir folder;
        constexpr int waiting = 40;
        {
            DepartmentStore store;
            QVERIFY(store.open(m_pg.address(db)));
            DepartmentOutbox outbox(folder.path());
            for (int i = 0; i < waiting; ++i)
                QVERIFY(outbox.put(RecordFiler::examinationOf(form(QStringLiteral("病人%1").arg(i), 1 + i % 28)), store.path()));
        }
        const QStringList args{m_pg.socketDir(), QString::number(m_pg.port()), db, QStringLiteral("qcws_admin"), QStringLiteral("0"),
                               QStringLiteral("重启"), folder.path()};
        int kills = 0;
        for (qint64 before = 0; kills < 3; ++kills) {
            QProcess room;
            room.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            room.start(QStringLiteral(OUTBOX_ROOM), args);
            QVERIFY(room.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(scalar(m_pg, db, ExamsQuery) > before || room.state() == QProcess::NotRunning, 60000);
            if (room.state() == QProcess::NotRunning)
                break; // all went before the kill
            ::kill(pid_t(room.processId()), SIGKILL);
            QVERIFY(room.waitForFinished());
            before = scalar(m_pg, db, ExamsQuery);
        }
        QVERIFY2(kills > 0, "the room sent everything before it could be killed");
        QProcess last;
        last.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        last.start(QStringLiteral(OUTBOX_ROOM), args);
        QVERIFY(last.waitForFinished(120000));
        QCOMPARE(last.exitCode(), 0);
        QCOMPARE(scalar(m_pg, db, ExamsQuery), waiting);
        QCOMPARE(scalar(m_pg, db, DistinctUidsQuery), waiting);
        QCOMPARE(scalar(m_pg, db, QStringLiteral("SELECT count(DISTINCT \"姓名\") FROM qcws_exams WHERE \"图片索引\" < 4")), waiting);
        QVERIFY(QDir(folder.path()).entryList({QStringLiteral("*.exam")}, QDir::Files).isEmpty());
    }

    // A primary with a synchronous streaming standby: the primary is killed
    // while the room files, the standby promoted; the room finds the new
    // primary by itself and nothing it filed is lost or doubled.
    void failoverToStandby()
    {
        TestPostgres primary, standby;
        QString error;
        QVERIFY2(primary.start(&error), qPrintable(error));
        const QString db = primary.freshDatabase();
        {
            DepartmentStore layout;
            QVERIFY(layout.open(primary.address(db)));
        }
        QVERIFY2(standby.startAsStandbyOf(primary, &error), qPrintable(error));
        // Synchronous: a commit the room hears of is on the standby too.
        QVERIFY(primary.admin(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = '*'")));
        QVERIFY(primary.admin(QStringLiteral("SELECT pg_reload_conf()")));
        QTRY_VERIFY_WITH_TIMEOUT(scalar(primary, QStringLiteral("postgres"),
                                        QStringLiteral("SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'")) == 1,
                                 60000);

        Postgres::Address both = primary.address(db);
        both.host = QStringLiteral("%1:%2,%3:%4").arg(primary.socketDir()).arg(primary.port()).arg(standby.socketDir()).arg(standby.port());
        both.connectTimeout = 2;
        QTemporaryDir folder;
        DepartmentStore store;
        QVERIFY(store.open(both));
        DepartmentOutbox outbox(folder.path());
        OutboxSender sender(store, outbox);
        sender.setRetryInterval(100);
        constexpr int filings = 24;
        int queued = 0;
        for (int i = 0; i < filings; ++i) {
            if (i == 8)
                QVERIFY2(primary.stopImmediately(&error), qPrintable(error));
            if (i == 14)
                QVERIFY2(standby.promote(&error), qPrintable(error));
            const FilingOutcome o = sender.file(RecordFiler::examinationOf(form(QStringLiteral("病人%1").arg(i), 1 + i)));
            QVERIFY2(o.ok, qPrintable(o.error));
            queued += o.queued ? 1 : 0;
            QCoreApplication::processEvents();
        }
        QVERIFY(queued > 0); // the gap was covered by the outbox
        QTRY_VERIFY_WITH_TIMEOUT(sender.waiting().isEmpty(), 60000);
        QCOMPARE(scalar(standby, db, ExamsQuery), filings);
        QCOMPARE(scalar(standby, db, DistinctUidsQuery), filings);
        QStringList expected;
        for (int i = 0; i < filings; ++i)
            expected << QStringLiteral("%1—病人%2").arg(1 + i).arg(i);
        QCOMPARE(examNames(store), expected);
        QCOMPARE(treeInvariantViolation(store), QString());
        // The room goes on filing on the new primary, straight in.
        const FilingOutcome next = sender.file(RecordFiler::examinationOf(form(QStringLiteral("之后"), 28)));
        QVERIFY(next.ok && !next.queued);
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
