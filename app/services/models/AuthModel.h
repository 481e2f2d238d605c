#pragma once

#include "services/models/UserInfoModel.h"
#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The reply of "auth" and "google_auth". Reader only.
class AuthModel {
public:
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    // The external account's profile; an empty record when absent.
    UserInfoModel userInfo;

    static AuthModel fromJson(const Json &json);
};
