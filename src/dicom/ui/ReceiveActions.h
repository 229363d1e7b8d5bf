#pragma once

#include "DicomSettings.h"
#include "ExamMatch.h"
#include "ReceivedObject.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

class CapturePage;
class Controls;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DicomActions;
class FrameStrip;
class MeasurementPanel;
class ReceiveWindow;
class StorageService;
class Workstation;

// The machine's pictures and measurements in the main window: the storage
// service runs while 设置 switches it on; each object it spools is read on
// a worker thread and, when it belongs to the examination being written, a
// single frame becomes a still of the captured-image list, a loop opens the
// frame strip, and a structured report's measurements go to the list beside
// the findings. What matches no open examination waits in "待认领".
class ReceiveActions : public QObject
{
    Q_OBJECT
public:
    ReceiveActions(Controls &controls, Workstation &workstation, DicomActions &dicom, CapturePage &capture,
                   QObject *parent = nullptr);
    ~ReceiveActions() override;

    StorageService &service() { return *m_service; }
    ReceiveWindow *window() const;
    MeasurementPanel *measurements() const { return m_panel; }
    // The window of the list in the small layout (null in the large, where
    // the list is the page "测量值" of the template tab control).
    QWidget *measurementWindow() const;
    FrameStrip *frameStrip() const;
    // Objects spooled and objects shown (or set aside) since the start.
    int received() const { return m_total; }
    int handled() const { return m_done; }

    // Starts, restarts or stops the service after the settings.
    void applySettings(const DicomSettings &settings);
    OpenExamination openExamination() const;
    void showWindow();
    void showMeasurements();

signals:
    void hint(const QString &text);

private:
    struct Outcome;
    void enqueue(const QString &path, bool claimed);
    void deliver(const Outcome &outcome);
    void keepFrames(const ReceivedObject &object, const QList<int> &frames);
    void finishOne();
    void showCount();
    void discard(const ReceivedObject &object);

    // The controls of 诊断页 the actions work with, looked up once when they are built.
    struct Page
    {
        QWidget *examPage;
        QPushButton *receiveButton;
        QLineEdit *name;
        QPlainTextEdit *findings;
    };
    static Page pageOf(const Controls &c);

    const Page m_page;
    Workstation &m_ws;
    DicomActions &m_dicom;
    CapturePage &m_capture;
    StorageService *m_service;
    QThreadPool m_worker;
    QPointer<ReceiveWindow> m_window;
    QPointer<QWidget> m_measurementWindow;
    // The large layout's template tabs; none in the small layout.
    class QTabWidget *m_templateTabs = nullptr;
    MeasurementPanel *m_panel;
    QPointer<FrameStrip> m_strip;
    DicomReceiver m_running;
    QString m_station;
    bool m_listening = false;
    int m_total = 0;
    int m_done = 0;
};
