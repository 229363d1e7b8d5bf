/*
 * Links the widget thread to a PacsSender running on its own low-priority thread, and keeps a
 * cache of each examination's state and last message. enqueue and resend write through the on-disk
 * PacsQueue on the caller's thread, record Pending, then wake the sender with a queued call. The
 * sender reports progress through jobChanged, which arrives back on the link's thread and updates
 * the cache via note. The constructor clears leftovers and loads the states before the thread
 * starts.
 */
#include "PacsLink.h"

#include "PacsSender.h"

#include <QMetaObject>
#include <QThread>

PacsLink::PacsLink(const QString &queueFolder, const DicomSettings &settings, QObject *parent)
    : QObject(parent)
    , m_queue(queueFolder)
    , m_settings(settings)
    , m_thread(new QThread)
    , m_sender(new PacsSender(queueFolder, settings))
{
    // Leftovers are cleared before the thread starts, so the sender never meets a half-built job.
    m_queue.removeLeftovers();
    m_states = m_queue.statesByExamKey();
    m_messages = m_queue.errorsByExamKey();
    m_sender->moveToThread(m_thread);
    // The sender is deleted on its own thread once that thread's event loop has finished.
    connect(m_thread, &QThread::finished, m_sender, &QObject::deleteLater);
    connect(m_thread, &QThread::started, m_sender, &PacsSender::start);
    // jobChanged carries the state as an int, which the lambda casts back; the sender lives on
    // another thread, so note runs queued on the link's thread.
    connect(m_sender, &PacsSender::jobChanged, this, [this](const QString &key, int state, const QString &message) {
        note(key, PacsQueue::State(state), message);
    });
    m_thread->setObjectName(QStringLiteral("PACS sender"));
    m_thread->start(QThread::LowPriority);
}

PacsLink::~PacsLink()
{
    m_sender->requestStop();
    m_thread->quit();
    // After a timely stop the thread object is deleted here; finished has already scheduled the
    // sender's deletion.
    if (m_thread->wait(StopWaitMs)) {
        delete m_thread;
        return;
    }
    // The sender is inside a network call that ends only at its timeout.
    // Thread and sender are left to it: the process is ending, and every
    // state the sender writes is one a start reads again.
    disconnect(m_sender, nullptr, this, nullptr);
}

void PacsLink::note(const QString &examKey, PacsQueue::State state, const QString &message)
{
    m_states.insert(examKey, state);
    m_messages.insert(examKey, message);
    // The message is stored even when empty, which clears an earlier error for the key.
    emit stateChanged(examKey, message);
}

void PacsLink::setSettings(const DicomSettings &settings)
{
    m_settings = settings;
    m_sender->setSettings(settings);
    // The wake is queued, so it runs on the sender's thread after the work it is already doing.
    QMetaObject::invokeMethod(m_sender, &PacsSender::wake, Qt::QueuedConnection);
}

bool PacsLink::enqueue(const PacsExamination &exam, QString *error)
{
    // The job is written under the station title held at this moment; on failure the cache is left
    // untouched.
    if (!m_queue.enqueue(exam, m_settings.stationAeTitle, error))
        return false;
    note(PacsQueue::keyOf(exam), PacsQueue::State::Pending, QString());
    QMetaObject::invokeMethod(m_sender, &PacsSender::wake, Qt::QueuedConnection);
    return true;
}

bool PacsLink::resend(const QString &examKey, const QByteArray &contentDigest)
{
    if (!m_queue.resend(examKey, contentDigest))
        return false;
    note(examKey, PacsQueue::State::Pending, QString());
    QMetaObject::invokeMethod(m_sender, &PacsSender::wake, Qt::QueuedConnection);
    return true;
}

int PacsLink::stateOf(const QString &examKey) const
{
    const auto it = m_states.constFind(examKey);
    // An unknown key gives -1; otherwise the state's integer value.
    return it == m_states.constEnd() ? -1 : int(*it);
}

QString PacsLink::stateTextOf(const QString &examKey) const
{
    const int state = stateOf(examKey);
    return state < 0 ? QString() : PacsQueue::stateText(PacsQueue::State(state));
}

QString PacsLink::messageOf(const QString &examKey) const
{
    return m_messages.value(examKey);
}
