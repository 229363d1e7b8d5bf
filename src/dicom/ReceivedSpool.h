#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// The folder where objects from the ultrasound machine wait until they are
// shown: each arrives in "接收中" under a name of its own and is renamed into
// the folder only when it is whole and flushed to disk, so a kill leaves
// either the whole object or none; what was half received is swept away
// the next time the service starts.
class ReceivedSpool
{
public:
    explicit ReceivedSpool(const QString &folder);

    QString folder() const { return m_folder; }
    // Makes the folders and sweeps half-received files away.
    bool prepare(QString *error);
    // A fresh name in the arrival folder.
    QString incomingPath();
    // Flushes the arrived file and renames it into the spool under its
    // instance UID; the spooled path, empty with a reason on failure.
    QString commit(const QString &incoming, const QString &sopInstanceUid, QString *error);
    // Every whole object in the spool, oldest first.
    QStringList pending() const;

private:
    QString m_folder;
    std::atomic<unsigned> m_counter{0};
};
