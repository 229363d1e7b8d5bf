/*
 * Runs the live video on 诊断页. It owns the capture source, puts a VideoView into the video area on
 * the first start, and shows the running-only controls and failure labels according to the running
 * state. start() must come first: until then there is no view, so startVideo leaves the video off.
 * The device and format buttons go through choose, which opens SourceChooser unless it is
 * replaced. Stills come from frameForStill, either as a screen copy of the view or as the newest
 * frame passed through a temporary bitmap. The signals started, stopped and sourceChosen report to
 * the owner.
 */
#include "VideoController.h"

#include "Controls.h"
#include "SourceChooser.h"
#include "VideoView.h"
#include "Workstation.h"

#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The controls that only make sense while the video runs.
const char *const RunningControls[] = {"视频设备按钮", "视频格式按钮", "采集图像按钮", "采集区域按钮"};

} // namespace

VideoController::VideoController(Controls &controls, Workstation &workstation, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_ws(workstation)
    , m_group(controls.must<QGroupBox>(QStringLiteral("视频分组框")))
    , m_area(controls.must<QLabel>(QStringLiteral("视频标签")))
    , m_startButton(controls.must<QPushButton>(QStringLiteral("启动视频按钮")))
    , m_background(controls.must<QWidget>(QStringLiteral("视频背景标签")))
{
    // The first label gets the red bold style below, so this order matters to
    // m_failureLabels.first().
    for (const char *name : {"无法连接提示标签", "无法连接原因标签"})
        m_failureLabels << controls.must<QLabel>(QString::fromUtf8(name));
    for (const char *name : RunningControls)
        m_runningControls << controls.must<QWidget>(QString::fromUtf8(name));

    // The small layout's group is one row 30 pixels high: its caption stands
    // on the left, level with the buttons, inside a frame that encloses them.
    if (controls.small()) {
        m_group->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 0px; }"
            "QGroupBox::title { subcontrol-origin: border; subcontrol-position: left center; left: 8px; }"));
    }
    m_background->setAutoFillBackground(true);
    QPalette pal = m_background->palette();
    pal.setColor(QPalette::Window, QColor(60, 60, 60));
    m_background->setPalette(pal);
    // The dark background lies beneath the video area and is shown only while running, as the area
    // is.
    m_background->stackUnder(m_area);
    for (QLabel *label : std::as_const(m_failureLabels)) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->hide();
    }
    m_failureLabels.first()->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));

    m_area->installEventFilter(this);
    connect(m_startButton, &QPushButton::clicked, this, &VideoController::startVideo);
    // The filter on the start button catches a right-button release, which stops the video.
    m_startButton->installEventFilter(this);
    connect(controls.must<QPushButton>(QStringLiteral("视频设备按钮")), &QPushButton::clicked, this, &VideoController::chooseDevice);
    connect(controls.must<QPushButton>(QStringLiteral("视频格式按钮")), &QPushButton::clicked, this, &VideoController::chooseFormat);

    choose = [this](const QString &title, const QStringList &items, int current) {
        return SourceChooser::choose(m_area->window(), title, items, current);
    };
    // The source is only created here; it is started through start() and startVideo().
    setSource(createCaptureSource());
}

VideoController::~VideoController()
{
    if (m_source)
        m_source->stop();
}

void VideoController::setSource(std::unique_ptr<CaptureSource> source)
{
    // The old source is stopped before it is replaced, and its connections end when the old object
    // is destroyed by the assignment.
    if (m_source)
        m_source->stop();
    m_source = std::move(source);
    // Only a preview that is on screen takes the frames; hidden behind
    // another page it catches up when it is shown.
    connect(m_source.get(), &CaptureSource::frameArrived, this, [this] {
        if (m_view && m_view->isVisible())
            m_view->setFrame(m_source->latestFrame());
    });
    // A device that goes away while running ends the video as "停止" does.
    connect(m_source.get(), &CaptureSource::lost, this, [this] {
        // A lost signal while stopped is ignored, so stopped is emitted once per run.
        if (!m_running)
            return;
        m_running = false;
        showStopped();
    });
}

void VideoController::start()
{
    // Repeated calls do nothing, so the view is created only once, as a child of the video area
    // covering its rect.
    if (m_started)
        return;
    m_started = true;
    m_view = new VideoView(m_area);
    m_view->setGeometry(m_area->rect());
    m_view->show();
    startVideo();
}

void VideoController::startVideo()
{
    // Before start() there is no view, so the source's start is not called and the video counts as
    // failed.
    m_running = m_view && m_source->start();
    m_group->setTitle(m_running ? QStringLiteral("视频") : QStringLiteral("视频未启动"));
    showState();
    // started is emitted on every attempt and carries the result.
    emit started(m_running);
}

void VideoController::stopVideo()
{
    if (!m_running)
        return;
    m_source->stop();
    m_running = false;
    showStopped();
}

void VideoController::showStopped()
{
    // Unlike showState, only the running controls are hidden; the video area and the failure
    // labels keep their visibility.
    m_group->setTitle(QStringLiteral("视频已停止"));
    for (QWidget *w : std::as_const(m_runningControls))
        w->hide();
    emit stopped();
}

void VideoController::showState()
{
    for (QLabel *label : std::as_const(m_failureLabels))
        label->setVisible(!m_running);
    m_area->setVisible(m_running);
    for (QWidget *w : std::as_const(m_runningControls))
        w->setVisible(m_running);
    m_background->setVisible(m_running);
}

QSize VideoController::cardFrameSize(int waitMs)
{
    const QString temp = m_ws.paths().tempBitmap;
    // With no frame yet the wait is 3000 ms instead of waitMs.
    if (m_running) {
        m_source->waitForFrame(m_source->latestFrame().isNull() ? 3000 : waitMs);
        const QImage frame = m_source->latestFrame();
        if (!frame.isNull())
            frame.save(temp, "BMP");
    }
    // The size is read back from the temporary bitmap. When stopped, or when no frame arrived, it
    // is the size of whatever was last written there, and invalid if no file exists.
    return QImageReader(temp).size();
}

QSize VideoController::areaSize() const
{
    const QRect design = m_c.designRect(m_area);
    // The designed rect is the size the layout was made for; a null one falls back to the widget's
    // current size.
    return design.isNull() ? m_area->size() : design.size();
}

QImage VideoController::frameForStill(bool windowMode)
{
    if (windowMode) {
        // A screen copy of the capture window at the video area's designed
        // size, showing the newest frame even if it was hidden until now: a
        // still is the same picture on a maximised window as on the fixed one.
        const QImage latest = m_source->latestFrame();
        // Setting the frame first covers a view that skipped frames while hidden, since
        // frameArrived feeds only a visible view.
        if (!latest.isNull())
            m_view->setFrame(latest);
        QImage copy = m_view->grab().toImage();
        // For example, a view grown to 1200 by 900 with a designed area of 640 by 480 is scaled
        // down to 640 by 480, ignoring the aspect ratio.
        if (copy.size() != areaSize())
            copy = copy.scaled(areaSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return copy;
    }
    const QImage frame = m_source->latestFrame();
    const QString temp = m_ws.paths().tempBitmap;
    // Card mode goes through the BMP file, so the still is what was written to disk. When the
    // frame is null or the save fails, the frame itself is returned, possibly null.
    if (!frame.isNull() && frame.save(temp, "BMP"))
        return QImage(temp);
    return frame;
}

void VideoController::chooseDevice()
{
    const QList<SourceChoice> sources = availableSources();
    QStringList items;
    int current = -1;
    const auto *synthetic = qobject_cast<SyntheticSource *>(m_source.get());
    const auto *camera = qobject_cast<CameraSource *>(m_source.get());
    for (int i = 0; i < sources.size(); ++i) {
        items << sources.at(i).description;
        const bool isSynthetic = sources.at(i).id.startsWith(QLatin1String("synthetic"));
        // current marks the active source in the list: any synthetic entry matches a synthetic
        // source, and a camera matches by device id.
        if ((synthetic && isSynthetic) || (camera && sources.at(i).id == QString::fromUtf8(camera->device().id())))
            current = i;
    }
    const int chosen = choose(QStringLiteral("视频设备"), items, current);
    if (chosen >= 0 && chosen != current) {
        QString id = sources.at(chosen).id;
        // A different synthetic entry chosen while a synthetic source is active keeps the active
        // resolution; 640 by 480 gives synthetic:640x480.
        if (id.startsWith(QLatin1String("synthetic")) && synthetic)
            id = QStringLiteral("synthetic:%1x%2").arg(synthetic->resolution().width()).arg(synthetic->resolution().height());
        // The new source starts only if the old one was running.
        const bool wasRunning = m_running;
        setSource(createCaptureSource(id));
        if (wasRunning)
            startVideo();
    }
    // sourceChosen is emitted even after a cancel or the same choice.
    emit sourceChosen();
}

void VideoController::chooseFormat()
{
    const QList<CaptureSource::Format> formats = m_source->formats();
    QStringList items;
    for (const CaptureSource::Format &f : formats)
        items << f.text();
    const int current = m_source->currentFormat();
    const int chosen = choose(QStringLiteral("视频格式"), items, current);
    if (chosen >= 0 && chosen != current) {
        m_source->setFormat(chosen);
        // After a format change the call waits up to 3000 ms for a frame.
        m_source->waitForFrame(3000);
    }
    emit sourceChosen();
}

bool VideoController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area) {
        // The capture window fills the video area at any size.
        if (event->type() == QEvent::Resize && m_view)
            m_view->setGeometry(m_area->rect());
        // Returning false lets the area handle its own events as well.
        return false;
    }
    if (watched == m_startButton && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        stopVideo();
    // The right-button release is not consumed, and a left click still starts the video through
    // clicked.
    return QObject::eventFilter(watched, event);
}
