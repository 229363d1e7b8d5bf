/*
 * Letterboxes a picture onto a white RGB32 canvas by scaling it to the canvas's full width or full
 * height, whichever keeps it inside.
 */
#include "PictureFitting.h"

#include <QPainter>

QImage fitPicture(const QImage &picture, QSize canvas)
{
    QImage out(canvas.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.fill(Qt::white);
    if (picture.isNull() || canvas.isEmpty())
        return out;
    const double w = picture.width();
    const double h = picture.height();
    const int W = canvas.width();
    const int H = canvas.height();
    QRect target;
    // A 400×200 picture on a 592×231 canvas: 2.0 < 2.56, so height fills, width = 462 and x = 65.
    if (w / h >= double(W) / H) {
        const int height = int(h / w * W);
        target = QRect(0, int((H - height) / 2.0), W, height);
    } else {
        const int width = int(w / h * H);
        target = QRect(int((W - width) / 2.0), 0, width, H);
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
    return out;
}
