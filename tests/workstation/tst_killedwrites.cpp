// A program killed at any change it makes to the database - every write,
// sync, truncation and deleted journal - leaves a pair the next login
// accepts as it is: the work either whole or not there at all.

#include "ChildProgress.h"
#include "ErasureSweeper.h"
#include "FailingVfs.h"
#include "LoginController.h"
#include "RecordFiler.h"
#include "ScriptedUserPrompt.h"
#include "Workstation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <fcntl.h>

#include <memory>

// The store renames and removes files with the C library's calls (through
// Qt); these count them with SQLite's changes, so a kill falls before each
// of them too. SQLite's own removals of journals are counted by the VFS.
namespace {
// True for removals SQLite makes itself: journal files and names containing -mj that do not end in
// .replaced. The VFS already counts these, so unlink leaves them out to keep each change at a
// single kill point.
bool sqlitesOwn(const char *path)
{
    const QByteArray p(path);
    return p.endsWith("-journal") || (p.contains("-mj") && !p.endsWith(".replaced"));
}
// RTLD_NEXT finds the next definition of name after this executable's own, the C library's, so
// each override below can forward to it.
template<typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
} // namespace

// Defining renameat2, rename and unlink in the test executable puts them ahead of the C library's;
// each counts the change first, so a kill set at that count happens before the file is renamed or
// removed.
extern "C" int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned flags)
{
    FailingVfs::noteChange();
    // The real function is looked up once, on the first call, and kept in a function-local static.
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

extern "C" int rename(const char *oldpath, const char *newpath)
{
    FailingVfs::noteChange();
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    return real(oldpath, newpath);
}

extern "C" int unlink(const char *path)
{
    if (!sqlitesOwn(path))
        FailingVfs::noteChange();
    static const auto real = next<int (*)(const char *)>("unlink");
    return real(path);
}

namespace {

// Examination i varies name, sex, age, texts and minute with i; the 160 by 120 picture comes from
// a generator seeded with i, so the same i always gives the same pixels and visible() can tell
// pictures apart by their hash.
ExamForm form(int i, const QDate &day)
{
    ExamForm f;
    f.name = QStringLiteral("病人%1").arg(i);
    f.sexText = i % 2 ? QStringLiteral("女") : QStringLiteral("男");
    f.age = QString::number(20 + i);
    f.findings = QStringLiteral("肝脏形态大小正常%1。").arg(i);
    f.conclusion = QStringLiteral("未见明显异常%1。").arg(i);
    f.date = QDateTime(day, QTime(9, i));
    f.picture = QImage(160, 120, QImage::Format_RGB32);
    QRandomGenerator rng(i);
    for (int y = 0; y < f.picture.height(); ++y) {
        for (int x = 0; x < f.picture.width(); ++x)
            f.picture.setPixel(x, y, rng.generate());
    }
    return f;
}

// Every record as the user can see it, in order.
QString visible(RecordStore &s)
{
    QStringList out;
    // Records are numbered from 1 to recordCount; the first unreadable one ends the listing with a
    // message, so a damaged record makes the text differ from both expected listings.
    for (int n = 1; n <= s.recordCount(); ++n) {
        const auto r = s.record(n);
        if (!r)
            return QStringLiteral("record %1 unreadable").arg(n);
        // Indexes, names, texts, ISO time and the md5 of the picture bytes go into each line, so
        // any change to a field or picture changes the listing.
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(r->itemIndex)
                   .arg(r->parentIndex)
                   .arg(r->imageIndex)
                   .arg(r->itemName, r->name, r->findings, r->conclusion, r->time.toString(Qt::ISODate),
                        QString::fromLatin1(QCryptographicHash::hash(r->picture, QCryptographicHash::Md5).toHex()));
    }
    return out.join(QLatin1Char('\n'));
}

// Both target files are removed first because QFile::copy does not overwrite an existing file;
// false if either of the two copies fails.
bool copyPair(const QString &from, const QString &to)
{
    for (const QString &p : {to, RecordStore::companionPath(to)})
        QFile::remove(p);
    return QFile::copy(from, to) && QFile::copy(RecordStore::companionPath(from), RecordStore::companionPath(to));
}

// The work one trial does on its open database; true when it succeeded.
bool work(const QString &what, RecordStore &s, const QString &copyTarget)
{
    // An unknown kind of work returns false, which the trial reports as failed work.
    if (what == QStringLiteral("filing"))
        return RecordFiler::file(s, form(50, QDate(2024, 5, 2))).ok;
    if (what == QStringLiteral("month delete"))
        return s.deleteSubtree(1) >= 1;  // 2024年 / 3月 and its examinations
    if (what == QStringLiteral("sweeper")) {
        ErasureSweeper sweeper(s);
        // The sweeper works in bounded steps until eraseFor reports nothing more to do; the work
        // counts as done only once no erasure is pending.
        while (sweeper.eraseFor(1000)) {
        }
        return s.erasuresPending() == 0;
    }
    if (what == QStringLiteral("save edits")) {
        // The last record is edited, so the fixture's record count decides which one changes.
        const int n = s.recordCount();
        return s.setFields(n, {{ExamField::Name, QStringLiteral("改名")},
                               {ExamField::ItemName, QStringLiteral("1—改名")},
                               {ExamField::Findings, QStringLiteral("修改后的描述")}});
    }
    if (what == QStringLiteral("copy"))
        return s.copyTo(copyTarget);
    // The open store is closed before a new database is created at its path, so nothing holds the
    // old files during the creation.
    if (what == QStringLiteral("new over it")) {
        const QString path = s.path();
        s.close();
        return RecordStore::create(path);
    }
    return false;
}

} // namespace

// One workstation and login controller serve the whole run; each trial starts from fresh copies of
// the fixtures, so trials share no database state.
class TestKilledWrites : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Workstation> m_ws;
    ScriptedUserPrompt m_prompt;
    std::unique_ptr<LoginController> m_login;

    // Logs in to path as the login page does; the text seen there, or the
    // refusal with what the page showed.
    QString loginSees(const QString &path)
    {
        m_prompt.shown.clear();
        const LoginController::Result r = m_login->login(LoginController::NoPasswordText, path);
        // A login gives the visible listing of the local database; a refusal gives the prompts
        // shown, which never equal a listing.
        QString seen = r == LoginController::Result::LoggedIn ? visible(m_ws->localExamDatabase())
                                                               : QStringLiteral("refused: ") + m_prompt.shown.join(QLatin1Char('/'));
        if (r == LoginController::Result::LoggedIn && !m_prompt.shown.isEmpty())
            seen += QStringLiteral("\nshown: ") + m_prompt.shown.join(QLatin1Char('/'));
        // Nothing of this process touches a database while the next child forks.
        m_ws->closeExamDatabase();
        return seen;
    }

private slots:
    // Fixtures are built once: base.edb with six examinations, three per month since i / 3 picks
    // the month; sweep.edb as its copy with the first month deleted; and old.edb with one
    // examination for the copy work to replace.
    void initTestCase()
    {
        const QString root = m_dir.filePath(QStringLiteral("ws"));
        QDir().mkpath(root + QStringLiteral("/prog"));
        m_ws = std::make_unique<Workstation>(WorkstationPaths::resolve(root + QStringLiteral("/prog/qcws"), root + QStringLiteral("/data"),
                                                                       root + QStringLiteral("/Desktop")));
        QVERIFY(m_ws->prepare());
        m_login = std::make_unique<LoginController>(*m_ws, m_prompt);

        // Two months of examinations; the sweeper's database has the first
        // month deleted and its pictures still listed for erasure.
        const QString base = m_dir.filePath(QStringLiteral("base.edb"));
        QVERIFY(RecordStore::create(base));
        {
            RecordStore s;
            QVERIFY(s.open(base));
            for (int i = 0; i < 6; ++i)
                QVERIFY(RecordFiler::file(s, form(i, QDate(2024, 3 + i / 3, 1 + i))).ok);
        }
        const QString sweep = m_dir.filePath(QStringLiteral("sweep.edb"));
        QVERIFY(copyPair(base, sweep));
        RecordStore s;
        // With an empty erasure handler, the delete leaves its pictures pending, which the check
        // after it requires.
        s.setErasureHandler([] {});
        QVERIFY(s.open(sweep));
        // Four entries go: the first month's node and its three examinations.
        QCOMPARE(s.deleteSubtree(1), 4);
        QVERIFY(s.erasuresPending() > 0);
        // An older database under the copy's name, replaced by the copy.
        const QString old = m_dir.filePath(QStringLiteral("old.edb"));
        QVERIFY(RecordStore::create(old));
        RecordStore o;
        QVERIFY(o.open(old));
        QVERIFY(RecordFiler::file(o, form(90, QDate(2020, 1, 1))).ok);
    }

    void cleanupTestCase()
    {
        // The login controller was built on the workstation, so it is destroyed before the
        // workstation shuts down.
        m_login.reset();
        if (m_ws)
            m_ws->shutDown();
    }

    void killedAtEveryChange_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("filing") << "filing" << "base.edb";
        QTest::newRow("month delete") << "month delete" << "base.edb";
        QTest::newRow("sweeper") << "sweeper" << "sweep.edb";
        QTest::newRow("save edits") << "save edits" << "base.edb";
        QTest::newRow("copy") << "copy" << "base.edb";
        QTest::newRow("new over it") << "new over it" << "base.edb";
    }
    void killedAtEveryChange()
    {
        QFETCH(QString, what);
        QFETCH(QString, fixture);
        const QString fixturePath = m_dir.filePath(fixture);
        const QString path = m_dir.filePath(QStringLiteral("trial.edb"));
        const QString target = m_dir.filePath(QStringLiteral("copy.edb"));
        const QString old = m_dir.filePath(QStringLiteral("old.edb"));

        // What the login shows before the work and after it, undisturbed.
        QVERIFY(copyPair(fixturePath, path));
        QVERIFY(copyPair(old, target));
        const QString before = loginSees(path);
        const QString oldCopy = loginSees(target);
        {
            RecordStore s;
            if (what == QStringLiteral("sweeper"))
                s.setErasureHandler([] {});
            QVERIFY(s.open(path));
            QVERIFY(work(what, s, target));
        }
        const QString after = loginSees(path);
        QVERIFY(!before.startsWith(QStringLiteral("refused")));
        QVERIFY(!after.startsWith(QStringLiteral("refused")));
        // Sweeping and copying leave trial.edb's visible listing as it was, so only the other
        // works must change it.
        if (what != QStringLiteral("sweeper") && what != QStringLiteral("copy"))
            QVERIFY(before != after);
        // After a copy the target shows the trial's listing; after any other work it keeps
        // old.edb's.
        QCOMPARE(loginSees(target), what == QStringLiteral("copy") ? before : oldCopy);

        int kills = 0, afterFrom = 0;
        // Trial n kills the child at its nth counted change; n grows until a child finishes its
        // work unkilled, so every change point is tried once.
        for (int n = 1;; ++n) {
            QVERIFY(copyPair(fixturePath, path));
            QVERIFY(copyPair(old, target));
            // The child's code is 0 when the work finished and -1 when it was killed; 3 and 4 mark
            // a failed open and failed work, which the check below rejects.
            const int code = exitCodeInChild([&] {
                FailingVfs vfs;
                RecordStore s;
                if (what == QStringLiteral("sweeper"))
                    s.setErasureHandler([] {});
                if (!s.open(path))
                    return 3;
                // The counter is zeroed after opening, so kill point n counts only the work's own
                // changes.
                vfs.changes = 0;
                vfs.killAt = n;
                return work(what, s, target) ? 0 : 4;
            });
            QVERIFY2(code == 0 || code == -1, qPrintable(QStringLiteral("%1: the work failed at change %2 (%3)").arg(what).arg(n).arg(code)));
            const QString seen = loginSees(path);
            // Whatever the kill point, the pair must open and show exactly the before or the after
            // listing, never something between.
            QVERIFY2(seen == before || seen == after,
                     qPrintable(QStringLiteral("%1 killed at change %2; the login shows:\n%3").arg(what).arg(n).arg(seen)));
            // Once the work stands, every later kill leaves it standing.
            if (afterFrom == 0 && seen == after && before != after)
                afterFrom = n;
            // Once a trial has shown the finished work, every later kill point must show it too.
            QVERIFY2(afterFrom == 0 || seen == after, qPrintable(QStringLiteral("%1: done at change %2, undone at %3").arg(what).arg(afterFrom).arg(n)));
            // For a copy the target must also be whole: old.edb's listing or a full copy of the
            // trial.
            if (what == QStringLiteral("copy")) {
                const QString copied = loginSees(target);
                QVERIFY2(copied == oldCopy || copied == before,
                         qPrintable(QStringLiteral("copy killed at change %1; its target shows:\n%2").arg(n).arg(copied)));
            }
            // Code 0 means the work ended before reaching change n, so every change point has been
            // tried.
            if (code == 0)
                break;
            ++kills;
            // The test fails once n reaches 2000, which ends a loop whose work never completes.
            QVERIFY2(n < 2000, "the work never ends");
        }
        qInfo("%s: %d kills, one at each change", qPrintable(what), kills);
        // At least one kill must have happened, otherwise no change was counted and nothing was
        // tested.
        QVERIFY(kills > 0);
    }
};

QTEST_GUILESS_MAIN(TestKilledWrites)
#include "tst_killedwrites.moc"
