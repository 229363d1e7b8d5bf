#pragma once

#include <QImage>
#include <QWidget>

// A picture canvas: a white image that is painted stretched over the
// widget; a background picture, when set, is drawn stretched over the image.
// The image keeps its own size (by default the widget's first size), so what
// the canvas holds does not depend on how large the window shows it.
class CanvasWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CanvasWidget(QWidget *parent = nullptr);

    // The image; a white one of the image size while nothing was drawn.
    const QImage &image() const;
    void setImage(const QImage &image);
    // White again, at the image size.
    void clear();
    // The size of the image the canvas holds; white again.
    void setImageSize(const QSize &size);
    QSize imageSize() const;
    // Widget and image to one size (work canvases that are never shown).
    void resizeCanvas(const QSize &size);

signals:
    void rightPressed(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // A white canvas is only a size until its image is asked for: several
    // canvases are cleared and resized while the window is built, and
    // filling pictures nobody reads was a tenth of the start.
    mutable QImage m_image;
    mutable QSize m_blankSize; // while white and not yet drawn: the image's size
    QSize m_imageSize;
};
