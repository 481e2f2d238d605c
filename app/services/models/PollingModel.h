#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The reply of "polling_login": only the message is held.
class PollingModel {
public:
    std::optional<QString> message;

    static PollingModel fromJson(const Json &json);
};
