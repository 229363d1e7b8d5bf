/*
 * Ties the capture controls to the picture workflow. Video control, region bars and the still list
 * are built as helpers and wired to this page. Stills taken from the running video are saved
 * through the session and appended to the image list. Files dropped on the report canvas feed a
 * ReportPicture, whose composed image is shown there and on a hidden work canvas. The session's
 * derived sizes reach both work canvases and the report picture through applySizes, which runs
 * after each mode, source or region change.
 */
#include "CapturePage.h"

#include "CanvasWidget.h"
#include "CaptureControlsTable.h"
#include "Controls.h"
#include "PictureViewer.h"
#include "RegionBars.h"
#include "StillListView.h"
#include "UserPrompt.h"
#include "VideoController.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The filing button's default caption. resetFilingCaption restores it whenever the report picture
// changes through the list, the menu or a double click.
const QString FileCaption = QStringLiteral("记录备案");
const QString StillHint = QStringLiteral("如果对所采集的图像位置不满意，可点击<采集区域>按钮重新设置。");

// The sizes that follow from the report canvas are those of the picture it
// holds, never of the canvas as the window happens to show it.
QSize reportCanvasSize(const Controls &c)
{
    return c.must<CanvasWidget>(QStringLiteral("诊断画板"))->imageSize();
}

} // namespace

CapturePage::CapturePage(Controls &controls, Workstation &workstation, UserPrompt &prompt, QObject *parent)
    : QObject(parent)
    , m_c((controls.addControls(CaptureControlsTable::controls()), controls))
    , m_prompt(prompt)
    , m_session(workstation, reportCanvasSize(controls))
    , m_images(controls.small() ? 64 : 75)
    , m_canvas(controls.must<CanvasWidget>(QStringLiteral("诊断画板")))
    , m_composed(controls.must<CanvasWidget>(QStringLiteral("模拟诊断画板")))
    , m_half(controls.must<CanvasWidget>(QStringLiteral("合并图片画板")))
    , m_stillButton(controls.must<QPushButton>(QStringLiteral("采集图像按钮")))
    , m_cardRadio(controls.must<QRadioButton>(QStringLiteral("采集卡取图单选框")))
    , m_windowRadio(controls.must<QRadioButton>(QStringLiteral("视频框取图单选框")))
    , m_tabs(controls.must<QWidget>(QStringLiteral("主高级选择夹")))
    , m_fileButton(controls.must<QPushButton>(QStringLiteral("记录备案按钮")))
{
    // The composed picture and its half are work canvases, never shown: they
    // keep the sizes the capture session gives them at any window size.
    m_composed->hide();
    m_half->hide();
    m_c.scaler().forget(m_composed);
    m_c.scaler().forget(m_half);

    m_canvas->setAcceptDrops(true);
    // Drag, drop and double-click events on the report canvas reach canvasEvent through
    // eventFilter.
    m_canvas->installEventFilter(this);

    m_video = std::make_unique<VideoController>(m_c, workstation);
    m_bars = std::make_unique<RegionBars>(m_c, m_session, prompt);
    m_list = std::make_unique<StillListView>(m_c, m_images, m_canvas, workstation, prompt);

    // The page's chooser is the one tests answer; it starts as the
    // controller's own dialog.
    choose = m_video->choose;
    // The controller now asks through this forwarding lambda, so replacing the page's choose later
    // changes the dialog the controller shows.
    m_video->choose = [this](const QString &title, const QStringList &items, int current) {
        return choose(title, items, current);
    };

    buildMenus();
    wireControls();
    // Radios and menu actions start from the session's stored mode. Later changes keep all four in
    // step through setCaptureMode.
    const bool card = m_session.mode() == CaptureMode::Card;
    m_cardRadio->setChecked(card);
    m_windowRadio->setChecked(!card);
    m_cardAction->setChecked(card);
    m_windowAction->setChecked(!card);
    applySizes();
}

CapturePage::~CapturePage() = default;

void CapturePage::buildMenus()
{
    QWidget *window = m_canvas->window();
    m_modeMenu = new QMenu(window);
    m_modeMenu->setObjectName(QStringLiteral("采集方式右键"));
    m_cardAction = m_modeMenu->addAction(QStringLiteral("通过采集卡取图"), this, [this] { setCaptureMode(CaptureMode::Card); });
    m_windowAction = m_modeMenu->addAction(QStringLiteral("通过视频框取图"), this, [this] { setCaptureMode(CaptureMode::Window); });
    m_cardAction->setCheckable(true);
    m_windowAction->setCheckable(true);

    m_canvasMenu = new QMenu(window);
    m_canvasMenu->setObjectName(QStringLiteral("诊断图片框右键"));
    m_canvasMenu->addAction(QStringLiteral("清空图片"), this, &CapturePage::clearReportPictureAndCanvases);
}

void CapturePage::wireControls()
{
    // The frame size is probed before videoStateChanged is emitted, so listeners see the resized
    // canvases.
    connect(m_video.get(), &VideoController::started, this, [this](bool running) {
        probeFrameSize();
        emit videoStateChanged(running);
    });
    connect(m_video.get(), &VideoController::stopped, this, [this] { emit videoStateChanged(false); });
    // A new device or format changes the frame card mode is sized from.
    connect(m_video.get(), &VideoController::sourceChosen, this, [this] {
        if (m_cardRadio->isChecked())
            setCaptureMode(CaptureMode::Card);
    });

    // The bars query the running state on demand rather than tracking the start and stop signals.
    m_bars->videoRunning = [this] { return m_video->isRunning(); };
    connect(m_bars.get(), &RegionBars::hint, this, &CapturePage::hint);
    connect(m_bars.get(), &RegionBars::regionCommitted, this, &CapturePage::applySizes);

    connect(m_list.get(), &StillListView::hint, this, &CapturePage::hint);
    connect(m_list.get(), &StillListView::droppedOnCanvas, this,
            [this](const QString &path, bool rightHalf) { dropPicture(path, rightHalf, true); });

    connect(m_stillButton, &QPushButton::clicked, this, &CapturePage::takeStill);
    // The filter also watches this button for a right-button release, which opens the capture-mode
    // menu.
    m_stillButton->installEventFilter(this);
    auto modeChosen = [this](CaptureMode mode) {
        setCaptureMode(mode);
        m_tabs->setFocus();
    };
    connect(m_cardRadio, &QRadioButton::clicked, this, [modeChosen] { modeChosen(CaptureMode::Card); });
    connect(m_windowRadio, &QRadioButton::clicked, this, [modeChosen] { modeChosen(CaptureMode::Window); });
    connect(m_canvas, &CanvasWidget::rightPressed, this, [this](const QPoint &at) { m_canvasMenu->popup(at); });
}

void CapturePage::start()
{
    m_video->start();
}

void CapturePage::startVideo()
{
    m_video->startVideo();
}

void CapturePage::stopVideo()
{
    m_video->stopVideo();
}

bool CapturePage::isVideoRunning() const
{
    return m_video->isRunning();
}

CaptureSource *CapturePage::source() const
{
    return m_video->source();
}

PictureViewer *CapturePage::viewer() const
{
    return m_list->viewer();
}

QMenu *CapturePage::listMenu() const
{
    return m_list->menu();
}

int CapturePage::hoveredItem() const
{
    return m_list->hoveredItem();
}

// Card mode sizes the frame canvas from the frame the device writes to the
// scratch bitmap; without one it takes whatever that file holds.
void CapturePage::probeFrameSize()
{
    const bool card = m_session.mode() == CaptureMode::Card;
    // When card mode is chosen but the video is stopped, the area size is used, as in window mode.
    m_session.setFrameCanvas(card && m_video->isRunning() ? m_video->cardFrameSize(500) : m_video->areaSize());
    applySizes();
}

void CapturePage::applySizes()
{
    const DerivedSizes &s = m_session.sizes();
    m_composed->resizeCanvas(s.composed);
    m_half->resizeCanvas(s.halfCanvas);
    m_picture.setCanvasSizes(s.composed, s.halfCanvas);
    // setCanvasSizes does not recompose, so an image already composed is shown again at the size
    // it was composed at.
    if (!m_picture.composed().isNull())
        m_composed->setImage(m_picture.composed());
}

void CapturePage::setCaptureMode(CaptureMode mode)
{
    m_session.setMode(mode);
    const bool card = mode == CaptureMode::Card;
    m_cardRadio->setChecked(card);
    m_windowRadio->setChecked(!card);
    m_cardAction->setChecked(card);
    m_windowAction->setChecked(!card);
    // The frame canvas is set from the new mode's source before the sizes are reapplied.
    m_session.setFrameCanvas(card ? m_video->cardFrameSize(0) : m_video->areaSize());
    applySizes();
}

void CapturePage::takeStill()
{
    // No still is taken unless the video runs and has a view. The region hint is shown either way,
    // and a still that was not saved adds nothing to the list.
    if (m_video->isRunning() && m_video->hasView()) {
        const QString path = m_session.takeStill(m_video->frameForStill(m_session.mode() == CaptureMode::Window), now());
        if (!path.isEmpty())
            m_images.add(path);
    }
    emit hint(StillHint);
}

QString CapturePage::addStill(const QImage &still)
{
    // Saves a still that did not come from the video, stamped with the current time, and lists it
    // only when the file was written.
    const QString path = m_session.saveStill(still, now());
    if (!path.isEmpty())
        m_images.add(path);
    return path;
}

// --- report picture -------------------------------------------------------

void CapturePage::resetFilingCaption()
{
    if (m_fileButton->text() != FileCaption)
        m_fileButton->setText(FileCaption);
}

void CapturePage::showReportPicture()
{
    const QImage &composed = m_picture.composed();
    // A null composed image clears both canvases rather than showing an empty picture.
    if (composed.isNull()) {
        m_canvas->clear();
        m_composed->clear();
        return;
    }
    m_composed->setImage(composed);
    m_canvas->setImage(composed);
}

void CapturePage::dropPicture(const QString &path, bool rightHalf, bool fromList)
{
    QFile file(path);
    // An unreadable file drops empty bytes, which still shift the earlier picture out and draw as
    // white.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_picture.drop(bytes, rightHalf);
    showReportPicture();
    if (fromList)
        resetFilingCaption();
}

void CapturePage::clearReportPicture(bool onlyEarlier)
{
    // Only the held bytes change here. The canvases keep what they show until the next drop or
    // double click.
    if (onlyEarlier)
        m_picture.clearEarlier();
    else
        m_picture.clear();
}

void CapturePage::clearReportPictureAndCanvases()
{
    m_picture.clear();
    m_canvas->clear();
    m_composed->clear();
    resetFilingCaption();
}

bool CapturePage::canvasEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *de = static_cast<QDragMoveEvent *>(event);
        if (de->mimeData()->hasUrls()) {
            de->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto *de = static_cast<QDropEvent *>(event);
        // Every local file is dropped in turn on the same half. Dropping a, b and c leaves b as
        // the earlier picture and c as the later.
        const bool right = de->position().x() > m_canvas->width() / 2;
        for (const QUrl &url : de->mimeData()->urls())
            if (url.isLocalFile())
                dropPicture(url.toLocalFile(), right, false);
        de->acceptProposedAction();
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        m_canvas->clear();
        m_composed->clear();
        resetFilingCaption();
        const int x = me->position().toPoint().x();
        const int middle = m_canvas->width() / 2;
        // With a canvas 592 wide, middle is 296: x = 296 is Middle, 297 is Right and 295 is Left.
        m_picture.removeOne(x == middle ? ReportPicture::Side::Middle
                            : x > middle ? ReportPicture::Side::Right : ReportPicture::Side::Left);
        showReportPicture();
        // Returning false lets the canvas handle the double click as well.
        return false;
    }
    default:
        return false;
    }
}

bool CapturePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas)
        return canvasEvent(event);
    if (watched == m_stillButton && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        m_modeMenu->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return QObject::eventFilter(watched, event);
}
