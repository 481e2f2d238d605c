#pragma once

#include "composer/models/KvPhoto.h"
#include "composer/models/ProjectComposerModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <memory>
#include <optional>
#include <vector>

class ModelItemPreOrder;
using ModelItemPreOrderPtr = std::shared_ptr<ModelItemPreOrder>;
using ModelItemPreOrderConstPtr = std::shared_ptr<const ModelItemPreOrder>;

// One line of the local cart: a variant to order with its photos, the
// composed project when there is one, and the accessory lines attached to it.
// The list that holds a line owns it; views share the same line objects.
class ModelItemPreOrder {
public:
    QString kvFullVersion;
    std::optional<QString> guidInPreOrder;
    ProductDetailsModel product;
    ProductVariationsModel product_variation;
    qint64 num_pages = 0;
    qint64 qta_photos_white_bands = 0;
    qint64 qta_photos_low_quality = 0;
    KvPhotoListPtr kv_photos = std::make_shared<KvPhotoList>();
    qint64 num_cpy_composer = 0;
    std::shared_ptr<ProjectComposerModel> project_composer_model;
    std::optional<std::vector<ModelItemPreOrderPtr>> items_child_order;

    // What a new line is made from, by name (every field has a default, so a
    // caller names only what it sets): a line without a project has
    // no pages and no composer copies; the photo counts are those the crop
    // screen found.
    struct Fields {
        QString kvFullVersion{};
        ProductDetailsModel product{};
        ProductVariationsModel variant{};
        qint64 pages = 0;
        qint64 photosWithWhiteBands = 0;
        qint64 photosOfLowQuality = 0;
        KvPhotoListPtr photos{};
        qint64 composerCopies = 0;
        std::shared_ptr<ProjectComposerModel> project{};
        std::optional<QString> guidInPreOrder{};
    };
    static ModelItemPreOrderPtr make(Fields fields);

    ModelItemPreOrder() = default;

    // Child lines are one level deep in any cart this application writes; a
    // document nested deeper than a few levels is refused rather than read
    // recursively without bound.
    static constexpr int maxNesting = 8;

    static ModelItemPreOrder fromJson(const Json &json);
    static ModelItemPreOrder fromJson(const JsonIn &in);
    Json toJson() const;

private:
    static ModelItemPreOrder read(const JsonIn &in, int depth);
};
