#pragma once

#include "CaptureSession.h"
#include "CaptureSource.h"
#include "CapturedImageList.h"
#include "ReportPicture.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

class CanvasWidget;
class PictureViewer;
class QAction;
class Controls;
class QMenu;
class QPushButton;
class QRadioButton;
class RegionBars;
class StillListView;
class UserPrompt;
class VideoController;
class Workstation;

// Picture taking on 诊断页: live video in the video area, the capture
// region and its bars, stills, the captured-image list with its menu and
// patient folders, the viewer, and the report picture built by dragging
// stills (or dropping picture files) onto the report canvas. The video, the
// bars and the list are each a class of their own; the page keeps the
// report canvas, the capture mode and the wiring between them.
class CapturePage : public QObject
{
    Q_OBJECT
public:
    CapturePage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent = nullptr);
    ~CapturePage() override;

    // First activation of the main window: the capture window is made once
    // and the video started.
    void start();
    void startVideo();
    void stopVideo();
    bool isVideoRunning() const;
    // "采集图像", F4 and the right button on "新建".
    void takeStill();
    // A still that came whole from the ultrasound machine: saved and listed
    // as a still from the video is. The file's path, empty when it could not
    // be written.
    QString addStill(const QImage &still);
    // A new examination: both report pictures, or only the earlier one. The
    // form clears the canvases itself.
    void clearReportPicture(bool onlyEarlier);
    // "清空图片": pictures, canvases and the filing caption.
    void clearReportPictureAndCanvases();
    void setCaptureMode(CaptureMode mode);
    // Drops a picture file on the report picture, on the right half or not.
    void dropPicture(const QString &path, bool rightHalf, bool fromList);

    CaptureSession &session() { return m_session; }
    CaptureSource *source() const;
    CapturedImageList &images() { return m_images; }
    ReportPicture &reportPicture() { return m_picture; }
    PictureViewer *viewer() const;
    QMenu *listMenu() const;
    QMenu *modeMenu() const { return m_modeMenu; }
    QMenu *canvasMenu() const { return m_canvasMenu; }
    int hoveredItem() const;

    // Our own device and format choosers; tests answer them directly.
    std::function<int(const QString &title, const QStringList &items, int current)> choose;
    // The clock that names stills.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

signals:
    void hint(const QString &text);
    void videoStateChanged(bool running);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void wireControls();
    void probeFrameSize();
    void applySizes();
    bool canvasEvent(QEvent *event);
    void showReportPicture();
    void resetFilingCaption();

    Controls &m_c;
    UserPrompt &m_prompt;
    CaptureSession m_session;
    CapturedImageList m_images;
    ReportPicture m_picture;

    CanvasWidget *m_canvas;
    CanvasWidget *m_composed;
    CanvasWidget *m_half;
    QPushButton *m_stillButton;
    QRadioButton *m_cardRadio;
    QRadioButton *m_windowRadio;
    QWidget *m_tabs;
    QPushButton *m_fileButton;
    QMenu *m_modeMenu = nullptr;
    QMenu *m_canvasMenu = nullptr;
    QAction *m_cardAction = nullptr;
    QAction *m_windowAction = nullptr;

    std::unique_ptr<VideoController> m_video;
    std::unique_ptr<RegionBars> m_bars;
    std::unique_ptr<StillListView> m_list;
};
