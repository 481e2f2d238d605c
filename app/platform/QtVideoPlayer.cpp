#include "platform/QtVideoPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>

QWidget *QtVideoPlayer::createPlayer(const QUrl &url, QWidget *parent)
{
    // Player and audio output belong to the widget, so they go with it.
    auto *view = new QVideoWidget(parent);
    auto *player = new QMediaPlayer(view);
    auto *audio = new QAudioOutput(player);
    audio->setMuted(true);
    player->setAudioOutput(audio);
    player->setVideoOutput(view);
    player->setLoops(QMediaPlayer::Infinite);
    player->setSource(url);
    player->play();
    return view;
}
