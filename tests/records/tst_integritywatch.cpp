#include "BackgroundPriority.h"
#include "ChildProgress.h"
#include "FileBytes.h"
#include "IntegrityWatch.h"
#include "RecordFiler.h"
#include "RecordStore.h"
#include "TreeInvariants.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <unistd.h>

namespace {

ExamForm form(const QString &name, const QDate &date, quint32 seed)
{
    ExamForm f;
    f.name = name;
    f.sexText = QStringLiteral("女");
    f.findings = QStringLiteral("肝脏形态大小正常，实质回声均匀。");
    f.conclusion = QStringLiteral("肝未见明显异常声像。");
    f.date = QDateTime(date, QTime(9, 0));
    // Noise compresses badly: each picture spans several overflow pages.
    f.picture = QImage(96, 64, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < f.picture.height(); ++y) {
        for (int x = 0; x < f.picture.width(); ++x)
            f.picture.setPixel(x, y, rng.generate());
    }
    return f;
}

// 8 KB of random bytes over two whole pages in the middle of the file.
void spoilMiddle(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    const qint64 at = (f.size() / page / 2) * page;
    QByteArray noise(2 * page, '\0');
    QRandomGenerator rng(8);
    for (char &c : noise)
        c = char(rng.bounded(256));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(noise), noise.size());
}

} // namespace

class TestIntegrityWatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString filled(const QString &name, int examinations)
    {
        const QString p = m_dir.filePath(name);
        RecordStore::create(p);
        RecordStore s;
        s.open(p);
        for (int i = 0; i < examinations; ++i)
            RecordFiler::file(s, form(QStringLiteral("病人%1").arg(i), QDate(2024, 3, 1 + i % 28), i));
        return p;
    }

private slots:
    void fullCheckDue_data()
    {
        QTest::addColumn<int>("secondsAgo"); // -1: none passed yet
        QTest::addColumn<bool>("leftOpen");
        QTest::addColumn<bool>("due");
        const int day = int(IntegrityWatch::FullCheckIntervalSecs);
        QTest::newRow("never checked") << -1 << false << true;
        QTest::newRow("an hour ago") << 3600 << false << false;
        QTest::newRow("a moment short of a day") << day - 1 << false << false;
        QTest::newRow("a day ago") << day << false << true;
        QTest::newRow("a week ago") << 7 * day << false << true;
        QTest::newRow("an hour ago, left open") << 3600 << true << true;
        QTest::newRow("dated later than now") << -3600 << false << true;
    }
    void fullCheckDue()
    {
        QFETCH(int, secondsAgo);
        QFETCH(bool, leftOpen);
        QFETCH(bool, due);
        const QDateTime now(QDate(2025, 6, 1), QTime(8, 0));
        const QDateTime last = secondsAgo == -1 ? QDateTime() : now.addSecs(-secondsAgo);
        QCOMPARE(IntegrityWatch::fullCheckDue(last, now, leftOpen), due);
    }

    // The check reads at the idle I/O priority; the thread that starts it
    // keeps its own.
    void checkRunsAtIdlePriority()
    {
        const QString p = filled(QStringLiteral("idle.edb"), 2);
        RecordStore s;
        QVERIFY(s.open(p));
        bool idleInCheck = false;
        std::thread t([&] {
            BackgroundPriority::lowerCurrentThread();
            idleInCheck = BackgroundPriority::currentThreadIsIdle()
                && IntegrityWatch::check(p, RecordStore::companionPath(p), *s.writeActivity()).outcome == IntegrityFinding::Outcome::Sound;
        });
        t.join();
        QVERIFY(idleInCheck);
        QVERIFY(!BackgroundPriority::currentThreadIsIdle());
    }

    // Damage in the middle of the companion passes the cheap checks at open;
    // the background check finds it, names the file, and every later write
    // is refused with both files left as they are.
    void damagedCompanionIsFoundAndWritesRefused()
    {
        const QString p = filled(QStringLiteral("damaged.edb"), 52);
        const QString edt = RecordStore::companionPath(p);
        spoilMiddle(edt);
        RecordStore s;
        QVERIFY(s.open(p));
        const QByteArray before = readAll(p), edtBefore = readAll(edt);
        QString damaged;
        int refusals = 0;
        s.setDamageHandler([&](const QString &file) { damaged = file; });
        s.setRefusalHandler([&] { ++refusals; });

        const IntegrityFinding direct = IntegrityWatch::check(p, edt, *s.writeActivity());
        QCOMPARE(direct.outcome, IntegrityFinding::Outcome::Damaged);
        QCOMPARE(direct.file, edt);

        IntegrityWatch watch;
        QSignalSpy finished(&watch, &IntegrityWatch::finished);
        watch.start(s);
        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.first().first().value<IntegrityFinding>().outcome, IntegrityFinding::Outcome::Damaged);
        QVERIFY(s.isDamaged());
        QCOMPARE(damaged, edt);
        QVERIFY(!RecordFiler::file(s, form(QStringLiteral("新病人"), QDate(2024, 4, 1), 99)).ok);
        QVERIFY(refusals > 0);
        QCOMPARE(s.recordCount(), 52 * 1 + 2);
        s.close();
        QCOMPARE(readAll(p), before);
        QCOMPARE(readAll(edt), edtBefore);
    }

    // A read that meets damage stops with an error, not as if the rows had
    // ended, and the store learns of it.
    void readsTellTheEndFromAnError()
    {
        const QString p = filled(QStringLiteral("reads.edb"), 52);
        spoilMiddle(RecordStore::companionPath(p));
        RecordStore s;
        QVERIFY(s.open(p));
        {
            Sqlite::Statement all(s.connection(), QStringLiteral("SELECT id, length(\"图象\") FROM edt.\"记录\" ORDER BY id"));
            int rows = 0;
            while (all.step())
                ++rows;
            QVERIFY(all.failed());
            QVERIFY(rows < 52);
        }
        QVERIFY(s.isDamaged());
        // Sound reads go on working.
        QCOMPARE(s.treeRows().size(), 54);
    }

    // The check takes no lock: filing goes on while it runs, a check that
    // overlapped a write is repeated, and the database stays closed to
    // other processes afterwards.
    void filingGoesOnDuringTheCheck()
    {
        const QString p = filled(QStringLiteral("busy.edb"), 20);
        RecordStore s;
        QVERIFY(s.open(p));
        IntegrityWatch watch;
        watch.retryDelayMs = 20;
        watch.attempts = 1000;
        QSignalSpy finished(&watch, &IntegrityWatch::finished);
        watch.start(s);
        for (int i = 0; i < 30; ++i) {
            QVERIFY(RecordFiler::file(s, form(QStringLiteral("后来%1").arg(i), QDate(2024, 5, 1 + i % 28), 100 + i)).ok);
            QCoreApplication::processEvents();
        }
        QVERIFY(finished.count() == 1 || finished.wait(120000));
        QCOMPARE(finished.first().first().value<IntegrityFinding>().outcome, IntegrityFinding::Outcome::Sound);
        QVERIFY(!s.isDamaged());
        QCOMPARE(treeInvariantViolation(s), QString());
        QCOMPARE(exitCodeInChild([&] {
                     RecordStore other;
                     return other.open(p) ? 1 : 0;
                 }),
                 0);
    }

    // A process killed while it files with the check running leaves a sound
    // database, whole filings and no leftover super-journals.
    void killedDuringTheCheck()
    {
        const QString p = filled(QStringLiteral("killed.edb"), 10);
        for (int round = 0; round < 4; ++round) {
            const KilledChild killed = killMidWay(3 + 4 * round, 3 * round, [&](ChildProgress &progress) {
                RecordStore s;
                if (!s.open(p))
                    _exit(3);
                std::thread checker([&] {
                    for (;;)
                        IntegrityWatch::check(s.path(), RecordStore::companionPath(s.path()), *s.writeActivity());
                });
                for (int i = 0;; ++i) {
                    RecordFiler::file(s, form(QStringLiteral("病人"), QDate(2025 + round, 1 + i % 12, 1), i));
                    progress.step();
                }
            });
            QVERIFY(killed.signalled);
            QVERIFY(killed.going);
            QVERIFY(IntegrityWatch::leftOpen(p));
            RecordStore s;
            QVERIFY(s.open(p));
            QCOMPARE(treeInvariantViolation(s), QString());
            QCOMPARE(IntegrityWatch::check(p, RecordStore::companionPath(p), *s.writeActivity()).outcome,
                     IntegrityFinding::Outcome::Sound);
            QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("killed.edb-mj*")}, QDir::Files), QStringList());
            // The next session that writes and closes leaves no journal.
            QVERIFY(RecordFiler::file(s, form(QStringLiteral("之后"), QDate(2030, 1, 1 + round), 50 + round)).ok);
            s.close();
            QVERIFY(!IntegrityWatch::leftOpen(p));
        }
    }
};

QTEST_GUILESS_MAIN(TestIntegrityWatch)
#include "tst_integritywatch.moc"
