/*
 * Keeps each placed child at a rectangle recorded in the tab control's coordinates, converting it
 * to this page's coordinates by subtracting the page's current offset inside the tab control.
 * Every placement, placement change, move, resize and show reruns relayout, so the children follow
 * wherever the tab control puts the page.
 */
#include "PlacedPage.h"

PlacedPage::PlacedPage(QWidget *tabControl, QWidget *parent) : QWidget(parent), m_tabControl(tabControl)
{
}

void PlacedPage::place(QWidget *child, QPoint inTabControl)
{
    m_places.insert(child, QRect(inTabControl, child->size()));
    relayout();
}

QPoint PlacedPage::shownPlaceOf(const QWidget *child) const
{
    const QRect designed = m_places.value(child);
    return m_placement ? m_placement(designed).topLeft() : designed.topLeft();
}

void PlacedPage::setPlacement(Placement placement)
{
    m_placement = std::move(placement);
    relayout();
}

void PlacedPage::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    relayout();
}

void PlacedPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PlacedPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

void PlacedPage::relayout()
{
    // Without the tab control as an ancestor, the offset stays zero and designed positions serve
    // directly as page coordinates.
    const QPoint offset = m_tabControl && m_tabControl->isAncestorOf(this) ? mapTo(m_tabControl, QPoint()) : QPoint();
    for (auto it = m_places.cbegin(); it != m_places.cend(); ++it) {
        auto *child = const_cast<QWidget *>(it.key());
        // With a placement, the mapped rectangle also sets the size; without one, only the
        // position changes.
        if (m_placement)
            child->setGeometry(m_placement(it.value()).translated(-offset));
        else
            child->move(it.value().topLeft() - offset);
    }
}
