#pragma once

#include "kiosk/controller/AdMediaBackend.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

// Advertisement movies through QtMultimedia.
class MediaPlayerBackend : public AdMediaBackend
{
    Q_OBJECT

public:
    explicit MediaPlayerBackend(QObject *parent = nullptr);
    ~MediaPlayerBackend() override;

    QWidget *videoWidget() override;
    void play(const QString &fileName) override;
    void close() override;

private:
    // The player is made at the first movie, so that a kiosk showing only
    // pictures never opens the media framework.
    void makePlayer();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoWidget *m_video = nullptr;
};
