#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// One entry of the nation list. Read with the backend's "id_nation", written
// as "idNation".
struct NationModel {
    std::optional<qint64> idNation;
    std::optional<QString> nation;

    static NationModel fromJson(const JsonIn &in);
    static NationModel fromJson(const Json &json);
    Json toJson() const;
};
