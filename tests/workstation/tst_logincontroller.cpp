// The login page's decisions without a window: 新建 over an existing
// database, database paths with blanks, and a password kept in the old
// substituted form.

#include "FileBytes.h"
#include "LoginController.h"
#include "PasswordCodec.h"
#include "RecordStore.h"
#include "ScriptedUserPrompt.h"
#include "TextCodec.h"
#include "Workstation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A workstation in a fresh program folder, its profile written beforehand.
struct Login
{
    QTemporaryDir dir;
    WorkstationPaths paths;
    std::unique_ptr<Workstation> ws;
    ScriptedUserPrompt prompt;
    std::unique_ptr<LoginController> login;

    explicit Login(const QString &profile = {})
    {
        QDir().mkpath(dir.filePath(QStringLiteral("prog")));
        paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")), dir.filePath(QStringLiteral("data")),
                                          dir.filePath(QStringLiteral("Desktop")));
        if (!profile.isEmpty()) {
            QDir().mkpath(QFileInfo(paths.settingsFile).absolutePath());
            QFile f(paths.settingsFile);
            f.open(QIODevice::WriteOnly);
            f.write(TextCodec::encode(profile));
        }
        ws = std::make_unique<Workstation>(paths);
        ws->prepare();
        login = std::make_unique<LoginController>(*ws, prompt);
    }
    ~Login()
    {
        login.reset();
        ws->shutDown();
    }
    QString storedPassword() const { return Profile(paths.settingsFile).read(QStringLiteral("jcys"), QStringLiteral("dlmm")); }
};

// A database at path holding that many (blank) records.
void makeDatabase(const QString &path, int records)
{
    QVERIFY(RecordStore::create(path));
    RecordStore db;
    QVERIFY(db.open(path));
    for (int i = 0; i < records; ++i)
        QVERIFY(db.appendBlank() > 0);
}

} // namespace

class TestLoginController : public QObject
{
    Q_OBJECT
private slots:
    void newDatabaseOverAnExistingOne_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<bool>("replace");
        QTest::newRow("suffix added, 否") << "victim.edb" << "victim" << false << false;
        QTest::newRow("suffix added, 是") << "victim.edb" << "victim" << false << true;
        QTest::newRow("lower-cased, 否") << "exams.edb" << "Exams.edb" << true << false;
        QTest::newRow("lower-cased, 是") << "exams.edb" << "Exams" << true << true;
        QTest::newRow("typed as it is, 否") << "a.edb" << "a.edb" << false << false;
    }
    void newDatabaseOverAnExistingOne()
    {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(bool, lowerCase);
        QFETCH(bool, replace);
        Login t;
        const QDir folder(t.dir.filePath(QStringLiteral("my dbs")));
        QVERIFY(QDir().mkpath(folder.path()));
        const QString path = folder.filePath(existing);
        makeDatabase(path, 4);
        const QByteArray main = readAll(path);
        const QByteArray companion = readAll(RecordStore::companionPath(path));
        QVERIFY(!main.isEmpty() && !companion.isEmpty());

        t.prompt.answers.enqueue(replace);
        const QString made = t.login->createDatabase(folder.filePath(typed), lowerCase);
        QCOMPARE(t.prompt.shown, QStringList{QStringLiteral("询问|数据库 ") + QDir::toNativeSeparators(path)
                                             + QStringLiteral(" 已存在，是否替换？")});
        QCOMPARE(t.prompt.noPreselected, QList<bool>{true});
        RecordStore db;
        QVERIFY(db.open(path));
        if (replace) {
            QCOMPARE(made, path);
            QCOMPARE(db.recordCount(), 0);
            QCOMPARE(t.ws->settings().databasePath, path);
        } else {
            db.close();
            QCOMPARE(made, QString());
            QCOMPARE(readAll(path), main);
            QCOMPARE(readAll(RecordStore::companionPath(path)), companion);
            QCOMPARE(t.ws->settings().databasePath, QString());
        }
        // Nothing of the work is left beside the pair.
        QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
                 (QStringList{existing, RecordStore::companionPath(existing)}));
    }

    void newDatabaseUnderAFreeNameAsksNothing()
    {
        Login t;
        QVERIFY(RecordStore::create(t.dir.filePath(QStringLiteral("other.edb"))));
        QCOMPARE(t.login->createDatabase(t.dir.filePath(QStringLiteral("new")), true), t.dir.filePath(QStringLiteral("new.edb")));
        QVERIFY(t.prompt.shown.isEmpty());
    }

    void databasePathKeepsInnerBlanks_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("around");
        QTest::newRow("blank in the folder") << "my dbs" << "";
        QTest::newRow("full-width blank, blanks around") << "超声\u3000库" << " \u3000";
    }
    void databasePathKeepsInnerBlanks()
    {
        QFETCH(QString, folder);
        QFETCH(QString, around);
        Login t;
        const QString path = QDir(t.dir.filePath(folder)).filePath(QStringLiteral("a.edb"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        makeDatabase(path, 0);
        QCOMPARE(t.login->login(LoginController::NoPasswordText, around + path + around), LoginController::Result::LoggedIn);
        QCOMPARE(t.ws->examDatabase().path(), path);
    }

    void passwordCodecDecodes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::newRow("digits") << "＃１＃２＃３＃４" << "1234";
        QTest::newRow("letters and digits") << "＄０＄１＄２＃１＃２＃３" << "abc123";
        QTest::newRow("last pair") << "＆５％８" << "zs";
        QTest::newRow("other characters stay") << "晴＃０-＆５!" << "晴0-z!";
        QTest::newRow("empty stays empty") << "" << "";
    }
    void passwordCodecDecodes()
    {
        QFETCH(QString, stored);
        QTEST(PasswordCodec::decode(stored), "plain");
    }

    void legacyPasswordLogsInAndBecomesAHash_data()
    {
        QTest::addColumn<bool>("byUnlock");
        QTest::newRow("login") << false;
        QTest::newRow("unlock") << true;
    }
    void legacyPasswordLogsInAndBecomesAHash()
    {
        QFETCH(bool, byUnlock);
        // "abc123" encoded by hand from the table.
        const QString legacy = QStringLiteral("＄０＄１＄２＃１＃２＃３");
        Login t(QStringLiteral("[jcys]\r\ndlmm=") + legacy + QStringLiteral("\r\n"));
        const QString db = t.dir.filePath(QStringLiteral("exams.edb"));
        makeDatabase(db, 0);
        QVERIFY(t.login->hasPassword());
        if (byUnlock) {
            // A workstation logged in and locked again before the old form was met.
            t.ws->setLoggedIn(true);
            QVERIFY(!t.login->unlockByEnter(QStringLiteral("abc124")));
            QCOMPARE(t.storedPassword(), legacy);
            QVERIFY(t.login->unlockByEnter(QStringLiteral("ａｂｃ １２３")));
        } else {
            QCOMPARE(t.login->login(QStringLiteral("abc124"), db), LoginController::Result::WrongPassword);
            QCOMPARE(t.storedPassword(), legacy);
            QCOMPARE(t.login->login(QStringLiteral("ａｂｃ １２３"), db), LoginController::Result::LoggedIn);
        }
        const QString stored = t.storedPassword();
        QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored));
        QCOMPARE(t.ws->settings().storedPassword, stored);
        QVERIFY(t.login->checkPassword(QStringLiteral("abc123")));
        QVERIFY(!t.login->checkPassword(QStringLiteral("abc124")));
    }
};

QTEST_GUILESS_MAIN(TestLoginController)
#include "tst_logincontroller.moc"
