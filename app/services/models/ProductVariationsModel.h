#pragma once

#include "services/models/ProductOptionsModel.h"
#include "services/models/RelatedProductModel.h"
#include "utils/KvJson.h"

#include <QString>
#include <optional>
#include <vector>

// One orderable variant of a product, with the production parameters that
// drive the later steps (copies limits, ratio, dpi, page size, sheet limits,
// photo type, composition switches).
//
// Fields that the reader defaults to 0 or to an empty list are still optional
// here: a variant read from JSON null is entirely empty and writes null for
// them (only the copies limits and the minimum photos fall back to 0). The
// options and mandatory products are read but not part of the written form,
// so stored variants come back without them.
struct ProductVariationsModel {
    std::optional<qint64> idProduct;
    std::optional<QString> description;
    std::optional<qint64> minCopy;
    std::optional<qint64> maxCopy;
    std::optional<qint64> changeCopy;
    std::optional<qint64> quality;
    std::optional<double> aspectRatio;
    std::optional<qint64> dpi;
    std::optional<qint64> pixResize;
    std::optional<qint64> pixYellow;
    std::optional<qint64> cover;
    std::optional<qint64> pageWidth;
    std::optional<qint64> pageHeight;
    std::optional<qint64> minSheets;
    std::optional<qint64> maxSheets;
    std::optional<qint64> multiSelection;
    std::optional<qint64> photoType;
    std::optional<qint64> pageType;
    std::optional<qint64> doNotSelectBackground;
    std::optional<qint64> doShowAutocompose;
    std::optional<qint64> doShowReorder;
    std::optional<qint64> doShowPreview;
    std::optional<qint64> pageBookPreview;
    std::optional<qint64> coverType;
    std::optional<QString> mask;
    std::optional<std::vector<RelatedProductModel>> relateds;
    std::vector<ProductOptionsModel> options;
    std::vector<ProductOptionsModel> mandatoryProducts;
    std::optional<std::vector<qint64>> fixedQuantities;
    std::optional<qint64> doNotShowShape;
    std::optional<qint64> doNotShowFrame;
    std::optional<qint64> doNotWizardTema;
    std::optional<qint64> numMinPhotos;

    // Accepts JSON null in place of the object and gives an empty variant.
    static ProductVariationsModel fromJson(const JsonIn &in);
    static ProductVariationsModel fromJson(const Json &json);
    Json toJson() const;
};
