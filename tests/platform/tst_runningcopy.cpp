// A refused second start reaches the copy that holds the lock.

#include "RunningCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestRunningCopy : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void namesFollowTheLock()
    {
        const QString a = RunningCopy::socketName(m_dir.filePath(QStringLiteral("a/qcwlock.txt")));
        QCOMPARE(RunningCopy::socketName(m_dir.filePath(QStringLiteral("a/../a/qcwlock.txt"))), a);
        QVERIFY(RunningCopy::socketName(m_dir.filePath(QStringLiteral("b/qcwlock.txt"))) != a);
        QVERIFY(a.startsWith(QStringLiteral("qcws-")));
    }

    // The request is answered while the running copy's event loop runs; the
    // asking side blocks, as the second start does before any event loop.
    void secondStartAsksTheRunningCopy()
    {
        const QString name = RunningCopy::socketName(m_dir.filePath(QStringLiteral("ask/qcwlock.txt")));
        RunningCopy running;
        QVERIFY(running.listen(name));
        QSignalSpy spy(&running, &RunningCopy::showRequested);
        bool answered = false;
        QThread *asker = QThread::create([&] { answered = RunningCopy::askToShow(name, 3000); });
        asker->start();
        QTRY_VERIFY(asker->isFinished());
        delete asker;
        QVERIFY(answered);
        QCOMPARE(spy.count(), 1);
    }

    void nobodyListening()
    {
        QElapsedTimer t;
        t.start();
        QVERIFY(!RunningCopy::askToShow(RunningCopy::socketName(m_dir.filePath(QStringLiteral("none/qcwlock.txt"))), 500));
        QVERIFY(t.elapsed() < 2000);
    }

    // A socket file left by a copy that was killed does not stop the next one.
    void leftoverSocketIsReplaced()
    {
        const QString name = RunningCopy::socketName(m_dir.filePath(QStringLiteral("left/qcwlock.txt")));
        QFile leftover(QDir::tempPath() + QLatin1Char('/') + name);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        RunningCopy running;
        QVERIFY(running.listen(name));
        QLocalServer other;
        QVERIFY(!other.listen(name));
    }
};

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
