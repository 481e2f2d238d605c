#pragma once

#include "composer/models/ElmentDimension.h"

#include <memory>
#include <optional>

// A page layout: up to three backgrounds with their opacities and the photo,
// text, mask and design boxes. A list that is null is none (only the layout
// of an emptied page has such lists).
class LayoutOfPage {
public:
    std::optional<qint64> dpi;
    std::optional<qint64> type_layout;
    std::optional<qint64> element_template_disabled; // 1: graphic layout
    std::optional<QString> element_background; // "", "#no_background", http address or local path
    std::optional<QString> element_background_sx;
    std::optional<QString> element_background_dx;
    std::optional<double> opacity_background;
    std::optional<double> opacity_background_sx;
    std::optional<double> opacity_background_dx;
    std::optional<QString> icon_url;
    std::optional<QString> md5_guid;
    ElmentDimensionListPtr photos;
    ElmentDimensionListPtr texts;
    ElmentDimensionListPtr masks;
    ElmentDimensionListPtr designs;

    static LayoutOfPage fromJson(const Json &json);
    static LayoutOfPage fromJson(const JsonIn &in);
    Json toJson() const;

    // A deep copy with new box lists; unset opacities become 1.0.
    LayoutOfPage clone() const;

    // Same dpi, pairwise equal photo, text and mask boxes, and the very same
    // design list object: a separately read or cloned layout never matches,
    // which is what the editor's layout cycling depends on.
    bool operator==(const LayoutOfPage &other) const;
};

using LayoutOfPagePtr = std::shared_ptr<LayoutOfPage>;
