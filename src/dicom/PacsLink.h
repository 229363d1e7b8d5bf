#pragma once

#include "DicomSettings.h"
#include "PacsExamination.h"
#include "PacsQueue.h"

#include <QHash>
#include <QObject>
#include <QThread>

class PacsSender;

// The archive link of a running workstation: the send queue in the
// accessory folder and its sender on a thread of its own. Queuing writes
// the objects to disk and returns; the sending never holds up the room.
class PacsLink : public QObject
{
    Q_OBJECT
public:
    PacsLink(const QString &queueFolder, const DicomSettings &settings, QObject *parent = nullptr);
    ~PacsLink() override;

    const DicomSettings &settings() const { return m_settings; }
    void setSettings(const DicomSettings &settings);

    // Queues an examination; false, with the reason, when nothing was queued.
    bool enqueue(const PacsExamination &exam, QString *error);
    // Sends an examination's newest job again; false when none was queued.
    bool resend(const QString &examKey);
    // The state of an examination, or -1 when it was never queued.
    int stateOf(const QString &examKey) const;
    QString stateTextOf(const QString &examKey) const;

signals:
    void stateChanged(const QString &examKey, const QString &message);

private:
    PacsQueue m_queue;
    DicomSettings m_settings;
    QThread m_thread;
    PacsSender *m_sender;
    QHash<QString, PacsQueue::State> m_states;
};
