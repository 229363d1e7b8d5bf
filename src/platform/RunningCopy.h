#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The copy of the workstation that holds the single-instance lock listens on
// a local socket; a second start, refused by the lock, asks it through that
// socket to bring its window to the front before ending silently.
class RunningCopy : public QObject
{
    Q_OBJECT
public:
    // The socket's name for a lock file: one per user and lock, so that the
    // copy that holds a lock is the one a refused start reaches.
    static QString socketName(const QString &lockPath);

    // Asks the running copy to show its window; false when none answered
    // within the time allowed.
    static bool askToShow(const QString &socketName, int timeoutMs = 1000);

    explicit RunningCopy(QObject *parent = nullptr);
    // Starts listening (replacing a socket left behind by a copy that died).
    bool listen(const QString &socketName);

signals:
    void showRequested();

private:
    QLocalServer *m_server;
};
