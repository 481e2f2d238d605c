#pragma once

#include "platform/KvPlatform.h"

// Size of the primary display, whole and without panels and docks, in
// logical pixels. Empty sizes when no screen exists.
class QtScreenInfo : public IScreenInfo {
public:
    QSizeF primaryScreenSize() override;
    QSizeF primaryAvailableSize() override;
};
