/*
 * Sends queued jobs to the archive from the sender's own thread. drainOnce reads the pending jobs,
 * calls sendJob to open one association per due job, and then arms a single-shot timer for the
 * earliest next due time. Progress goes to disk through PacsQueue (markObjectSent after each
 * stored object, then save or finishSent) and to the window through jobChanged. The settings are
 * the one state shared with other threads and are copied under m_mutex at the start of each pass.
 * m_heldUntil keeps in memory the jobs whose state could not be written, so they are not tried
 * before their time.
 */
#include "PacsSender.h"

#include "DicomAssociation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/scu.h>

#include <QDir>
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

// Doubles from 5 seconds for each attempt after the first and is capped at 600. For example, 1
// attempt gives 5, 3 give 20, and 8 reach 640 in the loop, which is returned as 600; 0 or fewer
// give 5.
int PacsSender::retryDelaySeconds(int attempts)
{
    int delay = 5;
    for (int i = 1; i < attempts && delay < 600; ++i)
        delay *= 2;
    return qMin(delay, 600);
}

void PacsSender::start()
{
    // The folder's leftovers are its owner's (PacsLink) to clear, before
    // this thread starts: the window may be building a job right now.
    if (!m_timer) {
        // Created once, in the sender's thread, because a QTimer belongs to the thread it is made
        // in. Calling start again only schedules another pass.
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &PacsSender::drainOnce);
    }
    // Queued rather than called directly, so the pass runs from the event loop after start
    // returns.
    QTimer::singleShot(0, this, &PacsSender::drainOnce);
}

void PacsSender::wake()
{
    QTimer::singleShot(0, this, &PacsSender::drainOnce);
}

void PacsSender::drainOnce()
{
    // Ignores a call while a pass is already running, and every call once a stop was asked.
    if (m_draining || m_stop)
        return;
    m_draining = true;
    DicomSettings settings;
    {
        QMutexLocker lock(&m_mutex);
        // Copied under the lock so that setSettings from another thread cannot change them in the
        // middle of a pass.
        settings = m_settings;
    }
    QDateTime next;
    QDateTime pause;
    // Without usable settings nothing is sent and next stays invalid, so the timer stops until
    // wake or start.
    if (settings.pacs.usable()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const PacsQueue::Job &job : m_queue.jobs()) {
            if (m_stop)
                break;
            if (job.state != PacsQueue::State::Pending)
                continue;
            const auto held = m_heldUntil.constFind(job.id);
            if (held != m_heldUntil.constEnd() && *held > now)
                continue;
            // A job whose objects all went but was not moved yet: finish it.
            bool allSent = !job.objects.isEmpty();
            // An empty object list never counts as all sent.
            for (const PacsQueue::Object &o : job.objects)
                allSent = allSent && o.sent;
            if (allSent) {
                finish(job);
            } else if (!job.nextAttempt.isValid() || job.nextAttempt <= now) {
                if (!sendJob(job, settings)) {
                    // The archive is away: the others wait for the same retry.
                    pause = QDateTime::currentDateTimeUtc().addSecs(retryDelaySeconds(job.attempts + 1));
                    break;
                }
            }
        }
        // Sleep until the earliest retry; a new job or new settings wake us.
        for (const PacsQueue::Job &job : m_queue.jobs()) {
            if (job.state != PacsQueue::State::Pending)
                continue;
            // Each pending job's due time is its nextAttempt (now if invalid), pushed back to its
            // hold and to this pass's pause. The earliest of these arms the timer.
            QDateTime due = job.nextAttempt.isValid() ? job.nextAttempt : QDateTime::currentDateTimeUtc();
            if (const auto held = m_heldUntil.constFind(job.id); held != m_heldUntil.constEnd() && *held > due)
                due = *held;
            if (pause.isValid() && due < pause)
                due = pause;
            if (!next.isValid() || due < next)
                next = due;
        }
    }
    if (m_timer && !m_stop) {
        if (next.isValid())
            m_timer->start(int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(next), 50, 600000)));
        else
            m_timer->stop();
    }
    m_draining = false;
}

void PacsSender::record(const PacsQueue::Job &job, QString message, const QDateTime &until)
{
    // When save fails, the job's new state exists only in this copy. The hold keeps later passes
    // from acting on the stale job.json before until.
    if (!m_queue.save(job)) {
        message += QStringLiteral("（发送状态无法写入 %1，下次启动时再试）").arg(QDir(m_queue.folder()).filePath(job.id));
        m_heldUntil.insert(job.id, until);
    } else {
        m_heldUntil.remove(job.id);
    }
    emit jobChanged(job.examKey, int(job.state), message);
}

void PacsSender::finish(const PacsQueue::Job &job)
{
    QString error;
    if (m_queue.finishSent(job, &error)) {
        m_heldUntil.remove(job.id);
        emit jobChanged(job.examKey, int(PacsQueue::State::Sent), QString());
        return;
    }
    // The archive has it all; only the note of it is missing. Tried again
    // later without sending anything.
    const int delay = retryDelaySeconds(job.attempts + 1);
    m_heldUntil.insert(job.id, QDateTime::currentDateTimeUtc().addSecs(delay));
    emit jobChanged(job.examKey, int(PacsQueue::State::Pending), QStringLiteral("PACS已全部接收，但%1").arg(error));
}

bool PacsSender::sendJob(PacsQueue::Job job, const DicomSettings &settings)
{
    // The distinct SOP classes of the job, each listed once, handed to makeScu for the
    // association.
    QStringList classes;
    for (const PacsQueue::Object &o : job.objects) {
        if (!classes.contains(o.sopClassUid))
            classes << o.sopClassUid;
    }
    // A failure that will be retried counts an attempt and sets the next due time; any other marks
    // the job Failed. If that state cannot be written, the job is held in memory for a hundred
    // years, which in effect means until the program restarts.
    auto fail = [&](const QString &message, int status, bool retry) {
        job.lastError = message;
        job.lastStatus = status;
        if (retry) {
            ++job.attempts;
            job.nextAttempt = QDateTime::currentDateTimeUtc().addSecs(retryDelaySeconds(job.attempts));
        } else {
            job.state = PacsQueue::State::Failed;
        }
        record(job, message, retry ? job.nextAttempt : QDateTime::currentDateTimeUtc().addYears(100));
    };

    auto scu = DicomAssociation::makeScu(settings.stationAeTitle, settings.pacs, classes, 10);
    const DicomResult opened = DicomAssociation::open(*scu, settings.pacs);
    if (!opened.ok) {
        fail(opened.message, -1, opened.transient);
        // Only a transient failure returns false, which makes drainOnce pause every job. A
        // permanent one marks this job failed and the pass goes on.
        return !opened.transient;
    }
    // Objects already sent (according to job.json or sent.log) are skipped, so an interrupted job
    // continues where it stopped.
    for (PacsQueue::Object &object : job.objects) {
        if (object.sent)
            continue;
        if (m_stop) {
            // Asked to stop: the rest goes at the next start.
            scu->releaseAssociation();
            // Returns without saving. The objects stored so far are in sent.log; the rest stay
            // pending.
            return true;
        }
        const QString path = m_queue.pathOf(job, object);
        if (!QFile::exists(path)) {
            scu->releaseAssociation();
            fail(QStringLiteral("待发送的文件丢失：%1").arg(path), -1, false);
            return true;
        }
        const T_ASC_PresentationContextID id =
            scu->findAnyPresentationContextID(object.sopClassUid.toLatin1().constData(), "");
        // 0 means the archive accepted no presentation context for this class.
        if (id == 0) {
            scu->releaseAssociation();
            fail(QStringLiteral("PACS不接收此类对象（%1）").arg(object.sopClassUid), -1, false);
            return true;
        }
        Uint16 status = 0;
        const OFCondition cond = scu->sendSTORERequest(id, OFFilename(QFile::encodeName(path).constData()), nullptr, status);
        if (cond.bad()) {
            scu->abortAssociation();
            // An archive that takes the association and aborts at the object
            // again and again refuses it (an unknown caller, a full disk):
            // after a few times it is a failure the user is told of.
            ++job.aborts;
            const QString reason = DicomAssociation::describe(cond);
            if (job.aborts >= AbortsBeforeFailure) {
                fail(QStringLiteral("PACS接受连接后连续%1次在接收时中断，已停止重试（请检查PACS是否允许本机AE标题“%2”存储）：%3")
                         .arg(job.aborts)
                         .arg(settings.stationAeTitle, reason),
                     -1, false);
            } else {
                fail(QStringLiteral("发送中断：%1").arg(reason), -1, true);
            }
            return true;
        }
        // Success and the warnings (0xB000, 0xB006, 0xB007) mean stored.
        if (status != 0 && (status & 0xF000) != 0xB000) {
            scu->releaseAssociation();
            fail(QStringLiteral("PACS拒绝接收（状态 0x%1）").arg(status, 4, 16, QLatin1Char('0')), status, false);
            return true;
        }
        object.sent = true;
        // A stored object ends the run of aborts, so only consecutive aborts count toward
        // AbortsBeforeFailure.
        job.aborts = 0;
        // Noted on disk at once; job.json is not rewritten after each object.
        m_queue.markObjectSent(job, object);
    }
    scu->releaseAssociation();
    // Every object is now marked sent in this copy, so finish moves the job under sent/.
    finish(job);
    return true;
}
