#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QListWidget;

// The frames of a loop the ultrasound machine sent, as a strip of small
// pictures from which the user picks the ones to keep as stills.
class FrameStrip : public QDialog
{
    Q_OBJECT
public:
    FrameStrip(const QString &caption, int frames, QWidget *parent = nullptr);

    void setThumbnail(int frame, const QImage &thumbnail);
    QList<int> selectedFrames() const;
    void selectFrames(const QList<int> &frames);

signals:
    // "保留所选帧" with the chosen frames (from 0), or an empty list for "丢弃".
    void decided(const QList<int> &frames);

private:
    QListWidget *m_strip;
    QLabel *m_caption;
};
