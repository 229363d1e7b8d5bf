#pragma once

#include "ReceivedObject.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// "设备接收": what the ultrasound machine has sent and the storage service
// made of it — a progress bar while objects arrive faster than they are
// shown, the last refusal, and "待认领", the objects that match no open
// examination, each with its patient's name and time, to assign to the
// examination being written with one click or to discard.
class ReceiveWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReceiveWindow(QWidget *parent = nullptr);

    void setStatus(const QString &text);
    void setProgress(int done, int total);
    void addUnclaimed(const ReceivedObject &object);
    void removeUnclaimed(const QString &path);
    QList<ReceivedObject> unclaimed() const { return m_unclaimed; }

signals:
    void claimRequested(const ReceivedObject &object);
    void discardRequested(const ReceivedObject &object);

private:
    void actOnSelection(bool claim);

    QLabel *m_status;
    QProgressBar *m_progress;
    QListWidget *m_list;
    QList<ReceivedObject> m_unclaimed;
};
