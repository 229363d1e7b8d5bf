#pragma once

#include "PacsExamination.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The examinations waiting for the archive, kept on disk so that they
// survive a restart or a kill: one folder per examination with its DICOM
// files and a small state file. A folder appears complete or not at all;
// every change of state replaces the state file atomically. A sent
// examination's folder moves, without its DICOM files, under "sent/", and
// its key is added to "sent/keys.log", so that the sender only ever looks
// at what is still to do and a start reads one small file for the states.
class PacsQueue
{
public:
    enum class State { Pending, Sent, Failed };

    struct Object
    {
        QString file;        // inside the job's folder
        QString sopClassUid;
        QString instanceUid;
        bool sent = false;
    };

    struct Job
    {
        QString id;          // the folder's name
        QString examKey;     // the examination's identity
        QByteArray contentDigest;
        QString patientName;
        State state = State::Pending;
        QList<Object> objects;
        int attempts = 0;
        // Associations the archive accepted and then aborted in the middle
        // of a C-STORE, since the last object it took.
        int aborts = 0;
        QDateTime nextAttempt; // UTC
        QString lastError;
        int lastStatus = -1;
        // Kept so that sending the examination again gives the archive the
        // same study and instances.
        PacsIdentities ids;
        QString accessionNumber;
        QString patientId;
        QDate birthDate;
    };

    explicit PacsQueue(QString folder);

    const QString &folder() const { return m_folder; }

    // Builds both objects and queues them under the examination's identity;
    // false (with the reason) when nothing was queued. The same examination
    // with the same content keeps its study and instance UIDs (and what the
    // worklist gave it): one still on its way is left to go, a failed one is
    // sent again. Changed content is a new job with new instances in the same
    // study. A queued job is never replaced or dropped by another.
    bool enqueue(const PacsExamination &exam, const QString &stationAeTitle, QString *error);

    // The jobs still to do (pending or failed), oldest first.
    QList<Job> jobs() const;
    // The newest job of an examination, sent ones included.
    std::optional<Job> findJob(const QString &examKey) const;
    bool load(const QString &id, Job *job) const;
    bool save(const Job &job) const;
    QString pathOf(const Job &job, const Object &object) const;

    // Sends a job again from the start when its files are still there: its
    // objects keep their instance UIDs, so the archive sees the same
    // instances. False when there is no such job, its files are gone, or
    // (with a digest) its content is not that one.
    bool resend(const QString &examKey, const QByteArray &contentDigest = {});

    // The archive took this object: noted at once with one append, before
    // anything slower, so that a kill right after the answer rarely sends
    // it again.
    bool markObjectSent(const Job &job, const Object &object) const;

    // A job the archive has taken whole: its files go, its state moves
    // under "sent/". False, with the reason, when that could not be written.
    bool finishSent(Job job, QString *error = nullptr) const;

    // The newest job's state per examination key.
    QHash<QString, State> statesByExamKey() const;
    // The newest job's last error per examination key, for the jobs still to do.
    QHash<QString, QString> errorsByExamKey() const;

    // Folders left half-built by a kill. Only the queue's owner calls it,
    // before anything else uses the folder.
    void removeLeftovers() const;

    // The key of an examination filed before examinations had identities.
    static QString examKey(const QDateTime &examTime, const QString &name);
    static QString keyOf(const PacsExamination &exam);
    static QString stateText(State state);

private:
    QString sentFolder() const;
    bool restart(Job job);
    static QString keyHash(const QString &examKey);

    QString m_folder;
};
