#pragma once

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

// A page of a tab control whose controls stand at fixed positions given in
// the tab control's own coordinates (the tab header included), as the
// layout tables give them. The page keeps them there wherever the tab
// control puts the page; with a placement set, the positions and sizes are
// the designed ones mapped to where the tab control shows them now.
class PlacedPage : public QWidget
{
    Q_OBJECT

public:
    // Maps a rectangle designed in the tab control's coordinates to its
    // place in the tab control now.
    using Placement = std::function<QRect(const QRect &designed)>;

    explicit PlacedPage(QWidget *tabControl, QWidget *parent = nullptr);

    // Puts a child of this page at a position in the tab control, at the
    // child's present size.
    void place(QWidget *child, QPoint inTabControl);
    // The position a child was given, in the tab control.
    QPoint placeOf(const QWidget *child) const { return m_places.value(child).topLeft(); }
    // Where that position is in the tab control now.
    QPoint shownPlaceOf(const QWidget *child) const;

    void setPlacement(Placement placement);
    void relayout();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_tabControl;
    QHash<const QWidget *, QRect> m_places;
    Placement m_placement;
};
