#pragma once

#include "platform/KvPlatform.h"

// Host name and locale name of this machine.
class QtDeviceInfo : public IDeviceInfo {
public:
    QString hostName() override;
    // The platform's locale name, such as "it_IT".
    QString localeName() override;
};
