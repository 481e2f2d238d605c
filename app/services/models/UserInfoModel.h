/*
 * Declares the login profile that is read from JSON and written back under the same keys.
 */
#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The profile an external account login returns ("user_info").
struct UserInfoModel {
    QString id;
    QString email;
    // Empty means not stated, so test for a value before using the flag.
    std::optional<bool> verifiedEmail;
    QString name;
    QString givenName;
    QString familyName;
    QString picture;

    static UserInfoModel fromJson(const JsonIn &in);
    static UserInfoModel fromJson(const Json &json);
    Json toJson() const;
};
