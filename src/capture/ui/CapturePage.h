#pragma once

#include "CaptureSession.h"
#include "CaptureSource.h"
#include "CapturedImageList.h"
#include "PictureViewer.h"
#include "ReportPicture.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CanvasWidget;
class QAction;
class Controls;

class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class UserPrompt;
class VideoView;
class Workstation;

// Picture taking on 诊断页: live video in the video area, the capture
// region and its bars, stills, the captured-image list with its menu and
// patient folders, the viewer, and the report picture built by dragging
// stills (or dropping picture files) onto the report canvas.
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
    bool isVideoRunning() const { return m_running; }
    // "采集图像", F4 and the right button on "新建".
    void takeStill();
    // A new examination: both report pictures, or only the earlier one. The
    // form clears the canvases itself.
    void clearReportPicture(bool onlyEarlier);
    // "清空图片": pictures, canvases and the filing caption.
    void clearReportPictureAndCanvases();
    void setCaptureMode(CaptureMode mode);
    // Drops a picture file on the report picture, on the right half or not.
    void dropPicture(const QString &path, bool rightHalf, bool fromList);

    CaptureSession &session() { return m_session; }
    CaptureSource *source() const { return m_source.get(); }
    CapturedImageList &images() { return m_images; }
    ReportPicture &reportPicture() { return m_picture; }
    PictureViewer *viewer() const { return m_viewer; }
    QMenu *listMenu() const { return m_listMenu; }
    QMenu *modeMenu() const { return m_modeMenu; }
    QMenu *canvasMenu() const { return m_canvasMenu; }
    int hoveredItem() const { return m_hovered; }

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
    void setSource(std::unique_ptr<CaptureSource> source);
    void showVideoState();
    void probeFrameSize();
    void applySizes();
    void placeBars();
    void toggleRegionSetting();
    void chooseDevice();
    void chooseFormat();
    bool barEvent(QLabel *bar, QEvent *event);
    bool listEvent(QEvent *event);
    bool canvasEvent(QEvent *event);
    void refreshList();
    void showReportPicture();
    void resetFilingCaption();
    void setHovered(int index);
    void endListDrag();
    void openViewer(const QString &path);
    void askPatientAndMove(CapturedImageList::Scope scope);
    int selectedItem() const;
    QImage frameForStill();
    // The video area as designed: the frame canvas and window-mode stills.
    QSize videoAreaSize() const;

    Controls &m_c;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    CaptureSession m_session;
    std::unique_ptr<CaptureSource> m_source;
    CapturedImageList m_images;
    ReportPicture m_picture;
    RegionBarDrag m_barDrag;

    QGroupBox *m_group;
    QLabel *m_videoArea;
    CanvasWidget *m_canvas;
    CanvasWidget *m_composed;
    CanvasWidget *m_half;
    QListWidget *m_list;
    QPushButton *m_regionButton;
    QRadioButton *m_cardRadio;
    QRadioButton *m_windowRadio;
    QList<QLabel *> m_bars;   // left, top, right, bottom
    VideoView *m_view = nullptr;
    QPointer<PictureViewer> m_viewer;
    QMenu *m_listMenu = nullptr;
    QMenu *m_modeMenu = nullptr;
    QMenu *m_canvasMenu = nullptr;
    QAction *m_cardAction = nullptr;
    QAction *m_windowAction = nullptr;

    bool m_started = false;
    bool m_running = false;
    int m_hovered = -1;
    bool m_dragArmed = false;
    bool m_dragging = false;
    QString m_dragPath;
    QPoint m_barPress;
};
