#pragma once

#include "DicomSettings.h"
#include "PacsQueue.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <atomic>

class QTimer;

// Drains the send queue in the background: each due examination is sent in
// one association, every object marked sent the moment the archive accepts
// it. An archive that cannot be reached is tried again later with growing
// pauses; an archive that refuses an object marks the examination failed,
// to be sent again only on demand. Lives on a thread of its own.
class PacsSender : public QObject
{
    Q_OBJECT
public:
    PacsSender(const QString &queueFolder, const DicomSettings &settings, QObject *parent = nullptr);

    void setSettings(const DicomSettings &settings);

    // Sends every job that is due now, once; returns when done. A pass ends
    // after the first association that fails for want of the archive: the
    // other jobs would only wait for the same timeout.
    void drainOnce();

    // Asks the sender, from any thread, to stop between two objects; what
    // is left goes at the next start.
    void requestStop() { m_stop = true; }

    // Associations that the archive accepts and then aborts in the middle of
    // a C-STORE, one after another, before the examination is marked failed.
    static constexpr int AbortsBeforeFailure = 3;

    // The pause before the next try after `attempts` failed tries.
    static int retryDelaySeconds(int attempts);

public slots:
    // Starts sending; call in the sender's thread.
    void start();
    // Looks at the queue now (after an enqueue or a resend).
    void wake();

signals:
    void jobChanged(const QString &examKey, int state, const QString &message);

private:
    // Sends one job; false when the archive could not be reached.
    bool sendJob(PacsQueue::Job job, const DicomSettings &settings);
    void finish(const PacsQueue::Job &job);
    // Notes a job's new state; when it cannot be written the job is held in
    // memory until `until` and the message says so.
    void record(const PacsQueue::Job &job, QString message, const QDateTime &until);

    PacsQueue m_queue;
    QMutex m_mutex;
    DicomSettings m_settings;
    QTimer *m_timer = nullptr;
    bool m_draining = false;
    std::atomic<bool> m_stop = false;
    // Jobs whose state could not be written, by folder: not tried before then.
    QHash<QString, QDateTime> m_heldUntil;
};
