/*
 * Paints the three 16×16 tree icons at run time with QPainter. draw paints one picture, in darker
 * colours for the selected state; make pairs the normal and selected pixmaps in one QIcon; each
 * public getter builds its icon once in a function-local static and returns a reference to it.
 */
#include "PersonalIcons.h"

#include <QPainter>
#include <QPixmap>

namespace PersonalIcons {

namespace {

enum class Picture { Closed, Open, Leaf };

QPixmap draw(Picture picture, bool selected)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor folder(226, 178, 60);
    QColor page(90, 150, 80);
    if (selected) {
        // darker(125) divides the colour's brightness by 1.25, so the selected form is a darker
        // shade of the same picture.
        folder = folder.darker(125);
        page = page.darker(125);
    }
    switch (picture) {
    case Picture::Closed:
        p.setPen(folder.darker(150));
        p.setBrush(folder);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case Picture::Open:
        p.setPen(folder.darker(150));
        p.setBrush(folder.darker(110));
        p.drawRect(QRectF(1.5, 3.5, 12, 10));
        p.setBrush(folder.lighter(120));
        p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(4.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 13.5)}));
        break;
    case Picture::Leaf:
        p.setPen(page.darker(150));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(page);
        // Runs for y = 5, 8 and 11, giving three text lines on the page; the 0.5 offsets put the
        // one-pixel lines on pixel centres so antialiasing keeps them sharp.
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
        break;
    }
    return pm;
}

QIcon make(Picture picture)
{
    QIcon icon;
    icon.addPixmap(draw(picture, false), QIcon::Normal);
    icon.addPixmap(draw(picture, true), QIcon::Selected);
    return icon;
}

} // namespace

const QIcon &closedFolder()
{
    // Built on the first call; QPixmap needs a QGuiApplication to exist before any getter runs.
    static const QIcon icon = make(Picture::Closed);
    return icon;
}

const QIcon &openFolder()
{
    static const QIcon icon = make(Picture::Open);
    return icon;
}

const QIcon &leaf()
{
    static const QIcon icon = make(Picture::Leaf);
    return icon;
}

} // namespace PersonalIcons
