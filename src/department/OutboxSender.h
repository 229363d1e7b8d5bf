#pragma once

#include "DepartmentOutbox.h"
#include "RecordFiler.h"

#include <QObject>

class DepartmentStore;
class QTimer;

// Files the room's examinations into the department's database, through
// the outbox while the server cannot be reached: a filing that meets no
// server is kept and the form counts as filed; what waits goes, in order,
// at the next filing, at the login and on a timer, and before any new one.
// While the server is away it tries to connect again on the same timer
// (to whichever listed server accepts writes) and says so.
class OutboxSender : public QObject
{
    Q_OBJECT
public:
    OutboxSender(DepartmentStore &store, DepartmentOutbox &outbox, QObject *parent = nullptr);

    // Files one examination made by RecordFiler::examinationOf.
    FilingOutcome file(const ExamRecord &examination);
    // Sends what waits for the open database; true when nothing waits.
    bool sendNow();
    // The open database's waiting examinations, oldest first.
    QList<DepartmentOutbox::Entry> waiting() const;
    // Their lines in the record tree: the date and name, then "（待发送）".
    QStringList waitingLines() const;
    // The server cannot be reached: what the tree and the hint line say.
    bool away() const { return m_away; }
    QString awayText() const;

    // After a login to the department's database, and at a logout.
    void start();
    void stop();
    void setRetryInterval(int milliseconds);

    static QString waitingLine(const ExamRecord &examination);
    // An examination the server refused (kept aside): its line, with the
    // server's words.
    static QString refusedLine(const DepartmentOutbox::Entry &entry);

signals:
    void waitingChanged();
    // Examinations of the outbox reached the server.
    void sent(int count);
    // One of them filed (before sent), as a filing made now reports it.
    void filed(const FilingOutcome &outcome);
    // The server refused one for what it holds: set aside, its line given.
    void refused(const QString &line);
    void awayChanged(bool away);

private:
    void retry();
    // Looks for a server on a thread of its own: a network that is down
    // lets a connection attempt hang until its timeout, and the window
    // must not wait for it. Connects the store again when one answers.
    void probe();
    void setAway(bool away);
    QString target() const;

    DepartmentStore &m_store;
    DepartmentOutbox &m_outbox;
    QTimer *m_timer;
    bool m_away = false;
    bool m_sending = false;
    bool m_probing = false;
};
