#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The reply of "auth" and "google_auth". Reader only.
class AuthModel {
public:
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    // The external account's profile ("user_info"); an empty object when absent.
    Json userInfo = Json::object();

    static AuthModel fromJson(const Json &json);
};
