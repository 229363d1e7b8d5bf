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
        QString examKey;
        QString patientName;
        State state = State::Pending;
        QList<Object> objects;
        int attempts = 0;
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

    // Builds both objects and queues them; false (with the reason) when
    // nothing was queued. An examination queued before keeps its study and
    // instance UIDs (and what the worklist gave it); its old job is replaced.
    // One still on its way is left alone.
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
    // instances. False when there is no such job or its files are gone.
    bool resend(const QString &examKey);

    // The archive took this object: noted at once with one append, before
    // anything slower, so that a kill right after the answer rarely sends
    // it again.
    bool markObjectSent(const Job &job, const Object &object) const;

    // A job the archive has taken whole: its files go, its state moves
    // under "sent/".
    bool finishSent(Job job) const;

    // The newest job's state per examination key.
    QHash<QString, State> statesByExamKey() const;

    // Folders left half-built by a kill.
    void removeLeftovers() const;

    static QString examKey(const QDateTime &examTime, const QString &name);
    static QString stateText(State state);

private:
    QString sentFolder() const;
    static QString keyHash(const QString &examKey);

    QString m_folder;
};
