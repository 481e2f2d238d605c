#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// One product of "get_compatible_products". Reader only.
class CompatibleProductsModel {
public:
    // These three fields stay empty when the reply lacks the key, so test them before use.
    std::optional<qint64> idParent;
    std::optional<qint64> idProduct;
    std::optional<QString> description;

    static CompatibleProductsModel fromJson(const Json &json);
};
