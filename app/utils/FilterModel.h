#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The colour filter chosen for a photo or a photo element. A photo without a
// filter has no FilterModel at all (null under its owner's key).
struct FilterModel {
    QString filterName;
    // Selects the colour matrix.
    QString filterTag;
    // The image that stands for the photo in filter previews, when one was made.
    std::optional<QString> fullpathFiltered;

    static FilterModel fromJson(const JsonIn &in);
    static FilterModel fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const FilterModel &) const = default;
};
