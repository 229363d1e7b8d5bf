#pragma once

#include <QHash>
#include <QObject>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Stretches a window's fixed layout over whatever client area the window
// has. Every placed control keeps the rectangle it was designed with (in its
// parent's coordinates at the designed client size); when the root widget
// is resized, each one is set to that rectangle scaled by (client width /
// designed width, client height / designed height). Edges are scaled in the
// root's coordinates and rounded there, so controls that touch in the
// design still touch on screen whatever their parents. Fonts are left alone.
//
// Children of a tab page are designed in the tab control's coordinates: a
// page lies at the tab control's fixed page origin (the tab header does not
// grow), the rest of the tab control scales.
//
// A disabled scaler places controls at their designed rectangles and never
// moves them again (the fixed-size layout).
class LayoutScaler : public QObject
{
    Q_OBJECT
public:
    LayoutScaler(QWidget *root, QSize designSize, QPoint pageOrigin, QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Remembers w's designed rectangle (in its parent's coordinates) and
    // puts it where the current scale says.
    void place(QWidget *w, const QRect &design);
    // w keeps whatever geometry its owner gives it from now on.
    void forget(QWidget *w);
    // The designed rectangle of w; null when w is not placed by the scaler.
    QRect designRect(const QWidget *w) const;

    double scaleX() const { return m_sx; }
    double scaleY() const { return m_sy; }
    QSize designSize() const { return m_design; }

    // A rectangle designed in container's coordinates, where it is on
    // screen now (in container's coordinates).
    QRect mapRect(const QWidget *container, const QRect &design) const;
    // A point in w's own coordinates on screen, in w's designed coordinates.
    QPoint toDesign(const QWidget *w, QPoint onScreen) const;
    // A distance on screen as a distance in the design.
    QPoint toDesignTravel(QPoint onScreen) const;

    // Scales to the root's current size (called on every resize of it).
    void apply();

signals:
    // Every placed control has its new geometry.
    void applied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint designOrigin(const QWidget *container) const;
    QPoint scaledOrigin(const QWidget *container) const;
    QRect scaledAbsolute(const QRect &designAbsolute) const;
    bool isTabPage(const QWidget *w) const;
    QRect current(const QWidget *w, const QRect &design) const;

    QWidget *m_root;
    QSize m_design;
    QPoint m_pageOrigin;
    bool m_enabled = true;
    double m_sx = 1.0;
    double m_sy = 1.0;
    // By the control; a control that goes away takes its entry with it.
    QHash<const QObject *, QRect> m_rects;
    QList<QWidget *> m_order;
};
