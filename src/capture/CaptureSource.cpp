/*
 * Turns video from a capture device or a drawn test picture into images on the receiver's thread.
 * Each source feeds a lazily made QVideoSink; its handler keeps only the newest frame under a
 * mutex and posts one queued deliver() per batch, which stores the frame, counts it and emits
 * frameArrived(). latestFrame() converts the stored frame only when asked for. CameraSource waits
 * for its camera to become active in start() and reports later failures or an unplugged device
 * through lost() after tearing itself down. createCaptureSource() picks the kind of source from a
 * choice string or QCWS_VIDEO.
 */
#include "CaptureSource.h"

#include <algorithm>

#include "FrameConverter.h"

#include <QCamera>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVideoFrameFormat>

#include <cstring>

QString CaptureSource::Format::text() const
{
    QString t = QStringLiteral("%1 × %2").arg(resolution.width()).arg(resolution.height());
    if (!pixelFormat.isEmpty())
        t += QStringLiteral("  ") + pixelFormat;
    if (frameRate > 0)
        t += QStringLiteral("  %1 帧/秒").arg(frameRate);
    return t;
}

CaptureSource::CaptureSource(QObject *parent)
    : QObject(parent)
{
}

QVideoSink *CaptureSource::sink()
{
    if (m_sink)
        return m_sink.get();
    m_sink = std::make_unique<QVideoSink>();
    // The sink may be fed on a multimedia thread: only the frame handle is
    // kept there, and one queued call per batch brings the newest frame over.
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // Runs on the feeding thread; a newer frame replaces a pending one, and m_posted keeps a
        // second deliver() from being queued.
        QMutexLocker lock(&m_mutex);
        m_pending = frame;
        if (m_posted)
            return;
        m_posted = true;
        QMetaObject::invokeMethod(this, &CaptureSource::deliver, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    return m_sink.get();
}

CaptureSource::~CaptureSource() = default;

void CaptureSource::deliver()
{
    QVideoFrame frame;
    {
        QMutexLocker lock(&m_mutex);
        frame = m_pending;
        m_pending = QVideoFrame();
        // Clearing m_posted under the lock lets the next frame post a new deliver().
        m_posted = false;
    }
    // Frames that arrive after stop(), or after forgetFrames() emptied the pending one, are
    // dropped here.
    if (!frame.isValid() || !isRunning())
        return;
    m_latestFrame = frame;
    m_converted = false;
    ++m_delivered;
    emit frameArrived();
}

QImage CaptureSource::latestFrame() const
{
    // The conversion happens at most once per delivered frame, however often the image is asked
    // for.
    if (!m_converted) {
        // A frame that cannot be converted leaves the one before it.
        const QImage image = FrameConverter::toImage(m_latestFrame);
        if (!image.isNull())
            m_latest = image;
        m_converted = true;
    }
    return m_latest;
}

void CaptureSource::forgetFrames()
{
    QMutexLocker lock(&m_mutex);
    // A deliver() already queued then finds an invalid frame and does nothing.
    m_pending = QVideoFrame();
}

bool CaptureSource::waitForFrame(int milliseconds)
{
    // The delivery counter, not the image, tells a new frame apart. A time of zero or less runs no
    // loop and gives false.
    const quint64 before = m_delivered;
    QElapsedTimer t;
    t.start();
    while (m_delivered == before && isRunning() && t.elapsed() < milliseconds)
        QEventLoop().processEvents(QEventLoop::AllEvents, 20);
    return m_delivered != before;
}

// --- the test picture ---------------------------------------------------

namespace {
const QList<QSize> SyntheticSizes = {
    {720, 576}, {768, 576}, {640, 480}, {800, 600}, {1024, 768}, {458, 343},
};
}

// An empty resolution falls back to 720 × 576; the 40 ms timer gives 25 frames a second.
SyntheticSource::SyntheticSource(QSize resolution, QObject *parent)
    : CaptureSource(parent)
    , m_resolution(resolution.isEmpty() ? QSize(720, 576) : resolution)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, &SyntheticSource::pushFrame);
}

SyntheticSource::~SyntheticSource() = default;

bool SyntheticSource::start()
{
    m_running = true;
    m_timer->start();
    // The first frame is drawn at once instead of after the first timer tick.
    pushFrame();
    return true;
}

void SyntheticSource::stop()
{
    m_running = false;
    m_timer->stop();
    forgetFrames();
}

QString SyntheticSource::description() const
{
    return QStringLiteral("测试图像 %1 × %2").arg(m_resolution.width()).arg(m_resolution.height());
}

QList<CaptureSource::Format> SyntheticSource::formats() const
{
    QList<Format> list;
    for (const QSize &s : SyntheticSizes)
        list << Format{s, QStringLiteral("BGRA"), 25};
    // A resolution outside the list is appended so currentFormat() still finds it.
    if (!SyntheticSizes.contains(m_resolution))
        list << Format{m_resolution, QStringLiteral("BGRA"), 25};
    return list;
}

int SyntheticSource::currentFormat() const
{
    const QList<Format> list = formats();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).resolution == m_resolution)
            return i;
    return -1;
}

void SyntheticSource::setFormat(int index)
{
    const QList<Format> list = formats();
    if (index < 0 || index >= list.size())
        return;
    m_resolution = list.at(index).resolution;
    // A running source shows the new resolution at once.
    if (m_running)
        pushFrame();
}

void SyntheticSource::pushFrame()
{
    if (!m_running)
        return;
    const QVideoFrameFormat format(m_resolution, QVideoFrameFormat::Format_BGRA8888);
    QVideoFrame frame(format);
    // A frame that cannot be mapped is skipped, and the tick does not advance.
    if (!frame.map(QVideoFrame::WriteOnly))
        return;
    const int w = m_resolution.width();
    const int h = m_resolution.height();
    // Eight colour bars and a grid, drawn once per resolution: each frame
    // only adds what moves, as a real source costs no more than its frames.
    if (m_background.size() != m_resolution) {
        m_background = QImage(m_resolution, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&m_background);
        static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green,
                                      Qt::magenta, Qt::red, Qt::blue, Qt::black};
        for (int i = 0; i < 8; ++i)
            p.fillRect(QRect(i * w / 8, 0, (i + 1) * w / 8 - i * w / 8, h), bars[i]);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        for (int x = 0; x < w; x += w / 16)
            p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += h / 12)
            p.drawLine(0, y, w, y);
    }
    {
        // BGRA bytes are a 32-bit ARGB word on a little-endian machine.
        QImage img(frame.bits(0), w, h, frame.bytesPerLine(0), QImage::Format_ARGB32_Premultiplied);
        // Copied row by row because the frame's bytesPerLine may be wider than w · 4.
        for (int y = 0; y < h; ++y)
            std::memcpy(img.scanLine(y), m_background.constScanLine(y), size_t(w) * 4);
        QPainter p(&img);
        // A bright disc that sweeps across and a clock, so a still taken at
        // any moment and any region shows where it came from.
        const int r = h / 8;
        const int travel = w - 2 * r;
        // x runs over 2·travel positions and is folded back past travel + r, so the disc sweeps
        // back and forth. At 720 × 576, r = 72, travel = 576; tick 150 gives x = 672, drawn at
        // 624.
        const int x = r + (m_tick * 4) % (2 * travel);
        p.setBrush(QColor(255, 140, 0));
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(QPoint(x <= travel + r ? x : 2 * travel + 2 * r - x, h / 2), r, r);
        QFont f = p.font();
        f.setPixelSize(std::max(12, h / 12));
        f.setBold(true);
        p.setFont(f);
        const QRect clock(0, h - h / 6, w, h / 6);
        p.fillRect(clock, QColor(0, 0, 0, 200));
        p.setPen(Qt::white);
        p.drawText(clock, Qt::AlignCenter,
                   QStringLiteral("%1  %2×%3").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")))
                       .arg(w).arg(h));
    }
    frame.unmap();
    ++m_tick;
    // The test frame goes through the same sink path as camera frames.
    sink()->setVideoFrame(frame);
}

// --- a real video input ---------------------------------------------------

CameraSource::CameraSource(const QCameraDevice &device, QObject *parent)
    : CaptureSource(parent)
    , m_device(device)
{
    watchDevices();
}

CameraSource::CameraSource(const QString &wantedId, QObject *parent)
    : CaptureSource(parent)
    , m_wantedId(wantedId)
{
}

const QCameraDevice &CameraSource::device() const
{
    // Resolved once: the input with the wanted id, else the first input, else a null device; the
    // result is kept for the object's life.
    if (!m_device) {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        const auto wanted = std::find_if(inputs.begin(), inputs.end(),
                                         [this](const QCameraDevice &d) { return QString::fromUtf8(d.id()) == m_wantedId; });
        m_device = wanted != inputs.end() ? *wanted : inputs.isEmpty() ? QCameraDevice() : inputs.first();
    }
    return *m_device;
}

void CameraSource::watchDevices()
{
    // Watching starts at most once; the id-only constructor leaves it to start().
    if (m_watching)
        return;
    m_watching = true;
    auto *devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::videoInputsChanged, this, &CameraSource::checkDevicePresent);
}

CameraSource::~CameraSource()
{
    teardown();
}

void CameraSource::teardown()
{
    // m_running goes false first, and the camera is disconnected from this object, so signals
    // raised while stopping do not emit lost().
    m_running = false;
    if (m_camera) {
        m_camera->disconnect(this);
        m_camera->stop();
    }
    // The sink is detached from the session before the camera it is fed by is deleted.
    if (m_session)
        m_session->setVideoSink(nullptr);
    delete m_camera;
    m_camera = nullptr;
    m_session.reset();
    forgetFrames();
}

bool CameraSource::start()
{
    // Starting always begins from nothing, so setFormat() can restart a running camera through
    // here.
    teardown();
    watchDevices();
    if (device().isNull())
        return false;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = new QCamera(device());
    if (!m_format.isNull())
        m_camera->setCameraFormat(m_format);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(sink());

    bool failed = false;
    QEventLoop loop;
    // The loop ends when the camera turns active, reports an error, or after 4 seconds.
    connect(m_camera, &QCamera::activeChanged, &loop, [&loop](bool on) { if (on) loop.quit(); });
    connect(m_camera, &QCamera::errorOccurred, &loop, [&](QCamera::Error e, const QString &) {
        if (e != QCamera::NoError) {
            failed = true;
            loop.quit();
        }
    });
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    m_camera->start();
    // A camera that is already active or already failed needs no waiting.
    if (!m_camera->isActive() && m_camera->error() == QCamera::NoError)
        loop.exec();
    if (failed || !m_camera->isActive()) {
        teardown();
        return false;
    }
    // The lasting handlers are connected only after a successful start, so a failure during
    // start() returns false instead of emitting lost().
    m_running = true;
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error e, const QString &) {
        if (e != QCamera::NoError && m_running) {
            teardown();
            emit lost();
        }
    });
    connect(m_camera, &QCamera::activeChanged, this, [this](bool on) {
        if (!on && m_running) {
            teardown();
            emit lost();
        }
    });
    return true;
}

void CameraSource::stop()
{
    teardown();
}

void CameraSource::checkDevicePresent()
{
    if (!m_running)
        return;
    // The device is still present when its id is among the current inputs.
    for (const QCameraDevice &d : QMediaDevices::videoInputs())
        if (d.id() == device().id())
            return;
    teardown();
    emit lost();
}

namespace {
QString pixelFormatName(QVideoFrameFormat::PixelFormat f)
{
    return QVideoFrameFormat::pixelFormatToString(f);
}
} // namespace

QList<CaptureSource::Format> CameraSource::formats() const
{
    QList<Format> list;
    for (const QCameraFormat &f : device().videoFormats())
        list << Format{f.resolution(), pixelFormatName(f.pixelFormat()), int(f.maxFrameRate())};
    return list;
}

int CameraSource::currentFormat() const
{
    // The running camera's format when there is a camera, else the chosen one; no match gives -1.
    const QCameraFormat current = m_camera ? m_camera->cameraFormat() : m_format;
    const QList<QCameraFormat> all = device().videoFormats();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i) == current)
            return i;
    return -1;
}

void CameraSource::setFormat(int index)
{
    const QList<QCameraFormat> all = device().videoFormats();
    if (index < 0 || index >= all.size())
        return;
    m_format = all.at(index);
    // A running camera is restarted in the new format.
    if (m_running)
        start();
}

// --- choosing a source ----------------------------------------------------

QSize syntheticResolution(const QString &choice)
{
    // The text is trimmed first; sizes outside 16 to 4096 in either direction, and plain
    // "synthetic", give 720 × 576.
    static const QRegularExpression re(QStringLiteral("^synthetic:(\\d+)x(\\d+)$"));
    const auto m = re.match(choice.trimmed());
    if (m.hasMatch()) {
        const QSize s(m.captured(1).toInt(), m.captured(2).toInt());
        if (s.width() >= 16 && s.height() >= 16 && s.width() <= 4096 && s.height() <= 4096)
            return s;
    }
    return QSize(720, 576);
}

QList<SourceChoice> availableSources()
{
    QList<SourceChoice> list;
    for (const QCameraDevice &d : QMediaDevices::videoInputs())
        list << SourceChoice{QString::fromUtf8(d.id()), d.description()};
    // The test picture is always offered, after every video input.
    list << SourceChoice{QStringLiteral("synthetic:720x576"), QStringLiteral("测试图像（无采集卡时使用）")};
    return list;
}

std::unique_ptr<CaptureSource> createCaptureSource(const QString &choice)
{
    // An empty choice falls back to QCWS_VIDEO; any value not starting with "synthetic" is taken
    // as a device id.
    const QString wanted = choice.isEmpty() ? qEnvironmentVariable("QCWS_VIDEO") : choice;
    if (wanted.startsWith(QLatin1String("synthetic")))
        return std::make_unique<SyntheticSource>(syntheticResolution(wanted));
    return std::make_unique<CameraSource>(wanted);
}
