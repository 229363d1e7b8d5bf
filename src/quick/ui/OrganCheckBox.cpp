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

// The small layout's boxes are narrow: a caption of three or four characters
// that does not fit beside the indicator is written on two lines instead of
// being cut off. The large layout's boxes are wide enough for one line.
void OrganCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);

    option.text = text();
    const QRect label = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const QString caption = text();
    QStringList lines{caption};
    if (caption.size() > 2 && fontMetrics().horizontalAdvance(caption) > label.width())
        lines = QStringList{caption.left((caption.size() + 1) / 2), caption.mid((caption.size() + 1) / 2)};
    const int lineHeight = qMax(font().pixelSize(), fontMetrics().ascent()) + 1;
    int top = label.center().y() + 1 - lineHeight * int(lines.size()) / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    for (const QString &line : lines) {
        painter.drawText(QRect(label.left(), top, label.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += lineHeight;
    }
}
