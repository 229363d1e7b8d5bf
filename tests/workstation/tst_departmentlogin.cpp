#include "FileBytes.h"
#include "LoginController.h"
#include "PgPassFile.h"
#include "RecordFiler.h"
#include "ScriptedUserPrompt.h"
#include "TestPostgres.h"
#include "Workstation.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The login page's way to the department's database: the form's choice
// remembered, the password kept where libpq looks and nowhere else, what
// 测试连接 says, and the login onto the server's store.
class TestDepartmentLogin : public QObject
{
    Q_OBJECT

    TestPostgres m_pg;
    QTemporaryDir m_dir;
    int m_n = 0;

    struct Room
    {
        std::unique_ptr<Workstation> ws;
        ScriptedUserPrompt prompt;
        std::unique_ptr<LoginController> login;
    };
    // A workstation of its own, started with the settings file given.
    std::unique_ptr<Room> room(const QByteArray &settings = {})
    {
        auto r = std::make_unique<Room>();
        const QString base = m_dir.filePath(QStringLiteral("room%1").arg(++m_n));
        QDir().mkpath(base + QStringLiteral("/prog"));
        const WorkstationPaths paths =
            WorkstationPaths::resolve(base + QStringLiteral("/prog/qcws"), base + QStringLiteral("/data"), base + QStringLiteral("/Desktop"));
        if (!settings.isEmpty()) {
            QDir().mkpath(QFileInfo(paths.settingsFile).absolutePath());
            QFile f(paths.settingsFile);
            if (f.open(QIODevice::WriteOnly))
                f.write(settings);
        }
        r->ws = std::make_unique<Workstation>(paths);
        r->ws->prepare();
        r->login = std::make_unique<LoginController>(*r->ws, r->prompt);
        return r;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_pg.start(&error), qPrintable(error));
        QVERIFY(m_pg.admin(QStringLiteral("CREATE ROLE room LOGIN PASSWORD 'room-pw'")));
        QVERIFY(m_pg.admin(QStringLiteral("CREATE DATABASE dept")));
        // The layout made, the room given daily rights only.
        Postgres::Address owner = m_pg.address(QStringLiteral("dept"));
        DepartmentStore made;
        QVERIFY(made.open(owner));
        QVERIFY(m_pg.admin(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO room;"
                                          "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO room"),
                           QStringLiteral("dept")));
    }

    // Each row: what the form holds, and the start of what 测试连接 says.
    void testConnectionSaysWhatIsWrong_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("noServer");
        QTest::addColumn<QString>("says");
        QTest::newRow("works") << "room" << "room-pw" << "dept" << false << "连接成功，科室数据库可以使用。";
        QTest::newRow("wrong password") << "room" << "wrong" << "dept" << false << "用户名或密码不正确";
        QTest::newRow("no server there") << "room" << "room-pw" << "dept" << true << "无法连接科室数据库服务器";
        QTest::newRow("no such database") << "room" << "room-pw" << "nosuch" << false << "服务器上没有这个数据库";
        QTest::newRow("empty database, room may not make it") << "room" << "room-pw" << "postgres" << false
                                                              << "科室数据库需要升级，该用户没有升级的权限。请管理员用 psql 执行迁移文件 0001_examinations.sql";
    }
    void testConnectionSaysWhatIsWrong()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(bool, noServer);
        QFETCH(QString, says);
        auto r = room();
        Postgres::Address a = m_pg.address(database, user);
        if (noServer)
            a.port = 1;
        const QString text = r->login->testDepartment(a, password);
        QVERIFY2(text.startsWith(says), qPrintable(text));
        // Testing changes nothing: no table made where there was none.
        Postgres::Connection c;
        QVERIFY(c.open(m_pg.address(QStringLiteral("postgres"))));
        QCOMPARE(c.exec(QStringLiteral("SELECT to_regclass('qcws_exams') IS NULL")).integer(0, 0), 1);
    }

    // The choice is remembered in the settings, the password only in the
    // password file (mode 0600); the next start logs in onto the server.
    void choiceRememberedPasswordKeptApart()
    {
        Postgres::Address a = m_pg.address(QStringLiteral("dept"), QStringLiteral("room"));
        a.sslRootCert = m_dir.filePath(QStringLiteral("hospital-ca.pem"));
        QString settingsFile;
        {
            auto r = room();
            settingsFile = r->ws->paths().settingsFile;
            const QString shown = r->login->chooseDepartment(a, QStringLiteral("room-pw"));
            QCOMPARE(shown, QStringLiteral("科室数据库：room@%1:%2/dept").arg(m_pg.socketDir()).arg(m_pg.port()));
            QCOMPARE(r->login->databaseEditText(), shown);
        }
        const QByteArray settings = readAll(settingsFile);
        QVERIFY(!settings.contains("room-pw"));
        QVERIFY(settings.contains("sjklx="));
        QCOMPARE(PgPassFile::passwordFor(a), QStringLiteral("room-pw"));
        QCOMPARE(QFile(PgPassFile::path()).permissions() & 0x0077, QFileDevice::Permissions());

        // The next start: the same choice, opened by 登录 with no password typed.
        auto r = room(settings);
        const QString shown = r->login->databaseEditText();
        QVERIFY2(shown.startsWith(QStringLiteral("科室数据库：room@")), qPrintable(shown));
        QCOMPARE(r->login->departmentAddress().sslMode, QStringLiteral("disable"));
        QCOMPARE(r->login->departmentAddress().sslRootCert, a.sslRootCert);
        bool built = false;
        r->login->setHooks({{}, {}, [&] { built = true; }});
        QCOMPARE(r->login->login(LoginController::NoPasswordText, shown), LoginController::Result::LoggedIn);
        QVERIFY(built);
        QVERIFY(r->ws->usesDepartmentDatabase());
        QVERIFY(r->ws->examDatabase().isOpen());
        QVERIFY(!r->ws->localExamDatabase().isOpen());
        ExamForm form;
        form.name = QStringLiteral("科室病人");
        form.sexText = QStringLiteral("女");
        form.date = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
        QVERIFY(RecordFiler::file(r->ws->examDatabase(), form).ok);
        QCOMPARE(r->ws->departmentDatabase().recordCount(), 3);

        // 浏览 to a local pair: the department's database is no longer the choice.
        const QString local = m_dir.filePath(QStringLiteral("local.edb"));
        QVERIFY(!r->login->createDatabase(local, false).isEmpty());
        QVERIFY(!r->ws->examDatabase().isOpen());
        QCOMPARE(r->login->databaseEditText(), local);
        QCOMPARE(r->login->login(LoginController::NoPasswordText, local), LoginController::Result::LoggedIn);
        QVERIFY(!r->ws->usesDepartmentDatabase());
        QCOMPARE(r->ws->examDatabase().recordCount(), 0);
    }

    // A login that fails says why in the server's terms, and leaves the
    // workstation logged out.
    void failedLoginSaysWhy()
    {
        auto r = room();
        Postgres::Address a = m_pg.address(QStringLiteral("dept"), QStringLiteral("nobody_here"));
        const QString shown = r->login->chooseDepartment(a, QStringLiteral("x"));
        QCOMPARE(r->login->login(LoginController::NoPasswordText, shown), LoginController::Result::Failed);
        QVERIFY(r->prompt.last().startsWith(QStringLiteral("提示|用户名或密码不正确")));
        QVERIFY(!r->ws->loggedIn());
        QVERIFY(!r->ws->examDatabase().isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDepartmentLogin)
#include "tst_departmentlogin.moc"
