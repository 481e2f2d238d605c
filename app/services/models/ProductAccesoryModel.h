#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// An accessory entry of a variant. Variants check these entries and then drop
// them, so the record has a reader only.
struct ProductAccesoryModel {
    std::optional<QString> title;
    std::optional<QString> accessoryPrice;
    std::optional<QString> linkWeb;
    std::optional<qint64> minCopy;
    std::optional<qint64> maxCopy;
    std::optional<qint64> changeCopy;
    std::optional<qint64> multiSelection;
    std::optional<qint64> photoType;
    std::optional<qint64> id;
    std::optional<QString> description;
    std::optional<QString> imageUrl;

    static ProductAccesoryModel fromJson(const JsonIn &in);
    static ProductAccesoryModel fromJson(const Json &json);
};
