#include "OrganCheckBox.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

OrganCheckBox::OrganCheckBox(int box, const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent), m_box(box)
{
    setBlue(false);
}

void OrganCheckBox::setBlue(bool blue)
{
    m_blue = blue;
    QPalette p = palette();
    const QColor colour = blue ? QColor(0, 0, 255) : QColor(0, 0, 0);
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

void OrganCheckBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit rightClicked(m_box);
        event->accept();
        return;
    }
    QCheckBox::mousePressEvent(event);
}

namespace {

// The caption's room: right of the indicator to the box's edge.
QRect captionRect(const QCheckBox *box, const QStyleOptionButton &option)
{
    QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    r.setRight(box->rect().right());
    return r;
}

} // namespace

qreal OrganCheckBox::captionScale() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = captionRect(this, option).width();
    const int width = fontMetrics().horizontalAdvance(text());
    return width > room && width > 0 ? qreal(room) / width : 1.0;
}

// A caption is one line: where it is wider than the room beside the
// indicator (the small layout's narrow boxes) it is drawn narrower, never
// broken inside a word.
void OrganCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);

    option.text = text();
    const QRect label = captionRect(this, option);
    const qreal scale = captionScale();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.translate(label.left(), 0);
    painter.scale(scale, 1);
    painter.drawText(QRectF(0, label.top(), label.width() / scale, label.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
