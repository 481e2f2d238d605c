/*
 * Declares the accessory record, whose optional fields keep "not given" apart from a real value
 * across reading and writing.
 */
#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// An accessory offered with a cart line of a variant.
struct RelatedProductModel {
    std::optional<qint64> idParent;
    qint64 photoType = 0;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> imageUrlBig;
    std::optional<QString> imageUrlSmall;
    std::optional<QString> imageUrlPopup;
    std::optional<QString> htmlOfferPrice;
    // Not optional: without the key it is 1, so toJson writes a number here, as it does for
    // photoType.
    qint64 minCopy = 1;

    static RelatedProductModel fromJson(const JsonIn &in);
    static RelatedProductModel fromJson(const Json &json);
    Json toJson() const;
};
