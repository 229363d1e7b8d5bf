#pragma once

#include "Sqlite.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class RecordStore;

// What a full integrity check of a database's two files found.
struct IntegrityFinding
{
    enum class Outcome {
        Sound,
        Damaged,    // file names the damaged one
        Unsettled,  // the files were written during the check: nothing can be said
        Stopped,
    };
    Outcome outcome = Outcome::Stopped;
    QString file;
    QString detail;
};

Q_DECLARE_METATYPE(IntegrityFinding)

// A full check takes seconds on a large database, far too long for the
// login, so it runs after it on a thread of its own. It reads the files
// through connections of its own that take no lock (the workstation's
// connection keeps holding them, and filing goes on meanwhile); a check
// that overlapped a write says nothing and is repeated a little later.
// Damage found is handed to the store, which refuses every later write and
// tells its damage handler.
//
// Reading both whole files costs seconds of disk time and pushes out of the
// page cache what the tree and the search need, so the full check runs only
// when it is due (fullCheckDue), at the idle I/O priority; the quick checks
// at open run at every login.
class IntegrityWatch : public QObject
{
    Q_OBJECT
public:
    explicit IntegrityWatch(QObject *parent = nullptr);
    ~IntegrityWatch() override;

    // One check of both files, on the calling thread. `stop` is polled between files.
    // `running` hears of each connection as it starts and ends (nullptr),
    // so that another thread can interrupt it.
    static IntegrityFinding check(const QString &edb, const QString &edt, const Sqlite::WriteActivity &activity,
                                  const std::function<void(Sqlite::Connection *)> &running = {});

    // A full check is due when the database was not closed cleanly last
    // time, when none has passed on this computer, or when the last one to
    // pass is older than the interval (or dated later than now: the clock
    // was set back).
    static constexpr qint64 FullCheckIntervalSecs = 24 * 3600;
    static bool fullCheckDue(const QDateTime &lastPassed, const QDateTime &now, bool leftOpen);
    // Asked before the database is opened: its last holder ended without
    // closing it (killed, crashed, the power cut), which leaves the journal
    // it keeps while it holds the files.
    static bool leftOpen(const QString &edb);

    // Starts watching the open store; a check already running is stopped first.
    void start(RecordStore &store);
    // The database the last start was for.
    const QString &path() const { return m_edb; }
    void stop();
    bool isRunning() const { return !m_done; }

    // Pause between attempts that overlapped a write, and their number.
    int retryDelayMs = 20000;
    int attempts = 30;

signals:
    void finished(const IntegrityFinding &finding);

private:
    void run(QString edb, QString edt, std::shared_ptr<const Sqlite::WriteActivity> activity, quint64 generation);
    void deliver(quint64 generation, const IntegrityFinding &finding);
    void setRunning(Sqlite::Connection *connection);

    RecordStore *m_store = nullptr;
    QString m_edb;

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{true};
    std::mutex m_mutex;                      // guards m_running
    Sqlite::Connection *m_running = nullptr; // the connection checking now
    std::condition_variable m_wake;
    quint64 m_generation = 0;
};
