/*
 * Plays a file through one lazily made media player owned by the object, with its audio output
 * owned by the player.
 */
#include "Sound.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

Sound::Sound(QObject *parent)
    : QObject(parent)
{
}

Sound::~Sound() = default;

void Sound::play(const QString &path)
{
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(new QAudioOutput(m_player));
    }
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}
