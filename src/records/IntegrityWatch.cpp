/*
 * Runs the full SQLite integrity check of a store's two files on a background thread and reports
 * the result on the owner's thread. start() stops any earlier run, then launches run() with copies
 * of the paths, the shared write-activity counter and a new generation number. run() retries
 * check() while writes overlap it and posts the finding to deliver(). deliver() drops findings
 * from superseded generations and marks the store damaged. stop() raises the flag, interrupts the
 * connection registered through setRunning(), then joins the thread.
 */
#include "IntegrityWatch.h"

#include "BackgroundPriority.h"
#include "RecordStore.h"

#include <QFileInfo>
#include <QMetaObject>

#include <chrono>

IntegrityWatch::IntegrityWatch(QObject *parent)
    : QObject(parent)
{
    // Registered so finished() can carry the finding through queued connections across threads.
    qRegisterMetaType<IntegrityFinding>();
}

IntegrityWatch::~IntegrityWatch()
{
    stop();
}

IntegrityFinding IntegrityWatch::check(const QString &edb, const QString &edt, const Sqlite::WriteActivity &activity,
                                       const std::function<void(Sqlite::Connection *)> &running)
{
    // An odd sequence means a write is under way; a changed one, that a
    // write came and went while the files were read.
    const quint64 before = activity.sequence.load(std::memory_order_acquire);
    if (before % 2 != 0)
        return {IntegrityFinding::Outcome::Unsettled, {}, {}};
    IntegrityFinding finding{IntegrityFinding::Outcome::Sound, {}, {}};
    for (const QString &file : {edb, edt}) {
        Sqlite::Connection db;
        // A file that cannot be opened counts as damaged, and the second file is not checked.
        if (!db.openUnlocked(file)) {
            finding = {IntegrityFinding::Outcome::Damaged, file, db.lastError()};
            break;
        }
        if (running)
            running(&db);
        QStringList problems;
        bool stopped = false;
        {
            // Reports at most 20 problem rows; a sound file yields the single row "ok".
            Sqlite::Statement st(db, QStringLiteral("PRAGMA integrity_check(20)"));
            while (st.step())
                problems << st.columnText(0);
            if (st.failed()) {
                // The low byte of an extended error code is the primary code, so an interrupt from
                // stop() is recognised whatever extended code came with it.
                stopped = (db.lastErrorCode() & 0xff) == 9; // SQLITE_INTERRUPT
                problems << db.lastError();
            }
        }
        // Unregistered after the statement is finalised but before the connection is destroyed, so
        // stop() never interrupts a closed connection.
        if (running)
            running(nullptr);
        if (stopped)
            return {IntegrityFinding::Outcome::Stopped, {}, {}};
        if (problems != QStringList{QStringLiteral("ok")}) {
            finding = {IntegrityFinding::Outcome::Damaged, file, problems.join(QLatin1Char('\n'))};
            break;
        }
    }
    // Applies to a Damaged finding as well: damage seen while a write ran is reported as
    // Unsettled, not as damage.
    if (activity.sequence.load(std::memory_order_acquire) != before)
        return {IntegrityFinding::Outcome::Unsettled, {}, {}};
    return finding;
}

bool IntegrityWatch::fullCheckDue(const QDateTime &lastPassed, const QDateTime &now, bool leftOpen)
{
    if (leftOpen || !lastPassed.isValid() || lastPassed > now)
        return true;
    // Example: a pass 86 340 seconds ago is below the 86 400-second interval, so no check is due
    // yet.
    return lastPassed.secsTo(now) >= FullCheckIntervalSecs;
}

bool IntegrityWatch::leftOpen(const QString &edb)
{
    // The store holds its files in the exclusive mode, in which SQLite keeps
    // the journal file from the first write until the connection closes.
    const QString journal = QStringLiteral("-journal");
    return QFileInfo::exists(edb + journal) || QFileInfo::exists(RecordStore::companionPath(edb) + journal);
}

void IntegrityWatch::start(RecordStore &store)
{
    // Stopping first also advances the generation, so a finding still queued from the earlier run
    // is dropped by deliver().
    stop();
    if (!store.isOpen())
        return;
    m_store = &store;
    m_edb = store.path();
    m_stop = false;
    m_done = false;
    // The shared_ptr keeps the write-activity counter alive for as long as the thread runs, even
    // if the store goes away.
    m_thread = std::thread(&IntegrityWatch::run, this, store.path(), RecordStore::companionPath(store.path()),
                           store.writeActivity(), ++m_generation);
}

void IntegrityWatch::stop()
{
    if (!m_thread.joinable())
        return;
    {
        // The mutex makes stop() and setRunning() agree: either the connection is registered and
        // interrupted here, or setRunning() sees m_stop afterwards and interrupts it itself.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_running)
            m_running->interrupt();
    }
    m_wake.notify_all();
    m_thread.join();
    m_done = true;
    ++m_generation;
}

void IntegrityWatch::setRunning(Sqlite::Connection *connection)
{
    std::lock_guard lock(m_mutex);
    m_running = connection;
    if (connection && m_stop)
        connection->interrupt();
}

void IntegrityWatch::run(QString edb, QString edt, std::shared_ptr<const Sqlite::WriteActivity> activity, quint64 generation)
{
    // Behind every read the window and the user wait for.
    BackgroundPriority::lowerCurrentThread();
    IntegrityFinding finding;
    for (int attempt = 0; attempt < attempts && !m_stop; ++attempt) {
        finding = check(edb, edt, *activity, [this](Sqlite::Connection *c) { setRunning(c); });
        if (finding.outcome != IntegrityFinding::Outcome::Unsettled)
            break;
        std::unique_lock lock(m_mutex);
        // Wakes early when stop() is requested. With the defaults, at most 30 attempts 20 seconds
        // apart, about ten minutes.
        m_wake.wait_for(lock, std::chrono::milliseconds(retryDelayMs), [this] { return m_stop.load(); });
    }
    // A stop at any point overrides whatever the last attempt found.
    if (m_stop)
        finding = {IntegrityFinding::Outcome::Stopped, {}, {}};
    // Queued to the thread that owns this object, so only deliver() touches the store, and only on
    // that thread.
    QMetaObject::invokeMethod(this, [this, generation, finding] { deliver(generation, finding); }, Qt::QueuedConnection);
}

void IntegrityWatch::deliver(quint64 generation, const IntegrityFinding &finding)
{
    if (generation != m_generation)
        return;
    m_done = true;
    // The store is marked only if it is still open on the same database the check started for.
    if (finding.outcome == IntegrityFinding::Outcome::Damaged && m_store && m_store->isOpen() && m_store->path() == m_edb)
        m_store->markDamaged(finding.file);
    emit finished(finding);
}
