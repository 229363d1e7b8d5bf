#include "CaptureGeometry.h"

#include <algorithm>

using Bar = RegionBarDrag::Bar;

int RegionBarDrag::position(Bar bar, const CaptureRegion &r) const
{
    switch (bar) {
    case Bar::Left: return r.left + m_origin.x() - Thickness;
    case Bar::Top: return r.top + m_origin.y() - Thickness;
    case Bar::Right: return r.right() + m_origin.x();
    case Bar::Bottom: return r.bottom() + m_origin.y();
    }
    return 0;
}

// The left and top bars keep the region at least MinimumSize wide or high
// against the opposite edge; the right and bottom bars the same against the
// region's start, and neither leaves the video area.
int RegionBarDrag::minimum(Bar bar, const CaptureRegion &r) const
{
    switch (bar) {
    case Bar::Left: return m_origin.x() - Thickness;
    case Bar::Top: return m_origin.y() - Thickness;
    case Bar::Right: return r.left + m_origin.x() + CaptureRegion::MinimumSize;
    case Bar::Bottom: return r.top + m_origin.y() + CaptureRegion::MinimumSize;
    }
    return 0;
}

int RegionBarDrag::maximum(Bar bar, const CaptureRegion &r) const
{
    switch (bar) {
    case Bar::Left: return r.right() + m_origin.x() - CaptureRegion::MinimumSize - Thickness;
    case Bar::Top: return r.bottom() + m_origin.y() - CaptureRegion::MinimumSize - Thickness;
    case Bar::Right: return CaptureRegion::AreaWidth + m_origin.x();
    case Bar::Bottom: return CaptureRegion::AreaHeight + m_origin.y();
    }
    return 0;
}

void RegionBarDrag::begin(Bar bar, const CaptureRegion &region, QPoint mouse)
{
    m_active = true;
    m_bar = bar;
    m_start = region;
    m_current = region;
    m_mouse = mouse;
    m_barStart = position(bar, region);
}

CaptureRegion RegionBarDrag::move(QPoint mouse)
{
    if (!m_active)
        return m_current;
    const bool across = m_bar == Bar::Left || m_bar == Bar::Right;
    const int travel = across ? mouse.x() - m_mouse.x() : mouse.y() - m_mouse.y();
    const int pos = std::clamp(m_barStart + travel, minimum(m_bar, m_start), maximum(m_bar, m_start));
    const int moved = pos - m_barStart;
    CaptureRegion r = m_start;
    switch (m_bar) {
    case Bar::Left:
        r.left = pos + Thickness - m_origin.x();
        r.width = m_start.width - moved;
        break;
    case Bar::Top:
        r.top = pos + Thickness - m_origin.y();
        r.height = m_start.height - moved;
        break;
    case Bar::Right:
        r.width = m_start.width + moved;
        break;
    case Bar::Bottom:
        r.height = m_start.height + moved;
        break;
    }
    m_current = r;
    return r;
}

QStringList RegionBarDrag::end()
{
    if (!m_active)
        return {};
    m_active = false;
    switch (m_bar) {
    case Bar::Left: return {QStringLiteral("jtqzb"), QStringLiteral("jtqkd")};
    case Bar::Top: return {QStringLiteral("jtqdb"), QStringLiteral("jtqgd")};
    case Bar::Right: return {QStringLiteral("jtqkd")};
    case Bar::Bottom: return {QStringLiteral("jtqgd")};
    }
    return {};
}

DerivedSizes DerivedSizes::compute(QSize frame, const CaptureRegion &region, QSize reportCanvas)
{
    DerivedSizes s;
    const int gw = frame.width() * region.width / CaptureRegion::AreaWidth;
    const int gh = frame.height() * region.height / CaptureRegion::AreaHeight;
    s.grab = QSize(gw, gh);
    const double dw = reportCanvas.width();
    const double dh = reportCanvas.height();
    s.half = (reportCanvas.width() - 2) / 2;
    int c = 0;
    int m = 0;
    // A grab wider than a half of the canvas sets the height through its
    // width; otherwise its own height is kept. The products are taken in the
    // order of the ratios so truncation lands on the same pixel every time.
    if (qint64(gh) * s.half < qint64(gw) * reportCanvas.height()) {
        c = int(gw * (dh / s.half));
        m = int(c * (s.half / dh));
    } else {
        c = gh;
        m = int(gh * (s.half / dh));
    }
    s.composed = QSize(int((dw / dh) * c), c);
    s.halfCanvas = QSize(m, c);
    return s;
}

QPoint regionOrigin(QSize frame, const CaptureRegion &region)
{
    return QPoint(frame.width() * region.left / CaptureRegion::AreaWidth,
                  frame.height() * region.top / CaptureRegion::AreaHeight);
}
