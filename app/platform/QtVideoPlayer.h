#pragma once

#include "platform/KvPlatform.h"

// Network video that loops without sound, over Qt Multimedia.
class QtVideoPlayer : public IVideoPlayer {
public:
    QWidget *createPlayer(const QUrl &url, QWidget *parent) override;
};
