#pragma once

#include "CaptureSource.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class Controls;
class QGroupBox;
class QLabel;
class QPushButton;
class VideoView;
class Workstation;

// The live video of 诊断页: the capture source and the capture window on
// the video area, "启动视频" and its right-button stop, the device and
// format choosers, the group's caption and the controls that only make sense
// while the video runs, and the frames stills are cut from.
class VideoController : public QObject
{
    Q_OBJECT
public:
    VideoController(Controls &controls, Workstation &workstation, QObject *parent = nullptr);
    ~VideoController() override;

    // Makes the capture window once and starts the video.
    void start();
    void startVideo();
    void stopVideo();
    bool isRunning() const { return m_running; }
    // The capture window has been made (a still needs it).
    bool hasView() const { return m_view != nullptr; }
    CaptureSource *source() const { return m_source.get(); }

    // The frame size card mode works with: the newest frame written to the
    // scratch bitmap while the video runs (waiting up to three seconds for a
    // first frame, else waitMs for a fresh one), then whatever that file holds.
    QSize cardFrameSize(int waitMs);
    // The video area as designed: the frame canvas and window-mode stills.
    QSize areaSize() const;
    // A screen copy of the capture window at the video area's designed size
    // (window mode) or the newest frame through the scratch bitmap (card).
    QImage frameForStill(bool windowMode);

    // Our own device and format choosers; tests answer them directly.
    std::function<int(const QString &title, const QStringList &items, int current)> choose;

signals:
    // After every attempt to start, with its outcome.
    void started(bool running);
    // "停止" or a device that went away while running.
    void stopped();
    // A device or format was chosen (or the chooser closed).
    void sourceChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setSource(std::unique_ptr<CaptureSource> source);
    void showState();
    void showStopped();
    void chooseDevice();
    void chooseFormat();

    Controls &m_c;
    Workstation &m_ws;
    std::unique_ptr<CaptureSource> m_source;
    QGroupBox *m_group;
    QLabel *m_area;
    QPushButton *m_startButton;
    QWidget *m_background;
    // "无法连接视频设备哦" and why, shown while the video does not run.
    QList<QLabel *> m_failureLabels;
    // Shown only while the video runs.
    QList<QWidget *> m_runningControls;
    VideoView *m_view = nullptr;
    bool m_started = false;
    bool m_running = false;
};
