/*
 * Keeps the send queue on disk as one folder per job under m_folder, each holding the DICOM files,
 * a job.json state file and, once objects go out, a sent.log of their instance UIDs. enqueue
 * builds a job in a hidden ".new-" folder and renames it into place, so jobs() and load() only see
 * finished folders; save() rewrites job.json through AtomicFile on every change. Folder names
 * begin with a UTC timestamp, so name order is creation order and every lookup by key lets the
 * last match win. finishSent moves a finished job under "sent/", prefixed with a hash of its key
 * so findJob can find it with a glob, and appends the key to sent/keys.log, which statesByExamKey
 * reads before the live jobs.
 */
#include "PacsQueue.h"

#include "AtomicFile.h"
#include "PacsObjectWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString StateFile = QStringLiteral("job.json");
// Prefix of a folder still being built. The leading dot makes jobs() skip it and lets
// removeLeftovers find it.
const QString BuildPrefix = QStringLiteral(".new-");

// Any state other than Sent or Failed is written as "pending", the same text that stateFromName
// falls back to.
QString stateName(PacsQueue::State state)
{
    switch (state) {
    case PacsQueue::State::Sent: return QStringLiteral("sent");
    case PacsQueue::State::Failed: return QStringLiteral("failed");
    case PacsQueue::State::Pending: break;
    }
    return QStringLiteral("pending");
}

// Unknown or missing text reads as Pending, so a job.json with a damaged state field is treated as
// still to send.
PacsQueue::State stateFromName(const QString &name)
{
    if (name == QLatin1String("sent"))
        return PacsQueue::State::Sent;
    if (name == QLatin1String("failed"))
        return PacsQueue::State::Failed;
    return PacsQueue::State::Pending;
}

// Writes every field that load reads back. The digest is stored as hex text and nextAttempt as an
// ISO date in UTC, which load parses with Qt::ISODate.
QByteArray toJson(const PacsQueue::Job &job)
{
    QJsonArray objects;
    for (const PacsQueue::Object &o : job.objects) {
        objects.append(QJsonObject{{QStringLiteral("file"), o.file},
                                   {QStringLiteral("class"), o.sopClassUid},
                                   {QStringLiteral("uid"), o.instanceUid},
                                   {QStringLiteral("sent"), o.sent}});
    }
    QJsonObject root{{QStringLiteral("exam"), job.examKey},
                     {QStringLiteral("digest"), QString::fromLatin1(job.contentDigest.toHex())},
                     {QStringLiteral("instanceNumber"), job.ids.instanceNumber},
                     {QStringLiteral("aborts"), job.aborts},
                     {QStringLiteral("name"), job.patientName},
                     {QStringLiteral("state"), stateName(job.state)},
                     {QStringLiteral("objects"), objects},
                     {QStringLiteral("attempts"), job.attempts},
                     {QStringLiteral("next"), job.nextAttempt.toUTC().toString(Qt::ISODate)},
                     {QStringLiteral("error"), job.lastError},
                     {QStringLiteral("status"), job.lastStatus},
                     {QStringLiteral("study"), job.ids.studyInstanceUid},
                     {QStringLiteral("docSeries"), job.ids.documentSeriesUid},
                     {QStringLiteral("docInstance"), job.ids.documentInstanceUid},
                     {QStringLiteral("imageSeries"), job.ids.imageSeriesUid},
                     {QStringLiteral("imageInstance"), job.ids.imageInstanceUid},
                     {QStringLiteral("accession"), job.accessionNumber},
                     {QStringLiteral("patientId"), job.patientId},
                     {QStringLiteral("birth"), job.birthDate.toString(Qt::ISODate)}};
    return QJsonDocument(root).toJson();
}

// Flushes a directory's entries to disk so that a rename or a new folder inside it is durable.
// Failures to open or sync are ignored.
void syncDirectory(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool writeJson(const QString &path, const PacsQueue::Job &job)
{
    return AtomicFile::write(path, toJson(job));
}

} // namespace

PacsQueue::PacsQueue(QString folder)
    : m_folder(std::move(folder))
{
}

// Formats the time as digits from year to second with no separators, then '|' and the name
// unchanged. Two examinations with the same name in the same second therefore get the same key.
QString PacsQueue::examKey(const QDateTime &examTime, const QString &name)
{
    return examTime.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('|') + name;
}

// The examination's own examUid wins. Only when it is empty does the time-and-name key take its
// place.
QString PacsQueue::keyOf(const PacsExamination &exam)
{
    return exam.examUid.isEmpty() ? examKey(exam.examTime, exam.name) : exam.examUid;
}

// Texts for showing a state to the user. Unlike stateName's texts, these are never stored.
QString PacsQueue::stateText(State state)
{
    switch (state) {
    case State::Sent: return QStringLiteral("已发送");
    case State::Failed: return QStringLiteral("发送失败");
    case State::Pending: break;
    }
    return QStringLiteral("待发送");
}

bool PacsQueue::enqueue(const PacsExamination &exam, const QString &stationAeTitle, QString *error)
{
    const QString key = keyOf(exam);
    const std::optional<Job> previous = findJob(key);
    // A previous job counts as known only when it recorded a study UID, because the branch below
    // copies its identities.
    const bool known = previous && !previous->ids.studyInstanceUid.isEmpty();
    const bool sameContent = known && previous->contentDigest == exam.contentDigest;
    // The same examination with the same content: what is on its way goes
    // as it is; a failed job goes again with its own files.
    if (sameContent && previous->state == State::Pending)
        return true;
    // When restart cannot reuse the failed job because one of its files is gone, control falls
    // through. A fresh job is then built with the same identities, since sameContent skips the
    // new-UID branch.
    if (sameContent && previous->state == State::Failed && restart(*previous))
        return true;

    // A previous job that was already sent also reaches this point when its content is the same.
    // It gets a new folder under its old instance UIDs.
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("无法建立发送队列文件夹 %1").arg(m_folder);
        return false;
    }
    // The folder id is the UTC time to the millisecond, '-', and the first 8 characters of a
    // UUID's hex form. The timestamp prefix makes jobs() list folders in creation order, and the
    // UUID part keeps apart two ids made in the same millisecond.
    const QString id = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // The job is built under the hidden prefix and renamed to its id only after every file is
    // written, so a reader never loads a half-written job.
    const QString building = QDir(m_folder).filePath(BuildPrefix + id);
    if (!QDir().mkpath(building)) {
        *error = QStringLiteral("无法建立发送队列文件夹 %1").arg(building);
        return false;
    }
    // A copy, so that fields missing from this call can be filled from the previous job without
    // touching the caller's examination.
    PacsExamination filled = exam;
    PacsIdentities ids;
    if (known) {
        ids = previous->ids;
        // A study UID that comes with the examination overrides the remembered one.
        if (!exam.studyInstanceUid.isEmpty())
            ids.studyInstanceUid = exam.studyInstanceUid;
        if (!sameContent) {
            // A report changed after it was queued: new instances in the same
            // study and series, the later one being the valid one.
            ids.documentInstanceUid = newDicomUid();
            ids.imageInstanceUid = newDicomUid();
            // Each change of content raises the instance number by one, for example from 1 for the
            // first job to 2 after the first edit. The series UIDs stay the same.
            ++ids.instanceNumber;
        }
        if (filled.accessionNumber.isEmpty())
            filled.accessionNumber = previous->accessionNumber;
        if (filled.patientId.isEmpty())
            filled.patientId = previous->patientId;
        if (!filled.birthDate.isValid())
            filled.birthDate = previous->birthDate;
    } else {
        ids = newPacsIdentities(exam.studyInstanceUid);
    }
    Job job;
    job.id = id;
    job.ids = ids;
    job.contentDigest = exam.contentDigest;
    job.accessionNumber = filled.accessionNumber;
    job.patientId = filled.patientId;
    job.birthDate = filled.birthDate;
    job.examKey = key;
    job.patientName = exam.name;
    // Due at once, so the sender picks it up on its next pass.
    job.nextAttempt = QDateTime::currentDateTimeUtc();
    // The report object is always at index 0 and the picture, when present, at index 1; the writes
    // below rely on these positions. The class UIDs are DICOM's Encapsulated PDF and Secondary
    // Capture storage classes.
    job.objects = {
        {QStringLiteral("report.dcm"), QStringLiteral("1.2.840.10008.5.1.4.1.1.104.1"), ids.documentInstanceUid, false},
    };
    // An examination filed without a picture sends its report alone.
    if (!exam.picture.isNull())
        job.objects << Object{QStringLiteral("picture.dcm"), QStringLiteral("1.2.840.10008.5.1.4.1.1.7"), ids.imageInstanceUid, false};
    QDir dir(building);
    // Evaluation stops at the first failure. The picture is written only after the report
    // succeeded, and job.json only after all DICOM files, so an existing job.json means its
    // objects were written.
    const bool written = PacsObjectWriter::writeReportDocument(dir.filePath(job.objects[0].file), filled, ids, stationAeTitle, error)
        && (exam.picture.isNull()
            || PacsObjectWriter::writePictureImage(dir.filePath(job.objects[1].file), filled, ids, stationAeTitle, error))
        && writeJson(dir.filePath(StateFile), job);
    // The rename makes the job visible in one step. If it fails, the complete folder is still
    // deleted under its hidden name.
    if (!written || !QDir(m_folder).rename(BuildPrefix + id, id)) {
        // When every file was written, the failure can only be the rename, which is reported with
        // the queue folder.
        if (written)
            *error = QStringLiteral("无法加入发送队列 %1").arg(m_folder);
        dir.removeRecursively();
        return false;
    }
    // Makes the rename itself durable.
    syncDirectory(m_folder);
    return true;
}

QList<PacsQueue::Job> PacsQueue::jobs() const
{
    QList<Job> out;
    // Sorted by name, which the timestamp at the start of each id turns into oldest first.
    const QStringList names = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        // Skips folders still being built (leading dot) and the folder that holds sent jobs.
        if (name.startsWith(QLatin1Char('.')) || name == QLatin1String("sent"))
            continue;
        Job job;
        // Folders without a readable, non-empty job.json are left out silently.
        if (load(name, &job))
            out << job;
    }
    return out;
}

bool PacsQueue::load(const QString &id, Job *job) const
{
    // id may also be a path such as "sent/<folder>"; findJob uses this to read jobs that were
    // already sent.
    QFile file(QDir(m_folder).filePath(id + QLatin1Char('/') + StateFile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Unparsable JSON gives an empty object, which is treated as no job.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.isEmpty())
        return false;
    job->id = id;
    job->examKey = root.value(QStringLiteral("exam")).toString();
    job->contentDigest = QByteArray::fromHex(root.value(QStringLiteral("digest")).toString().toLatin1());
    // Missing numbers default to instance number 1 and to status -1, the value that restart and
    // connection failures also use.
    job->ids.instanceNumber = root.value(QStringLiteral("instanceNumber")).toInt(1);
    job->aborts = root.value(QStringLiteral("aborts")).toInt();
    job->patientName = root.value(QStringLiteral("name")).toString();
    job->state = stateFromName(root.value(QStringLiteral("state")).toString());
    job->attempts = root.value(QStringLiteral("attempts")).toInt();
    job->nextAttempt = QDateTime::fromString(root.value(QStringLiteral("next")).toString(), Qt::ISODate);
    job->lastError = root.value(QStringLiteral("error")).toString();
    job->lastStatus = root.value(QStringLiteral("status")).toInt(-1);
    job->ids.studyInstanceUid = root.value(QStringLiteral("study")).toString();
    job->ids.documentSeriesUid = root.value(QStringLiteral("docSeries")).toString();
    job->ids.documentInstanceUid = root.value(QStringLiteral("docInstance")).toString();
    job->ids.imageSeriesUid = root.value(QStringLiteral("imageSeries")).toString();
    job->ids.imageInstanceUid = root.value(QStringLiteral("imageInstance")).toString();
    job->accessionNumber = root.value(QStringLiteral("accession")).toString();
    job->patientId = root.value(QStringLiteral("patientId")).toString();
    job->birthDate = QDate::fromString(root.value(QStringLiteral("birth")).toString(), Qt::ISODate);
    job->objects.clear();
    QFile sentLog(QDir(m_folder).filePath(id + QStringLiteral("/sent.log")));
    // sent.log is absent until something was sent. An empty array then matches no UID.
    const QByteArray sentUids = sentLog.open(QIODevice::ReadOnly) ? sentLog.readAll() : QByteArray();
    const QList<QByteArray> sentList = sentUids.split('\n');
    for (const QJsonValue &v : root.value(QStringLiteral("objects")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString uid = o.value(QStringLiteral("uid")).toString();
        // An object counts as sent when job.json says so or when its UID has a line in sent.log.
        // markObjectSent only appends to the log, so this merge is where its note takes effect
        // after a restart.
        job->objects << Object{o.value(QStringLiteral("file")).toString(), o.value(QStringLiteral("class")).toString(), uid,
                               o.value(QStringLiteral("sent")).toBool() || sentList.contains(uid.toLatin1())};
    }
    return true;
}

bool PacsQueue::save(const Job &job) const
{
    // Replaces only job.json, atomically; the DICOM files are untouched.
    return writeJson(QDir(m_folder).filePath(job.id + QLatin1Char('/') + StateFile), job);
}

QString PacsQueue::pathOf(const Job &job, const Object &object) const
{
    return QDir(m_folder).filePath(job.id + QLatin1Char('/') + object.file);
}

bool PacsQueue::resend(const QString &key, const QByteArray &contentDigest)
{
    QList<Job> all = jobs();
    // Walks newest first, and every branch returns at the first job of the key. An older job is
    // never restarted while a newer one exists.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->examKey != key)
            continue;
        // A digest that differs from the newest job's means the content changed since then, so
        // nothing is restarted.
        if (!contentDigest.isEmpty() && it->contentDigest != contentDigest)
            return false;
        if (it->state == State::Pending)
            return true; // already on its way
        return restart(*it);
    }
    return false;
}

bool PacsQueue::restart(Job job)
{
    // Every file must still exist. This is checked before anything changes, so a job with a
    // missing file is left as it was.
    for (const Object &o : std::as_const(job.objects)) {
        if (!QFile::exists(pathOf(job, o)))
            return false;
    }
    for (Object &o : job.objects)
        o.sent = false;
    // The log is removed as well, because otherwise load would merge its UIDs back and mark the
    // objects sent again.
    QFile::remove(QDir(m_folder).filePath(job.id + QStringLiteral("/sent.log")));
    job.state = State::Pending;
    job.attempts = 0;
    job.aborts = 0;
    job.lastError.clear();
    job.lastStatus = -1;
    // Due now, with the counters cleared, so retry delays start again from the shortest.
    job.nextAttempt = QDateTime::currentDateTimeUtc();
    return save(job);
}

QHash<QString, QString> PacsQueue::errorsByExamKey() const
{
    // Later inserts overwrite earlier ones, so each key ends up with its newest job's error. Sent
    // jobs are not listed by jobs() and contribute nothing.
    QHash<QString, QString> errors;
    for (const Job &job : jobs())
        errors.insert(job.examKey, job.lastError); // jobs come oldest first
    return errors;
}

QHash<QString, PacsQueue::State> PacsQueue::statesByExamKey() const
{
    QHash<QString, State> states;
    // Keys from sent/keys.log are read first as Sent, so any job of the same key still in the
    // queue overrides them with its own state.
    QFile log(QDir(sentFolder()).filePath(QStringLiteral("keys.log")));
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                states.insert(QString::fromUtf8(line), State::Sent);
        }
    }
    for (const Job &job : jobs())
        states.insert(job.examKey, job.state); // jobs come oldest first
    return states;
}

bool PacsQueue::markObjectSent(const Job &job, const Object &object) const
{
    // One line per UID, written by a single write call on an O_APPEND descriptor, without fsync.
    const QByteArray line = object.instanceUid.toLatin1() + '\n';
    const int fd = ::open(QFile::encodeName(QDir(m_folder).filePath(job.id + QStringLiteral("/sent.log"))).constData(),
                          O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure.
    const bool ok = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    ::close(fd);
    return ok;
}

QString PacsQueue::sentFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("sent"));
}

QString PacsQueue::keyHash(const QString &examKey)
{
    // The first 16 hex characters of the SHA-1 of the UTF-8 key give a fixed-length,
    // file-name-safe prefix for sent folders. Different keys can share a prefix, so findJob still
    // compares the full key.
    return QString::fromLatin1(QCryptographicHash::hash(examKey.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

bool PacsQueue::finishSent(Job job, QString *error) const
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The state is saved as Sent before any file is removed. If that save fails, nothing is
    // deleted and the job still reads as it did.
    job.state = State::Sent;
    job.lastError.clear();
    job.lastStatus = 0;
    if (!save(job))
        return failed(QStringLiteral("无法写入发送状态 %1").arg(QDir(m_folder).filePath(job.id)));
    // Removal failures are ignored; the folder still moves.
    for (const Object &o : std::as_const(job.objects))
        QFile::remove(pathOf(job, o));
    if (!QDir().mkpath(sentFolder()))
        return failed(QStringLiteral("无法建立文件夹 %1").arg(sentFolder()));
    // The key goes into the log first: a kill between the two steps leaves
    // a sent job at the top, which the sender finishes again without sending.
    const QString logPath = QDir(sentFolder()).filePath(QStringLiteral("keys.log"));
    QFile log(logPath);
    const QByteArray line = job.examKey.toUtf8() + '\n';
    // Append, flush and fsync must all succeed, so a key counted as logged is on disk before the
    // folder moves.
    const bool logged = log.open(QIODevice::Append) && log.write(line) == line.size() && log.flush()
        && ::fsync(log.handle()) == 0;
    log.close();
    if (!logged)
        return failed(QStringLiteral("无法写入发送记录 %1").arg(logPath));
    // The target inside sent/ is the key hash, '-', then the job id. The id keeps the folders of
    // one key in time order.
    const QString target = QStringLiteral("sent/") + keyHash(job.examKey) + QLatin1Char('-') + job.id;
    if (!QDir(m_folder).rename(job.id, target))
        return failed(QStringLiteral("无法移动已发送的任务 %1").arg(QDir(m_folder).filePath(job.id)));
    syncDirectory(m_folder);
    return true;
}

std::optional<PacsQueue::Job> PacsQueue::findJob(const QString &key) const
{
    // Every match overwrites found, so the newest queued job wins.
    std::optional<Job> found;
    for (const Job &j : jobs()) {
        if (j.examKey == key)
            found = j;
    }
    if (found)
        return found;
    // Only folders carrying this key's hash are listed. Another key can match only on a
    // hash-prefix collision, which the examKey check below filters out.
    const QStringList sent = QDir(sentFolder()).entryList({keyHash(key) + QStringLiteral("-*")}, QDir::Dirs, QDir::Name);
    // Reverse name order visits the newest sent job first.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
        Job job;
        if (load(QStringLiteral("sent/") + *it, &job) && job.examKey == key)
            return job;
    }
    return std::nullopt;
}

void PacsQueue::removeLeftovers() const
{
    // QDir::Hidden is needed because the prefix starts with a dot, and on Unix entryList leaves
    // such names out otherwise.
    const QStringList names = QDir(m_folder).entryList({BuildPrefix + QLatin1Char('*')},
                                                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        QDir(QDir(m_folder).filePath(name)).removeRecursively();
}
