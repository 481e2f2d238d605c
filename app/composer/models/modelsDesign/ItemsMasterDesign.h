#pragma once

#include "composer/models/modelsDesign/ItemsDetailDesign.h"

#include <optional>
#include <vector>

// One category of the design catalogue with its items.
class ItemsMasterDesign {
public:
    std::optional<qint64> id;
    std::optional<qint64> actived;
    std::optional<QString> name;
    std::optional<QString> image_url;
    std::optional<qint64> qta_details;
    std::vector<ItemsDetailDesign> items;

    // Every item gets the design type of the catalogue being read.
    static ItemsMasterDesign fromJson(const Json &json, qint64 designType);
    static ItemsMasterDesign fromJson(const JsonIn &in, qint64 designType);
    Json toJson() const;
};

// The result of one design catalogue call.
using ItemMasterList = std::vector<ItemsMasterDesign>;
