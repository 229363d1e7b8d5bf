#include "PacsLink.h"

#include "PacsSender.h"

#include <QMetaObject>

PacsLink::PacsLink(const QString &queueFolder, const DicomSettings &settings, QObject *parent)
    : QObject(parent)
    , m_queue(queueFolder)
    , m_settings(settings)
    , m_sender(new PacsSender(queueFolder, settings))
{
    m_states = m_queue.statesByExamKey();
    m_sender->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_sender, &QObject::deleteLater);
    connect(&m_thread, &QThread::started, m_sender, &PacsSender::start);
    connect(m_sender, &PacsSender::jobChanged, this, [this](const QString &key, int state, const QString &message) {
        m_states.insert(key, PacsQueue::State(state));
        emit stateChanged(key, message);
    });
    m_thread.setObjectName(QStringLiteral("PACS sender"));
    m_thread.start(QThread::LowPriority);
}

PacsLink::~PacsLink()
{
    m_thread.quit();
    m_thread.wait();
}

void PacsLink::setSettings(const DicomSettings &settings)
{
    m_settings = settings;
    m_sender->setSettings(settings);
    QMetaObject::invokeMethod(m_sender, &PacsSender::wake, Qt::QueuedConnection);
}

bool PacsLink::enqueue(const PacsExamination &exam, QString *error)
{
    if (!m_queue.enqueue(exam, m_settings.stationAeTitle, error))
        return false;
    const QString key = PacsQueue::examKey(exam.examTime, exam.name);
    m_states.insert(key, PacsQueue::State::Pending);
    emit stateChanged(key, QString());
    QMetaObject::invokeMethod(m_sender, &PacsSender::wake, Qt::QueuedConnection);
    return true;
}

bool PacsLink::resend(const QString &examKey)
{
    if (!m_queue.resend(examKey))
        return false;
    m_states.insert(examKey, PacsQueue::State::Pending);
    emit stateChanged(examKey, QString());
    QMetaObject::invokeMethod(m_sender, &PacsSender::wake, Qt::QueuedConnection);
    return true;
}

int PacsLink::stateOf(const QString &examKey) const
{
    const auto it = m_states.constFind(examKey);
    return it == m_states.constEnd() ? -1 : int(*it);
}

QString PacsLink::stateTextOf(const QString &examKey) const
{
    const int state = stateOf(examKey);
    return state < 0 ? QString() : PacsQueue::stateText(PacsQueue::State(state));
}
