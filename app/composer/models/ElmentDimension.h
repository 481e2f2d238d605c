#pragma once

#include "composer/models/TextProperties.h"

#include <memory>
#include <optional>
#include <vector>

// One box of a page layout or one fixed design picture of a page, in the
// page's own units. GuIdInComposer names the element placed in the box.
class ElmentDimension {
public:
    std::optional<qint64> top;
    std::optional<qint64> left;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> id;
    std::optional<double> scalex;
    std::optional<double> scaley;
    std::optional<QString> image_url;
    std::optional<QString> indexPage;
    std::optional<QString> tagclipart;
    qint64 to_be_print = 1;
    QString GuIdInComposer;
    TextPropertiesPtr textProperties;
    std::optional<qint64> elementType;

    // The style is written under "textProperties" and read from it, or from
    // "properties" (the design reply's key) when it is absent or null.
    static ElmentDimension fromJson(const Json &json);
    static ElmentDimension fromJson(const JsonIn &in);
    Json toJson() const;

    // A deep copy: the style is cloned too.
    ElmentDimension clone() const;

    // Boxes are the same box when identifier and geometry agree.
    bool operator==(const ElmentDimension &other) const;
};

using ElmentDimensionPtr = std::shared_ptr<ElmentDimension>;
using ElmentDimensionList = std::vector<ElmentDimensionPtr>;
using ElmentDimensionListPtr = std::shared_ptr<ElmentDimensionList>;

namespace elmentdimension {
// Helpers for the box lists of pages and layouts.
ElmentDimensionList readList(const JsonIn &in, const char *key);
Json writeList(const ElmentDimensionList *boxes);
ElmentDimensionList cloneList(const ElmentDimensionList &boxes);
} // namespace elmentdimension
