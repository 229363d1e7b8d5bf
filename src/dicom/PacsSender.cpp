#include "PacsSender.h"

#include "DicomAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scu.h>

#include <QFile>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

PacsSender::PacsSender(const QString &queueFolder, const DicomSettings &settings, QObject *parent)
    : QObject(parent)
    , m_queue(queueFolder)
    , m_settings(settings)
{
}

void PacsSender::setSettings(const DicomSettings &settings)
{
    QMutexLocker lock(&m_mutex);
    m_settings = settings;
}

int PacsSender::retryDelaySeconds(int attempts)
{
    int delay = 5;
    for (int i = 1; i < attempts && delay < 600; ++i)
        delay *= 2;
    return qMin(delay, 600);
}

void PacsSender::start()
{
    m_queue.removeLeftovers();
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &PacsSender::drainOnce);
    }
    QTimer::singleShot(0, this, &PacsSender::drainOnce);
}

void PacsSender::wake()
{
    QTimer::singleShot(0, this, &PacsSender::drainOnce);
}

void PacsSender::drainOnce()
{
    if (m_draining)
        return;
    m_draining = true;
    DicomSettings settings;
    {
        QMutexLocker lock(&m_mutex);
        settings = m_settings;
    }
    QDateTime next;
    if (settings.pacs.usable()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const PacsQueue::Job &job : m_queue.jobs()) {
            if (job.state != PacsQueue::State::Pending)
                continue;
            // A job whose objects all went but was not moved yet: finish it.
            bool allSent = !job.objects.isEmpty();
            for (const PacsQueue::Object &o : job.objects)
                allSent = allSent && o.sent;
            if (allSent) {
                m_queue.finishSent(job);
                emit jobChanged(job.examKey, int(PacsQueue::State::Sent), QString());
            } else if (!job.nextAttempt.isValid() || job.nextAttempt <= now) {
                sendJob(job, settings);
            }
        }
        // Sleep until the earliest retry; a new job or new settings wake us.
        for (const PacsQueue::Job &job : m_queue.jobs()) {
            if (job.state == PacsQueue::State::Pending && job.nextAttempt.isValid() && (!next.isValid() || job.nextAttempt < next))
                next = job.nextAttempt;
        }
    }
    if (m_timer) {
        if (next.isValid())
            m_timer->start(int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(next), 50, 600000)));
        else
            m_timer->stop();
    }
    m_draining = false;
}

void PacsSender::sendJob(PacsQueue::Job job, const DicomSettings &settings)
{
    QStringList classes;
    for (const PacsQueue::Object &o : job.objects) {
        if (!classes.contains(o.sopClassUid))
            classes << o.sopClassUid;
    }
    auto fail = [&](const QString &message, int status, bool retry) {
        job.lastError = message;
        job.lastStatus = status;
        if (retry) {
            ++job.attempts;
            job.nextAttempt = QDateTime::currentDateTimeUtc().addSecs(retryDelaySeconds(job.attempts));
        } else {
            job.state = PacsQueue::State::Failed;
        }
        m_queue.save(job);
        emit jobChanged(job.examKey, int(job.state), message);
    };

    auto scu = DicomAssociation::makeScu(settings.stationAeTitle, settings.pacs, classes, 10);
    const DicomResult opened = DicomAssociation::open(*scu, settings.pacs);
    if (!opened.ok) {
        fail(opened.message, -1, opened.transient);
        return;
    }
    for (PacsQueue::Object &object : job.objects) {
        if (object.sent)
            continue;
        const QString path = m_queue.pathOf(job, object);
        if (!QFile::exists(path)) {
            scu->releaseAssociation();
            fail(QStringLiteral("待发送的文件丢失：%1").arg(path), -1, false);
            return;
        }
        const T_ASC_PresentationContextID id =
            scu->findAnyPresentationContextID(object.sopClassUid.toLatin1().constData(), "");
        if (id == 0) {
            scu->releaseAssociation();
            fail(QStringLiteral("PACS不接收此类对象（%1）").arg(object.sopClassUid), -1, false);
            return;
        }
        Uint16 status = 0;
        const OFCondition cond = scu->sendSTORERequest(id, OFFilename(QFile::encodeName(path).constData()), nullptr, status);
        if (cond.bad()) {
            scu->abortAssociation();
            fail(QStringLiteral("发送中断：%1").arg(DicomAssociation::describe(cond)), -1, true);
            return;
        }
        // Success and the warnings (0xB000, 0xB006, 0xB007) mean stored.
        if (status != 0 && (status & 0xF000) != 0xB000) {
            scu->releaseAssociation();
            fail(QStringLiteral("PACS拒绝接收（状态 0x%1）").arg(status, 4, 16, QLatin1Char('0')), status, false);
            return;
        }
        object.sent = true;
        m_queue.markObjectSent(job, object);
    }
    scu->releaseAssociation();
    m_queue.finishSent(job);
    emit jobChanged(job.examKey, int(PacsQueue::State::Sent), QString());
}
