/*
 * Drives LoginController::login against real database pairs spoiled on disk in the ways each row
 * names, and checks the exact message shown, that the login fails and that neither file has
 * changed. Before each test, init() builds a fresh Workstation and controller under one shared
 * QTemporaryDir. After each test, cleanup() destroys the controller before the workstation it
 * refers to. Tests create FailingVfs objects and set flags on them that they expect to make
 * storage behave as full or read-only. Other tests cover read-only storage, when the background
 * full check starts, and damage found by that check after login.
 */
#include "FailingVfs.h"
#include "FileBytes.h"
#include "LoginController.h"
#include "RecordFiler.h"
#include "ScriptedUserPrompt.h"
#include "Workstation.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The write truncates, so a shorter replacement leaves no tail of the old bytes behind it; the
// caller sees any failed open only as a failed test.
void writeChecked(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The generator is seeded with i, so the same i always gives the same picture. The day is 1 + i %
// 28; for example, i = 30 gives day 3.
ExamForm form(int i)
{
    ExamForm f;
    f.name = QStringLiteral("病人%1").arg(i);
    f.sexText = QStringLiteral("男");
    f.date = QDateTime(QDate(2024, 3, 1 + i % 28), QTime(9, 0));
    f.picture = QImage(96, 64, QImage::Format_RGB32);
    QRandomGenerator rng(i);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x)
            f.picture.setPixel(x, y, rng.generate());
    }
    return f;
}

} // namespace

// What the login says about the database it opens, and about damage found
// after it.
class TestLoginDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The controller holds a reference to this workstation, so cleanup() and the restart in
    // fullCheckRunsWhenDue reset m_login before m_ws.
    std::unique_ptr<Workstation> m_ws;
    ScriptedUserPrompt m_prompt;
    std::unique_ptr<LoginController> m_login;

    // Creates a pair named name in the shared folder, files that many generated examinations into
    // it and returns the main file's path; the companion's path comes from
    // RecordStore::companionPath.
    QString filled(const QString &name, int examinations)
    {
        const QString p = m_dir.filePath(name);
        RecordStore::create(p);
        RecordStore s;
        s.open(p);
        for (int i = 0; i < examinations; ++i)
            RecordFiler::file(s, form(i));
        return p;
    }

private slots:
    // Runs before every test slot and is also called by fullCheckRunsWhenDue. Each new Workstation
    // uses the same root, and so the same profile.
    void init()
    {
        const QString root = m_dir.filePath(QStringLiteral("ws"));
        QDir().mkpath(root + QStringLiteral("/prog"));
        m_ws = std::make_unique<Workstation>(WorkstationPaths::resolve(root + QStringLiteral("/prog/qcws"), root + QStringLiteral("/data"),
                                                                       root + QStringLiteral("/Desktop")));
        QVERIFY(m_ws->prepare());
        // The prompt is a member that outlives each test, so its record of shown messages is
        // emptied for the next one.
        m_prompt.shown.clear();
        m_login = std::make_unique<LoginController>(*m_ws, m_prompt);
    }
    void cleanup()
    {
        m_login.reset();
        m_ws.reset();
    }

    // Each row pairs a spoil keyword, which refusalsSayWhy acts on, with the message expected in
    // full. The test replaces %1 and %2 with native paths before comparing.
    void refusalsSayWhy_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("message");
        QTest::newRow("companion of another database") << "other" << LoginController::MismatchMessage;
        QTest::newRow("disk full") << "full" << LoginController::DiskFullMessage;
        // %1 the database, %2 its companion, as shown.
        const QString damaged = QStringLiteral("数据库不正确！\r\n文件“%1”或其附属文件（.edt）不是本软件的数据库，或已不完整、损坏。"
                                               "文件未被改动；请从备份中恢复该数据库的两个文件（.edb 和 .edt），或点击浏览按钮指定其他数据库。");
        QTest::newRow("not a database") << "text" << damaged;
        QTest::newRow("companion truncated") << "truncated" << damaged;
        QTest::newRow("write version byte flipped") << "flipped" << damaged;
        QTest::newRow("companion missing") << "nocompanion"
                                           << "数据库不正确！\r\n数据库的附属文件“%2”不存在。数据库由 .edb 和 .edt 两个文件组成，"
                                              "请从备份中把附属文件复制回原位置后再登录。";
        QTest::newRow("database missing") << "missing"
                                          << "数据库不正确！\r\n请点击新建按钮新建一个数据库，或点击浏览按钮指定本软件以前创建的数据库。";
        QTest::newRow("name too long") << "long"
                                       << "数据库不正确！\r\n数据库“%1”的文件名或路径太长（文件名不能超过243字节，完整路径不能超过511字节）。"
                                          "请把数据库的两个文件（.edb 和 .edt）移到较短的路径下，或改用较短的文件名。";
    }
    void refusalsSayWhy()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, message);
        // Every row starts from a healthy database with 3 examinations plus a second one with 4.
        // The spoils below borrow the second one's companion as foreign content.
        QString p = filled(spoil + QStringLiteral(".edb"), 3);
        const QString other = filled(spoil + QStringLiteral("-other.edb"), 4);
        const QString edt = RecordStore::companionPath(p);
        if (spoil == QStringLiteral("other"))
            writeChecked(edt, readAll(RecordStore::companionPath(other)));
        if (spoil == QStringLiteral("text"))
            writeChecked(p, "不是数据库");
        if (spoil == QStringLiteral("truncated")) {
            const QByteArray whole = readAll(edt);
            // Cuts 2 * 4096 = 8192 bytes off the end of the companion.
            writeChecked(edt, whole.left(whole.size() - 2 * 4096));
        }
        if (spoil == QStringLiteral("flipped")) {
            QByteArray bytes = readAll(p);
            // Overwrites only the byte at offset 18 of the main file with 0x82.
            bytes[18] = char(0x82);
            writeChecked(p, bytes);
        }
        if (spoil == QStringLiteral("nocompanion"))
            QVERIFY(QFile::remove(edt));
        if (spoil == QStringLiteral("missing")) {
            QVERIFY(QFile::remove(p));
            QVERIFY(QFile::remove(edt));
        }
        if (spoil == QStringLiteral("long")) {
            // 81 characters of U+957F take 3 bytes each in UTF-8, so 243 bytes, and ".edb" brings
            // the name to 247. That is over the 243-byte limit the message cites. The file holds
            // the other database's companion bytes, and no companion is written beside it.
            p = m_dir.filePath(QString(81, QChar(0x957f)) + QStringLiteral(".edb"));  // 247 bytes in UTF-8
            writeChecked(p, readAll(RecordStore::companionPath(other)));
        }
        message.replace(QStringLiteral("%1"), QDir::toNativeSeparators(p));
        message.replace(QStringLiteral("%2"), QDir::toNativeSeparators(RecordStore::companionPath(p)));
        // Taken after the spoiling and before login, so the final comparisons show that the login
        // itself wrote nothing.
        const QByteArray before = readAll(p), edtBefore = readAll(RecordStore::companionPath(p));
        // Created after the spoiling, so only the login meets it; full is set just for the
        // disk-full row.
        FailingVfs vfs;
        vfs.full = spoil == QStringLiteral("full");
        QCOMPARE(m_login->login(LoginController::NoPasswordText, p), LoginController::Result::Failed);
        QCOMPARE(m_prompt.last(), QStringLiteral("提示|") + message);
        QVERIFY(!m_ws->loggedIn());
        QCOMPARE(readAll(p), before);
        QCOMPARE(readAll(RecordStore::companionPath(p)), edtBefore);
    }

    // Read-only storage still logs in but shows the read-only notice. QTRY_COMPARE keeps
    // processing events until the list matches, so a notice that arrives after the failed filing
    // is still caught. The comparison also checks that it appears exactly once.
    void readOnlyStorageIsToldAtLogin()
    {
        const QString p = filled(QStringLiteral("ro.edb"), 3);
        FailingVfs vfs;
        vfs.readOnly = true;
        QCOMPARE(m_login->login(LoginController::NoPasswordText, p), LoginController::Result::LoggedIn);
        QCOMPARE(m_prompt.last(), QStringLiteral("提示|") + LoginController::ReadOnlyMessage);
        // A filing attempt is refused with the same words, once.
        m_prompt.shown.clear();
        QVERIFY(!RecordFiler::file(m_ws->examDatabase(), form(9)).ok);
        QTRY_COMPARE(m_prompt.shown, QStringList{QStringLiteral("提示|") + LoginController::ReadOnlyMessage});
        // Closed while the storage it was opened on still exists.
        m_ws->integrityWatch().stop();
        m_ws->examDatabase().close();
    }

    // Only the companion read-only: the filing is refused before it touches
    // either file, so the main file's header (its change counter) stays.
    void readOnlyCompanionKeepsTheMainFile()
    {
        const QString p = filled(QStringLiteral("edtro.edb"), 3);
        FailingVfs vfs;
        vfs.readOnly = true;
        vfs.readOnlySuffix = ".edt";
        QCOMPARE(m_login->login(LoginController::NoPasswordText, p), LoginController::Result::LoggedIn);
        QCOMPARE(m_prompt.last(), QStringLiteral("提示|") + LoginController::ReadOnlyMessage);
        // The main file's bytes are compared after the refused filing and again after close, so
        // neither step rewrites its header.
        const QByteArray before = readAll(p);
        const int records = m_ws->examDatabase().recordCount();
        QVERIFY(!RecordFiler::file(m_ws->examDatabase(), form(9)).ok);
        QCOMPARE(readAll(p), before);
        QCOMPARE(m_ws->examDatabase().recordCount(), records);
        m_ws->integrityWatch().stop();
        m_ws->examDatabase().close();
        QCOMPARE(readAll(p), before);
    }

    // The full check runs at the first login, and then again only once a
    // day or after the database was left open by a program that ended
    // without closing it; the time of a check that passed outlives the program.
    void fullCheckRunsWhenDue()
    {
        const QString p = filled(QStringLiteral("due.edb"), 3);
        // Returns -1 if the login fails or a started check does not finish within 120 s, 1 if the
        // login started the check, and 0 if it did not. The spy exists before the login, so a
        // finish signalled early is still counted.
        auto loginStartsCheck = [&] {
            QSignalSpy finished(&m_ws->integrityWatch(), &IntegrityWatch::finished);
            if (m_login->login(LoginController::NoPasswordText, p) != LoginController::Result::LoggedIn)
                return -1;
            const bool started = m_ws->integrityWatch().isRunning();
            if (started && !finished.wait(120000))
                return -1;
            return started ? 1 : 0;
        };
        QVERIFY(!m_ws->lastFullCheck(p).isValid());
        QCOMPARE(loginStartsCheck(), 1);
        const QDateTime passed = m_ws->lastFullCheck(p);
        QVERIFY(passed.isValid());
        // The recorded time must lie within 600 seconds of now, in either direction.
        QVERIFY(qAbs(passed.secsTo(QDateTime::currentDateTime())) < 600);
        QCOMPARE(loginStartsCheck(), 0);

        // A new program on the same profile.
        m_login.reset();
        m_ws.reset();
        init();
        QCOMPARE(m_ws->lastFullCheck(p), passed);
        QCOMPARE(loginStartsCheck(), 0);
        m_ws->closeExamDatabase();
        QVERIFY(!IntegrityWatch::leftOpen(p));

        // What a killed holder leaves: the journal it kept open.
        writeChecked(RecordStore::companionPath(p) + QStringLiteral("-journal"), QByteArray());
        QVERIFY(IntegrityWatch::leftOpen(p));
        QCOMPARE(loginStartsCheck(), 1);
        m_ws->closeExamDatabase();
        QVERIFY(!IntegrityWatch::leftOpen(p));

        // A day later.
        QVERIFY(m_login->login(LoginController::NoPasswordText, p) == LoginController::Result::LoggedIn);
        // With a clock one hour ahead the check is not yet due; one day and one minute ahead it
        // is.
        QVERIFY(!m_ws->checkExamDatabaseWhenDue(false, QDateTime::currentDateTime().addSecs(3600)));
        QVERIFY(m_ws->checkExamDatabaseWhenDue(false, QDateTime::currentDateTime().addDays(1).addSecs(60)));
        m_ws->integrityWatch().stop();
    }

    // Damage the background check finds after the login is told at once,
    // naming the file; the database takes no more writes.
    void damageFoundAfterLoginIsTold()
    {
        // Forty examinations fill the pair before the companion is damaged in place.
        const QString p = filled(QStringLiteral("damaged.edb"), 40);
        const QString edt = RecordStore::companionPath(p);
        {
            QFile f(edt);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Seeks to half the companion's size, rounded down to a multiple of 4096. For example,
            // a 409600-byte companion gives (100 / 2) * 4096 = 204800. From there, 8192 bytes from
            // a generator seeded with 3 are written over it.
            QVERIFY(f.seek((f.size() / 4096 / 2) * 4096));
            QRandomGenerator rng(3);
            QByteArray noise(8192, '\0');
            for (char &c : noise)
                c = char(rng.bounded(256));
            f.write(noise);
        }
        QCOMPARE(m_login->login(LoginController::NoPasswordText, p), LoginController::Result::LoggedIn);
        // The login itself shows nothing; the damage notice must arrive later, from the background
        // check, within 120 s.
        QVERIFY(m_prompt.shown.isEmpty());
        const QString told = QStringLiteral("提示|") + LoginController::damageMessage(edt);
        QTRY_VERIFY_WITH_TIMEOUT(m_prompt.shown.contains(told), 120000);
        QVERIFY(told.contains(QDir::toNativeSeparators(edt)));
        QVERIFY(m_ws->examDatabase().isDamaged());
        // Taken after the damage is reported, so the refused filing can be shown to leave the
        // companion byte for byte unchanged.
        const QByteArray edtBefore = readAll(edt);
        QVERIFY(!RecordFiler::file(m_ws->examDatabase(), form(99)).ok);
        QCOMPARE(readAll(edt), edtBefore);
    }
};

QTEST_GUILESS_MAIN(TestLoginDatabase)
#include "tst_logindatabase.moc"
