/*
 * Keeps each placed control's designed rectangle and, while enabled, rescales every one of them
 * when the watched root is resized, by the ratio of the root's size to the design size. place
 * records a control and positions it at once. apply recomputes the two factors and walks the
 * controls in placing order. mapRect and the two origin helpers map a rectangle designed in a
 * container into screen coordinates through the root's absolute design space, so rounding happens
 * on absolute edges. A destroyed control drops out through its destroyed connection.
 */
#include "LayoutScaler.h"

#include <QEvent>
#include <QTabWidget>
#include <QWidget>

#include <cmath>

LayoutScaler::LayoutScaler(QWidget *root, QSize designSize, QPoint pageOrigin, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_design(designSize)
    , m_pageOrigin(pageOrigin)
{
    // The filter is what makes apply run on each resize; without it the scale would change only
    // when apply is called directly.
    m_root->installEventFilter(this);
}

void LayoutScaler::setEnabled(bool enabled)
{
    // Disabling calls apply at once, and with m_enabled false both factors become 1.0, so every
    // control goes back to its designed rectangle.
    m_enabled = enabled;
    // Enabled, the scale follows the root's next resize: a root that is not
    // laid out yet has no size worth scaling to.
    if (!enabled)
        apply();
}

void LayoutScaler::place(QWidget *w, const QRect &design)
{
    // Only the first placing appends w to m_order and connects destroyed, so placing again just
    // replaces the rectangle and keeps w's original place in the order.
    if (!m_rects.contains(w)) {
        m_order.append(w);
        connect(w, &QObject::destroyed, this, [this](QObject *gone) {
            m_rects.remove(gone);
            // The gone object is compared as a QObject pointer, the type destroyed passes.
            m_order.removeIf([gone](const QWidget *kept) { return static_cast<const QObject *>(kept) == gone; });
        });
    }
    m_rects.insert(w, design);
    w->setGeometry(current(w, design));
}

void LayoutScaler::forget(QWidget *w)
{
    // remove returns the number of entries dropped, so for a control that was never placed the
    // order and connections are left alone.
    if (m_rects.remove(w) > 0) {
        m_order.removeAll(w);
        // Only this scaler's destroyed connection goes, so a later place connects again once, not
        // twice.
        disconnect(w, &QObject::destroyed, this, nullptr);
    }
}

QRect LayoutScaler::designRect(const QWidget *w) const
{
    // value gives a default-constructed, null QRect for a control that is not in the table.
    return m_rects.value(w);
}

void LayoutScaler::apply()
{
    // Example: root 1200 wide, design 800 wide gives sx 1.5; a disabled scaler or a zero design
    // width gives 1.0.
    const double sx = m_enabled && m_design.width() > 0 ? double(m_root->width()) / m_design.width() : 1.0;
    const double sy = m_enabled && m_design.height() > 0 ? double(m_root->height()) / m_design.height() : 1.0;
    // A root of zero width or height would give a factor of 0, which falls back to 1.0.
    m_sx = sx > 0 ? sx : 1.0;
    m_sy = sy > 0 ? sy : 1.0;
    // Parents first: the order of placing is the order of creation.
    for (QWidget *w : std::as_const(m_order))
        w->setGeometry(current(w, m_rects.value(w)));
    emit applied();
}

bool LayoutScaler::eventFilter(QObject *watched, QEvent *event)
{
    // Resizes while disabled are ignored, so controls stay at their designed rectangles.
    if (watched == m_root && event->type() == QEvent::Resize && m_enabled)
        apply();
    return QObject::eventFilter(watched, event);
}

bool LayoutScaler::isTabPage(const QWidget *w) const
{
    const QWidget *stack = w->parentWidget();
    // A tab page lives inside the tab widget's internal stack, so its grandparent is the
    // QTabWidget.
    return stack && qobject_cast<const QTabWidget *>(stack->parentWidget());
}

// Where a container's coordinates start, in the root's design coordinates.
QPoint LayoutScaler::designOrigin(const QWidget *container) const
{
    if (!container || container == m_root)
        return {};
    // A placed container starts at its designed top-left added to its parent's design origin.
    if (const auto it = m_rects.constFind(container); it != m_rects.cend())
        return designOrigin(container->parentWidget()) + it->topLeft();
    // A tab page sits at the fixed page origin inside its tab control.
    if (isTabPage(container))
        return designOrigin(container->parentWidget()->parentWidget()) + m_pageOrigin;
    // A container that is not placed counts as designed where it is now.
    return designOrigin(container->parentWidget()) + container->pos();
}

// The same on screen now.
QPoint LayoutScaler::scaledOrigin(const QWidget *container) const
{
    if (!container || container == m_root)
        return {};
    if (const auto it = m_rects.constFind(container); it != m_rects.cend())
        return scaledAbsolute(QRect(designOrigin(container), it->size())).topLeft();
    if (isTabPage(container))
        return scaledOrigin(container->parentWidget()->parentWidget()) + m_pageOrigin;
    return scaledOrigin(container->parentWidget()) + container->pos();
}

QRect LayoutScaler::scaledAbsolute(const QRect &d) const
{
    // Edges are rounded, not sizes: x 10, width 5 at 1.5 gives left 15 and right lround(22.5) =
    // 23, and a neighbour designed to start at 15 also gets 23, so the two still touch.
    const int left = int(std::lround(d.x() * m_sx));
    const int top = int(std::lround(d.y() * m_sy));
    const int right = int(std::lround((d.x() + d.width()) * m_sx));
    const int bottom = int(std::lround((d.y() + d.height()) * m_sy));
    return QRect(left, top, right - left, bottom - top);
}

QRect LayoutScaler::current(const QWidget *w, const QRect &design) const
{
    return mapRect(w->parentWidget(), design);
}

QRect LayoutScaler::mapRect(const QWidget *container, const QRect &design) const
{
    // At scale 1 in both directions the designed rectangle is returned untouched.
    if (m_sx == 1.0 && m_sy == 1.0)
        return design;
    const QRect absolute = scaledAbsolute(design.translated(designOrigin(container)));
    return absolute.translated(-scaledOrigin(container));
}

QPoint LayoutScaler::toDesign(const QWidget *w, QPoint onScreen) const
{
    const QRect design = designRect(w);
    // A control that is not placed, or has no size, gets the point back unchanged, and no division
    // by zero can happen.
    if (design.isNull() || w->width() <= 0 || w->height() <= 0)
        return onScreen;
    // floor keeps a point inside the design pixel it falls in: design width 100, widget 150, x 149
    // gives floor(99.33) = 99.
    return QPoint(int(std::floor(onScreen.x() * double(design.width()) / w->width())),
                  int(std::floor(onScreen.y() * double(design.height()) / w->height())));
}

QPoint LayoutScaler::toDesignTravel(QPoint onScreen) const
{
    // Divides by the root-wide factors, so it suits distances in any placed control, unlike
    // toDesign, which uses one control's own size.
    return QPoint(int(std::lround(onScreen.x() / m_sx)), int(std::lround(onScreen.y() / m_sy)));
}
