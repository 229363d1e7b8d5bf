/*
 * Keeps the capture mode and region of one window, loaded from the workstation settings and
 * written back to the settings and the profile when they change, together with the frame canvas
 * and the sizes derived from both. During a drag setRegion() only stores the region;
 * commitRegion() with the keys a bar drag ends with writes them and derives the sizes again. cut()
 * and takeStill() use the derived grab size and the region's origin in the frame canvas.
 */
#include "CaptureSession.h"

#include "PictureFolder.h"
#include "Workstation.h"

#include <QPainter>

namespace {
const QString SetSection = QStringLiteral("set");
}

CaptureSession::CaptureSession(Workstation &workstation, QSize reportCanvas)
    : m_ws(workstation)
    , m_reportCanvas(reportCanvas)
{
    const WorkstationSettings &s = workstation.settings();
    m_mode = s.cardCapture ? CaptureMode::Card : CaptureMode::Window;
    m_region = CaptureRegion{s.regionLeft, s.regionWidth, s.regionTop, s.regionHeight};
    // Derives m_sizes from the loaded region and the default canvas, so sizes() is valid before
    // any frame canvas is set.
    setFrameCanvas(m_frameCanvas);
}

void CaptureSession::setMode(CaptureMode mode)
{
    m_mode = mode;
    m_ws.settings().cardCapture = mode == CaptureMode::Card;
    // A setting the file did not take is told by the profile's failure handler.
    (void)m_ws.profile().write(SetSection, QStringLiteral("cjfs"), mode == CaptureMode::Card ? QString() : QStringLiteral("1"));
}

void CaptureSession::commitRegion(const QStringList &keys)
{
    WorkstationSettings &s = m_ws.settings();
    s.regionLeft = m_region.left;
    s.regionWidth = m_region.width;
    s.regionTop = m_region.top;
    s.regionHeight = m_region.height;
    // All four settings fields are updated, but only the listed keys reach the profile; an unknown
    // key is skipped.
    for (const QString &key : keys) {
        int value = 0;
        if (key == QLatin1String("jtqzb"))
            value = m_region.left;
        else if (key == QLatin1String("jtqkd"))
            value = m_region.width;
        else if (key == QLatin1String("jtqdb"))
            value = m_region.top;
        else if (key == QLatin1String("jtqgd"))
            value = m_region.height;
        else
            continue;
        (void)m_ws.profile().write(SetSection, key, QString::number(value));
    }
    // The grab size depends on the region, so it is derived again from the unchanged canvas.
    setFrameCanvas(m_frameCanvas);
}

void CaptureSession::setFrameCanvas(QSize size)
{
    // An empty size falls back to the 458 × 343 area, so the canvas is never empty.
    if (size.isEmpty())
        size = QSize(CaptureRegion::AreaWidth, CaptureRegion::AreaHeight);
    m_frameCanvas = size;
    m_sizes = DerivedSizes::compute(size, m_region, m_reportCanvas);
}

QImage CaptureSession::cut(const QImage &frame) const
{
    QImage canvas(m_frameCanvas, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole frame is scaled to the canvas; a null frame leaves it black.
    if (!frame.isNull())
        p.drawImage(canvas.rect(), frame);
    p.end();
    // A region that truncates to zero pixels gives a null still. With a 720 × 576 canvas and left
    // 45, width 229, the cut starts at x = 720·45/458 = 70 and is 360 wide.
    if (m_sizes.grab.isEmpty())
        return {};
    return canvas.copy(QRect(regionOrigin(m_frameCanvas, m_region), m_sizes.grab));
}

QString CaptureSession::takeStill(const QImage &frame, const QDateTime &time) const
{
    const QImage still = cut(frame);
    if (still.isNull())
        return {};
    return PictureFolder::saveStill(still, m_ws.paths().desktopDir, time);
}

QString CaptureSession::saveStill(const QImage &still, const QDateTime &time) const
{
    if (still.isNull())
        return {};
    return PictureFolder::saveStill(still, m_ws.paths().desktopDir, time);
}
