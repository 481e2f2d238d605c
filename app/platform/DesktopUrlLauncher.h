#pragma once

#include "platform/KvPlatform.h"

// Opens web addresses in the system browser. Only addresses that the link
// rules allow (https, or http to the loopback) leave the application; any
// other scheme (file:, custom handlers) is refused here as a last line.
class DesktopUrlLauncher : public IUrlLauncher {
public:
    bool open(const QUrl &url) override;
};
