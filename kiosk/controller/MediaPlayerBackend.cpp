/*
 * Plays advertisement movies with a media player that is built at the first play() and reused for
 * later ones, while the video widget exists from construction and can be placed in a window before
 * any movie runs. The player's state changes and errors are turned into the base class's two
 * signals. close() unloads the movie but keeps the player for the next one.
 */
#include "kiosk/controller/MediaPlayerBackend.h"

#include "kiosk/foundation/frmLogger.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

MediaPlayerBackend::MediaPlayerBackend(QObject *parent) : AdMediaBackend(parent)
{
    m_video = new QVideoWidget;
    m_video->setContextMenuPolicy(Qt::NoContextMenu);
}

void MediaPlayerBackend::makePlayer()
{
    if (m_player)
        return;
    // The player and its audio output are children of this object and are deleted with it.
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    // Pausing or stopping is not reported here; the end of a movie is taken from the media status
    // below.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState)
            emit playing();
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit mediaEnded();
    });
    // A movie that cannot be played ends at once rather than leaving an
    // empty screen in front of the next customer.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        frmLogger::instance().Error(QStringLiteral("Advertisement movie cannot be played: ") + text);
        emit mediaEnded();
    });
}

MediaPlayerBackend::~MediaPlayerBackend()
{
    if (!m_video->parent())
        delete m_video;
}

QWidget *MediaPlayerBackend::videoWidget()
{
    return m_video;
}

void MediaPlayerBackend::play(const QString &fileName)
{
    makePlayer();
    m_player->setSource(QUrl::fromLocalFile(fileName));
    m_player->play();
}

void MediaPlayerBackend::close()
{
    // Closing before the first movie has nothing to stop and must not build the player.
    if (!m_player)
        return;
    m_player->stop();
    m_player->setSource(QUrl());
}
