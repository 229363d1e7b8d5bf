/*
 * Paints the newest frame from setFrame stretched over the whole widget, or black until one
 * arrives; setFrame only stores it and schedules a repaint.
 */
#include "VideoView.h"

#include <QPainter>

VideoView::VideoView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("捕获窗口"));
    setWindowTitle(QStringLiteral("捕获窗口"));
    // Opaque: paintEvent fills every pixel on both paths, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Presses pass to the video area underneath, as on a plain picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VideoView::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_frame.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_frame);
}
