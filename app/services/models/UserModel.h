#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The logged-in customer. Reader and writer share one key set, so a stored
// customer reads back whole.
struct UserModel {
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> civic;
    std::optional<QString> city;
    std::optional<QString> province;
    std::optional<QString> zipCode;
    // Care-of line.
    std::optional<QString> near;
    std::optional<qint64> idNation;
    std::optional<QString> nation;
    std::optional<QString> phone;
    std::optional<QString> gsm;
    std::optional<QString> fax;
    std::optional<QString> email;
    std::optional<QString> vatNumber;
    std::optional<QString> fiscalCode;
    std::optional<QString> emailPec;
    std::optional<QString> uniqueCodeFe;
    std::optional<qint64> publicAdministration;
    // 1 when subscribed to the mailing list.
    std::optional<qint64> mailingList;
    std::optional<QString> accessToken;
    std::optional<qint64> id;
    std::optional<QString> tokenUser;
    QString friendPass;
    qint64 loginType = 0;

    static UserModel fromJson(const JsonIn &in);
    static UserModel fromJson(const Json &json);
    Json toJson() const;
};
