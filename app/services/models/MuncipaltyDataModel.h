#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// One result of the municipality look-up of the profile form; read only.
struct MuncipaltyDataModel {
    std::optional<QString> city;
    std::optional<QString> zipCode;
    std::optional<QString> province;

    static MuncipaltyDataModel fromJson(const JsonIn &in);
    static MuncipaltyDataModel fromJson(const Json &json);
};
