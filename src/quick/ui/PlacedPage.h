#pragma once

#include <QHash>
#include <QPoint>
#include <QWidget>

// A page of a tab control whose controls stand at fixed positions given in
// the tab control's own coordinates (the tab header included), as the
// layout tables give them. The page keeps them there wherever the tab
// control puts the page.
class PlacedPage : public QWidget
{
    Q_OBJECT

public:
    explicit PlacedPage(QWidget *tabControl, QWidget *parent = nullptr);

    // Puts a child of this page at a position in the tab control.
    void place(QWidget *child, QPoint inTabControl);
    // The position a child was given, in the tab control.
    QPoint placeOf(const QWidget *child) const { return m_places.value(child); }

protected:
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relayout();

    QWidget *m_tabControl;
    QHash<const QWidget *, QPoint> m_places;
};
