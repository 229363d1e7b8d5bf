#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// The part of the 458 × 343 video area that a still keeps, in the area's
// pixels. Stills are cut from frames of any resolution by scaling it.
struct CaptureRegion
{
    static constexpr int AreaWidth = 458;
    static constexpr int AreaHeight = 343;
    static constexpr int MinimumSize = 15;

    int left = 0;
    int width = AreaWidth;
    int top = 0;
    int height = AreaHeight;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const CaptureRegion &) const = default;
};

// Dragging one of the four bars that frame the region. The bars lie in a
// parent in which the video area sits at `origin`; each bar lies just
// outside the region's edge it moves (5 pixels thick). Positions and limits
// are in the parent's pixels, so they follow the edge exactly.
class RegionBarDrag
{
public:
    enum class Bar { Left, Top, Right, Bottom };
    static constexpr int Thickness = 5;

    explicit RegionBarDrag(QPoint origin) : m_origin(origin) {}

    // The bar's moving coordinate (x for left/right, y for top/bottom).
    int position(Bar bar, const CaptureRegion &region) const;
    // Smallest and largest moving coordinate of the bar.
    int minimum(Bar bar, const CaptureRegion &region) const;
    int maximum(Bar bar, const CaptureRegion &region) const;

    void begin(Bar bar, const CaptureRegion &region, QPoint mouse);
    bool active() const { return m_active; }
    Bar bar() const { return m_bar; }
    // Moves the bar by the mouse's travel since begin(), within its limits,
    // and returns the region that follows from the bar's new place.
    CaptureRegion move(QPoint mouse);
    // Ends the drag; the profile keys the bar changed.
    QStringList end();

private:
    QPoint m_origin;
    bool m_active = false;
    Bar m_bar = Bar::Left;
    CaptureRegion m_start;
    CaptureRegion m_current;
    QPoint m_mouse;
    int m_barStart = 0;
};

// Canvas sizes that follow from the frame size, the region and the report
// picture canvas: the cut-out still at frame resolution, the composed report
// picture with the on-screen canvas's aspect ratio, and its half, which can
// hold one still at its own resolution.
struct DerivedSizes
{
    QSize grab;
    int half = 0;       // (canvas width - 2) / 2 of the on-screen canvas
    QSize composed;
    QSize halfCanvas;

    static DerivedSizes compute(QSize frame, const CaptureRegion &region, QSize reportCanvas);
};

// Where the region starts in a frame canvas of the given size.
QPoint regionOrigin(QSize frame, const CaptureRegion &region);
