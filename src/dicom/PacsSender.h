#pragma once

#include "DicomSettings.h"
#include "PacsQueue.h"

#include <QMutex>
#include <QObject>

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

    // Sends every job that is due now, once; returns when done.
    void drainOnce();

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
    void sendJob(PacsQueue::Job job, const DicomSettings &settings);

    PacsQueue m_queue;
    QMutex m_mutex;
    DicomSettings m_settings;
    QTimer *m_timer = nullptr;
    bool m_draining = false;
};
