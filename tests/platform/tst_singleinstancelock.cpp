// One running copy per account: the lock file's place and its three outcomes.

#include "SingleInstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestSingleInstanceLock : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void placeOfTheLock_data()
    {
        QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR below the scratch folder; "-" unset
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("own runtime folder") << "run" << true;
        QTest::newRow("no runtime folder") << "-" << false;
        QTest::newRow("runtime folder missing") << "missing" << false;
        QTest::newRow("runtime names a file") << "file" << false;
    }
    void placeOfTheLock()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        // mkpath also succeeds when the folder exists, so every row shares the same "run" folder
        // and "file" entry.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("run")));
        QFile file(m_dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The variable is restored right after userLockPath, so later tests see the original
        // value.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        if (runtime == QStringLiteral("-"))
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(runtime)));
        const QString path = SingleInstanceLock::userLockPath();
        qputenv("XDG_RUNTIME_DIR", saved);
        if (inRuntime)
            QCOMPARE(path, m_dir.filePath(QStringLiteral("run/qcwlock.txt")));
        else
            QCOMPARE(path, QDir::temp().filePath(QStringLiteral("qcwlock-%1.txt").arg(::getuid())));
    }

    // flock belongs to the open file, so a second lock in this same process
    // stands for a second copy of the program.
    void secondHolderIsRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("held.txt"));
        {
            SingleInstanceLock first(path);
            QCOMPARE(first.acquire(), SingleInstanceLock::Result::Acquired);
            // Acquiring again on the same holder still reports Acquired, not HeldElsewhere.
            QCOMPARE(first.acquire(), SingleInstanceLock::Result::Acquired);
            SingleInstanceLock second(path);
            QCOMPARE(second.acquire(), SingleInstanceLock::Result::HeldElsewhere);
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
            // The lock file is created with owner-only read and write permission.
            QCOMPARE(int(st.st_mode & 0777), 0600);
        }
        // Released with its holder; the file left behind stops nobody.
        SingleInstanceLock third(path);
        // first and second are destroyed at the end of the block above, which releases the lock,
        // so a fresh holder acquires it even though the file still exists.
        QCOMPARE(third.acquire(), SingleInstanceLock::Result::Acquired);
    }

    void lockThatCannotBeMade_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder missing") << "nowhere/qcwlock.txt";
        QTest::newRow("a link in its place") << "link.txt";
        QTest::newRow("a folder in its place") << "folder";
    }
    void lockThatCannotBeMade()
    {
        QFETCH(QString, path);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
        // target.txt is never created, so link.txt is a dangling link. This checks that acquire
        // does not create the target by following the link.
        QFile::link(m_dir.filePath(QStringLiteral("target.txt")), m_dir.filePath(QStringLiteral("link.txt")));
        SingleInstanceLock lock(m_dir.filePath(path));
        QCOMPARE(lock.acquire(), SingleInstanceLock::Result::Unavailable);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("target.txt"))));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstanceLock)
#include "tst_singleinstancelock.moc"
