#include "DepartmentSchema.h"
#include "DepartmentStore.h"
#include "RecordFiler.h"
#include "TestPostgres.h"
#include "TreeInvariants.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

ExamForm form(const QString &name, const QDate &date)
{
    ExamForm f;
    f.name = name;
    f.sexText = QStringLiteral("男");
    f.ageUnitCaption = QStringLiteral("岁");
    f.addressCaption = QStringLiteral("住院号");
    f.address = QStringLiteral("A1001");
    f.findings = QStringLiteral("胆囊内见强回声。");
    f.conclusion = QStringLiteral("胆囊结石");
    f.date = QDateTime(date, QTime(8, 30));
    f.picture = QImage(80, 60, QImage::Format_RGB32);
    f.picture.fill(Qt::gray);
    return f;
}

QStringList tree(const ExamStore &s)
{
    QStringList out;
    for (const TreeRow &r : s.treeRows())
        out << QStringLiteral("%1:%2:%3:%4").arg(r.itemIndex).arg(r.parentIndex).arg(r.imageIndex).arg(r.itemName);
    return out;
}

// A node is made only when the last one of its level differs: two
// neighbouring year nodes, or month nodes of one year, with one name are
// a node made twice.
QString doubleNode(const QList<TreeRow> &rows)
{
    QHash<int, QString> lastChildName; // parent index -> name of its last folder child
    for (const TreeRow &r : rows) {
        if (r.imageIndex < NodeIcon::FolderCollapsed)
            continue;
        if (lastChildName.value(r.parentIndex) == r.itemName)
            return QStringLiteral("%1 twice at %2").arg(r.itemName).arg(r.itemIndex);
        lastChildName[r.parentIndex] = r.itemName;
    }
    return {};
}

} // namespace

class TestDepartmentStore : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;

    std::unique_ptr<DepartmentStore> openStore(const QString &database)
    {
        auto s = std::make_unique<DepartmentStore>();
        if (!s->open(m_pg.address(database)))
            qWarning("open: %s %s", qPrintable(DepartmentStore::openErrorText(s->openError())), qPrintable(s->serverMessage()));
        return s;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
    }

    // Each row: how the connection goes wrong, and what the login says.
    void openFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("error");
        QTest::newRow("no server at the port") << "" << "qcws_admin" << 1 << "postgres" << int(DepartmentStore::OpenError::Unreachable);
        QTest::newRow("wrong password") << "CREATE ROLE wrongpw LOGIN PASSWORD 'right'" << "wrongpw" << 0 << "postgres"
                                        << int(DepartmentStore::OpenError::WrongPassword);
        QTest::newRow("no such database") << "" << "qcws_admin" << 0 << "nosuch" << int(DepartmentStore::OpenError::NoDatabase);
        QTest::newRow("role without rights on a current database")
            << "CREATE ROLE idle LOGIN PASSWORD 'idle'" << "idle" << 0 << "current" << int(DepartmentStore::OpenError::NoRights);
        QTest::newRow("older layout, role may not upgrade")
            << "CREATE ROLE room LOGIN PASSWORD 'room'" << "room" << 0 << "empty" << int(DepartmentStore::OpenError::OlderSchema);
        QTest::newRow("layout of a newer program") << "" << "qcws_admin" << 0 << "newer" << int(DepartmentStore::OpenError::NewerSchema);
    }
    void openFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, user);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(int, error);
        if (!setup.isEmpty())
            QVERIFY(m_pg.admin(setup));
        // The password file holds a wrong one for wrongpw, the right ones for the others.
        m_pg.setPassword(QStringLiteral("wrongpw"), QStringLiteral("wrong"));
        m_pg.setPassword(QStringLiteral("idle"), QStringLiteral("idle"));
        m_pg.setPassword(QStringLiteral("room"), QStringLiteral("room"));
        if (database == QStringLiteral("current")) {
            QVERIFY(m_pg.admin(QStringLiteral("CREATE DATABASE current")));
            QVERIFY(openStore(QStringLiteral("current"))->isOpen());
        } else if (database == QStringLiteral("empty")) {
            QVERIFY(m_pg.admin(QStringLiteral("CREATE DATABASE empty")));
            QVERIFY(m_pg.admin(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"), QStringLiteral("empty")));
        } else if (database == QStringLiteral("newer")) {
            QVERIFY(m_pg.admin(QStringLiteral("CREATE DATABASE newer")));
            QVERIFY(openStore(QStringLiteral("newer"))->isOpen());
            QVERIFY(m_pg.admin(QStringLiteral("INSERT INTO qcws_migrations (version, file) VALUES (99, '0099_future.sql')"),
                               QStringLiteral("newer")));
        }
        Postgres::Address a = m_pg.address(database, user);
        if (port)
            a.port = port;
        DepartmentStore s;
        QVERIFY(!s.open(a));
        QCOMPARE(int(s.openError()), error);
        QVERIFY(!s.isOpen());
        const QString text = DepartmentStore::openErrorText(s.openError(), s.pendingMigration());
        QVERIFY(!text.isEmpty());
        if (s.openError() == DepartmentStore::OpenError::OlderSchema)
            QVERIFY2(text.contains(QStringLiteral("0001_examinations.sql")), qPrintable(text));
    }

    // The administrator's psql run of the migrations and grants gives a room
    // everything daily work needs, and nothing more.
    void roomRoleWorksAfterTheAdministratorsSetUp()
    {
        QVERIFY(m_pg.admin(QStringLiteral("CREATE ROLE daily LOGIN PASSWORD 'daily'")));
        QVERIFY(m_pg.admin(QStringLiteral("CREATE DATABASE dept")));
        QString layout;
        for (const DepartmentSchema::Migration &m : DepartmentSchema::migrations())
            layout += m.sql + QStringLiteral(";\n");
        QVERIFY(m_pg.admin(layout
                               + QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO daily;"
                                                "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO daily;"
                                                "REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
                           QStringLiteral("dept")));
        m_pg.setPassword(QStringLiteral("daily"), QStringLiteral("daily"));
        DepartmentStore s;
        QVERIFY2(s.open(m_pg.address(QStringLiteral("dept"), QStringLiteral("daily"))), qPrintable(s.serverMessage()));
        QVERIFY(RecordFiler::file(s, form(QStringLiteral("张三"), QDate(2026, 12, 1))).ok);
        QCOMPARE(s.recordCount(), 3);
        // No DDL for the room.
        Postgres::Connection c;
        QVERIFY(c.open(m_pg.address(QStringLiteral("dept"), QStringLiteral("daily"))));
        QVERIFY(!c.run(QStringLiteral("CREATE TABLE x (a int)")));
        QCOMPARE(c.lastFailure(), Postgres::Failure::NoRights);
    }

    // Several rooms file at once: nothing lost, no node made twice, every
    // room's tree the server's.
    void roomsFileAtOnce_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<int>("filings");
        QTest::newRow("two rooms") << 2 << 30;
        QTest::newRow("ten rooms") << 10 << 12;
    }
    void roomsFileAtOnce()
    {
        QFETCH(int, rooms);
        QFETCH(int, filings);
        const QString db = m_pg.freshDatabase();
        auto watcher = openStore(db); // also brings the layout up to date
        QVERIFY(watcher->isOpen());
        QList<QProcess *> children;
        for (int i = 0; i < rooms; ++i) {
            auto *p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(DEPARTMENT_ROOM),
                     {m_pg.socketDir(), QString::number(m_pg.port()), db, QStringLiteral("qcws_admin"), QString::number(filings),
                      QStringLiteral("%1室").arg(i + 1)});
            children << p;
        }
        for (QProcess *p : children) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitCode(), 0);
            delete p;
        }
        // The open room hears of the others' filings and follows them.
        QTRY_VERIFY_WITH_TIMEOUT(watcher->recordCount() >= rooms * filings, 10000);
        const QList<TreeRow> rows = watcher->treeRows();
        QCOMPARE(watcher->count({{ExamField::ImageIndex, FieldTerm::Op::Lt, NodeIcon::FolderCollapsed}}), rooms * filings);
        for (int i = 0; i < rooms; ++i)
            QCOMPARE(watcher->count({{ExamField::Conclusion, FieldTerm::Op::Eq, QStringLiteral("%1室").arg(i + 1)}}), filings);
        QCOMPARE(doubleNode(rows), QString());
        QCOMPARE(treeInvariantViolation(*watcher), QString());
        // Item numbers are given once each.
        QCOMPARE(watcher->maxValue(ExamField::ItemNumber), rows.size());
        auto late = openStore(db);
        QCOMPARE(tree(*late), tree(*watcher));
    }

    // A room killed while it files leaves whole filings only.
    void killedRoomLeavesWholeFilings()
    {
        const QString db = m_pg.freshDatabase();
        auto watcher = openStore(db);
        QProcess room;
        room.start(QStringLiteral(DEPARTMENT_ROOM),
                   {m_pg.socketDir(), QString::number(m_pg.port()), db, QStringLiteral("qcws_admin"), QStringLiteral("100000"),
                    QStringLiteral("被终止")});
        QVERIFY(room.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT((watcher->refresh(), watcher->recordCount() > 20), 30000);
        ::kill(pid_t(room.processId()), SIGKILL);
        QVERIFY(room.waitForFinished());
        const QList<TreeRow> rows = watcher->treeRows();
        QCOMPARE(treeInvariantViolation(*watcher), QString());
        // Every month node holds at least one examination; every
        // examination has its picture.
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].imageIndex >= NodeIcon::FolderCollapsed && rows[i].parentIndex >= 0)
                QVERIFY2(i + 1 < rows.size() && rows[i + 1].parentIndex == i, qPrintable(rows[i].itemName));
        }
        const int exams = watcher->count({{ExamField::ImageIndex, FieldTerm::Op::Lt, NodeIcon::FolderCollapsed}});
        QVERIFY(exams > 0);
        const QList<ExamRecord> all = watcher->records(1, watcher->recordCount(), {ExamField::ImageIndex, ExamField::Picture});
        for (const ExamRecord &r : all) {
            if (r.isExamination())
                QVERIFY(r.picture.startsWith("\xFF\xD8"));
        }
        // The department works on: the next filing goes in.
        QVERIFY(RecordFiler::file(*watcher, form(QStringLiteral("后来者"), QDate(2026, 12, 30))).ok);
    }

    // Another room's filing, edit and delete reach an open room within a second.
    void otherRoomsChangesArrive()
    {
        const QString db = m_pg.freshDatabase();
        auto room1 = openStore(db);
        auto room3 = openStore(db);
        QSignalSpy heard(room1.get(), &DepartmentStore::changedElsewhere);
        QVERIFY(RecordFiler::file(*room3, form(QStringLiteral("王五"), QDate(2026, 12, 2))).ok);
        QTRY_VERIFY_WITH_TIMEOUT(heard.count() >= 1, 1000);
        QCOMPARE(tree(*room1), tree(*room3));
        heard.clear();
        QVERIFY(room3->setField(3, ExamField::Conclusion, QStringLiteral("胆囊息肉")));
        QTRY_VERIFY_WITH_TIMEOUT(heard.count() >= 1, 1000);
        QCOMPARE(room1->field(3, ExamField::Conclusion).toString(), QStringLiteral("胆囊息肉"));
        heard.clear();
        QCOMPARE(room3->deleteSubtree(2), 2);
        QTRY_VERIFY_WITH_TIMEOUT(heard.count() >= 1, 1000);
        QCOMPARE(room1->recordCount(), 2);
        QCOMPARE(tree(*room1), tree(*room3));
    }

    // A notification that comes in with the answer to this room's own
    // statement (the socket then has nothing more to say) is heard all the same.
    void notificationReadWithAnAnswerIsHeard()
    {
        const QString db = m_pg.freshDatabase();
        auto room1 = openStore(db);
        auto room3 = openStore(db);
        QSignalSpy heard(room1.get(), &DepartmentStore::changedElsewhere);
        QVERIFY(RecordFiler::file(*room3, form(QStringLiteral("赵六"), QDate(2026, 12, 5))).ok);
        // No event loop: the word reaches room 1's socket and is read there
        // by room 1's next statement.
        QThread::msleep(300);
        QCOMPARE(room1->count(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(heard.count() >= 1, 1000);
        QCOMPARE(room1->recordCount(), 3);
    }

    // A record a room chose before another room's delete moved it is still
    // the record that room edits or deletes.
    void positionsChosenBeforeAnotherRoomsDelete()
    {
        const QString db = m_pg.freshDatabase();
        auto room1 = openStore(db);
        auto room2 = openStore(db);
        QVERIFY(RecordFiler::file(*room1, form(QStringLiteral("甲"), QDate(2026, 11, 2))).ok);
        QVERIFY(RecordFiler::file(*room1, form(QStringLiteral("乙"), QDate(2026, 12, 3))).ok);
        QVERIFY(room2->refresh());
        QCOMPARE(tree(*room2), tree(*room1));
        // Room 2 looks at 乙 (item 4) while room 1 deletes November.
        QCOMPARE(room1->deleteSubtree(1), 2);
        QVERIFY(room2->setField(5, ExamField::Conclusion, QStringLiteral("改过")));
        QVERIFY(room1->refresh());
        QCOMPARE(room1->field(3, ExamField::Conclusion).toString(), QStringLiteral("改过"));
        QCOMPARE(room1->field(3, ExamField::Name).toString(), QStringLiteral("乙"));
    }

    // The server stops while a room is logged in: a clear message, nothing
    // lost of what was filed before, and work goes on once it is back.
    void serverStopsWhileLoggedIn()
    {
        const QString db = m_pg.freshDatabase();
        auto room = openStore(db);
        QVERIFY(RecordFiler::file(*room, form(QStringLiteral("早到"), QDate(2026, 12, 4))).ok);
        QString error;
        QVERIFY(m_pg.restart(false, &error));
        const FilingOutcome o = RecordFiler::file(*room, form(QStringLiteral("断线"), QDate(2026, 12, 4)));
        QVERIFY(!o.ok);
        QCOMPARE(o.error, QStringLiteral("与科室数据库服务器的连接已断开"));
        QVERIFY2(m_pg.restart(true, &error), qPrintable(error));
        QVERIFY(RecordFiler::file(*room, form(QStringLiteral("恢复"), QDate(2026, 12, 4))).ok);
        auto other = openStore(db);
        const QList<ExamRecord> all = other->records(1, other->recordCount(), {ExamField::Name});
        QStringList names;
        for (const ExamRecord &r : all)
            names << r.name;
        QCOMPARE(names, QStringList({QString(), QString(), QStringLiteral("早到"), QStringLiteral("恢复")}));
    }

    // The test server's database is UTF-8 with a UTF-8 locale, where the
    // trigram index splits Chinese text into its characters.
    void databaseSplitsChineseIntoTrigrams()
    {
        const QString db = m_pg.freshDatabase();
        auto room = openStore(db);
        Postgres::Connection c;
        QVERIFY(c.open(m_pg.address(db)));
        const Postgres::Result r = c.exec(QStringLiteral("SELECT array_length(show_trgm('胆囊结石'), 1)"));
        QVERIFY(r.ok());
        QCOMPARE(r.integer(0, 0), 5);
    }
};

QTEST_GUILESS_MAIN(TestDepartmentStore)
#include "tst_departmentstore.moc"
