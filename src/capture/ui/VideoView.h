#pragma once

#include <QImage>
#include <QWidget>

// The live picture, painted from the newest frame over the whole widget.
// It sits on the video area as the capture window ("捕获窗口"); a screen
// copy of it (QWidget::grab) is what window-mode stills are cut from.
class VideoView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);
    void setFrame(const QImage &frame);
    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
};
