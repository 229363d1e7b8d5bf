#pragma once

#include <QImage>
#include <QWidget>

// A picture canvas: a white image of the widget's size that is painted as it
// is; a background picture, when set, is drawn stretched over it.
class CanvasWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CanvasWidget(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    // White again, at the widget's current size.
    void clear();
    void resizeCanvas(const QSize &size);

signals:
    void doubleClicked();
    void rightPressed(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};
