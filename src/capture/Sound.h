#pragma once

#include <QObject>

class QMediaPlayer;

// A short sound file played once on the default output (the export's
// sound). Qt Multimedia's other door besides the video: the rest of the
// program plays sounds through this class only.
class Sound : public QObject
{
    Q_OBJECT
public:
    explicit Sound(QObject *parent = nullptr);
    ~Sound() override;

    // Starts the file from its beginning; a sound still playing is cut off.
    void play(const QString &path);

private:
    // Made on the first sound: the audio output costs a moment to open.
    QMediaPlayer *m_player = nullptr;
};
