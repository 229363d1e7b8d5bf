#include "PlacedPage.h"

PlacedPage::PlacedPage(QWidget *tabControl, QWidget *parent) : QWidget(parent), m_tabControl(tabControl)
{
}

void PlacedPage::place(QWidget *child, QPoint inTabControl)
{
    m_places.insert(child, inTabControl);
    relayout();
}

void PlacedPage::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    relayout();
}

void PlacedPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

void PlacedPage::relayout()
{
    const QPoint offset = m_tabControl && m_tabControl->isAncestorOf(this) ? mapTo(m_tabControl, QPoint()) : QPoint();
    for (auto it = m_places.cbegin(); it != m_places.cend(); ++it)
        const_cast<QWidget *>(it.key())->move(it.value() - offset);
}
