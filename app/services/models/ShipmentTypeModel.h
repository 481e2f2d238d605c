#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// One shipment option of a quotation.
struct ShipmentTypeModel {
    std::optional<QString> description;
    std::optional<QString> value;

    static ShipmentTypeModel fromJson(const JsonIn &in);
    static ShipmentTypeModel fromJson(const Json &json);
    Json toJson() const;

    // Absent equals absent.
    bool operator==(const ShipmentTypeModel &) const = default;
};
