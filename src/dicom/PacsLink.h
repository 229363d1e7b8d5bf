#pragma once

#include "DicomSettings.h"
#include "PacsExamination.h"
#include "PacsQueue.h"

#include <QHash>
#include <QObject>

class PacsSender;
class QThread;

// The archive link of a running workstation: the send queue in the
// accessory folder and its sender on a thread of its own. Queuing writes
// the objects to disk and returns; the sending never holds up the room.
// The link owns the queue folder: it clears what a kill left half-built
// before the sender starts.
class PacsLink : public QObject
{
    Q_OBJECT
public:
    PacsLink(const QString &queueFolder, const DicomSettings &settings, QObject *parent = nullptr);
    // Waits at most about a second for the sender: a conversation with an
    // archive that does not answer is left to its timeout, and what it was
    // sending goes again at the next start.
    ~PacsLink() override;

    static constexpr int StopWaitMs = 1000;

    const DicomSettings &settings() const { return m_settings; }
    void setSettings(const DicomSettings &settings);

    // Queues an examination under its identity; false, with the reason,
    // when nothing was queued.
    bool enqueue(const PacsExamination &exam, QString *error);
    // Sends an examination's newest job again when it has this content
    // (any content with an empty digest); false when there is none to send.
    bool resend(const QString &examKey, const QByteArray &contentDigest = {});
    // The state of an examination, or -1 when it was never queued.
    int stateOf(const QString &examKey) const;
    QString stateTextOf(const QString &examKey) const;
    // Why the last try failed, in words for the user; empty when it did not.
    QString messageOf(const QString &examKey) const;

signals:
    void stateChanged(const QString &examKey, const QString &message);

private:
    void note(const QString &examKey, PacsQueue::State state, const QString &message);

    PacsQueue m_queue;
    DicomSettings m_settings;
    QThread *m_thread;
    PacsSender *m_sender;
    QHash<QString, PacsQueue::State> m_states;
    QHash<QString, QString> m_messages;
};
