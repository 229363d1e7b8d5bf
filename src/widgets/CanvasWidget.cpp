/*
 * Keeps the canvas picture lazily: clear and setImageSize only record a blank size, image() makes
 * a white RGB32 image of that size on first read, and setImage paints the given picture stretched
 * over a fresh white image of imageSize(). paintEvent stretches whatever image exists over the
 * widget, or fills white while there is none.
 */
#include "CanvasWidget.h"

#include <QMouseEvent>
#include <QPainter>

CanvasWidget::CanvasWidget(QWidget *parent)
    : QWidget(parent)
{
}

void CanvasWidget::setImage(const QImage &image)
{
    if (image.isNull()) {
        clear();
        return;
    }
    m_blankSize = QSize();
    m_image = QImage(imageSize(), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    QPainter p(&m_image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(m_image.rect(), image);
    p.end();
    update();
}

void CanvasWidget::clear()
{
    m_image = QImage();
    m_blankSize = imageSize();
    update();
}

const QImage &CanvasWidget::image() const
{
    // Fills only once: the recorded size is dropped as soon as the image is made.
    if (m_blankSize.isValid()) {
        m_image = QImage(m_blankSize, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        m_blankSize = QSize();
    }
    return m_image;
}

void CanvasWidget::setImageSize(const QSize &size)
{
    m_imageSize = size;
    clear();
}

QSize CanvasWidget::imageSize() const
{
    // Falls back to the widget's size while no image size was set, and never goes below 1×1, so a
    // zero-sized widget still gives a usable size.
    return (m_imageSize.isValid() ? m_imageSize : size()).expandedTo(QSize(1, 1));
}

void CanvasWidget::resizeCanvas(const QSize &size)
{
    resize(size);
    setImageSize(size);
}

void CanvasWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_image.isNull())
        p.fillRect(rect(), Qt::white);
    else {
        if (m_image.size() != size())
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_image);
    }
}

// The pages act on a double click through their event filters; here it is
// not taken for a second press (a second context menu).
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->ignore();
}

void CanvasWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit rightPressed(event->globalPosition().toPoint());
}
