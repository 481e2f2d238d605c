#pragma once

#include "services/models/CategoryModel.h"
#include "services/models/ProductVariationsModel.h"
#include "utils/KvJson.h"

#include <QString>
#include <optional>
#include <vector>

// One product as the backend's product call returns it; stored inside cart
// lines and projects by its JSON form.
struct ProductDetailsModel {
    std::optional<QString> longDescription;
    std::optional<QString> description;
    std::vector<ProductVariationsModel> variations;
    // Image and video addresses and customer reviews are kept as the backend
    // sent them and written back untouched.
    std::optional<Json> images;
    std::optional<Json> reviews;
    std::optional<QString> offers;
    std::optional<QString> shipment;
    std::optional<QString> technicalSheet;
    std::optional<QString> priceText;
    std::optional<qint64> id;
    // 1: a professional product, chosen by format (childrens) and cover.
    qint64 typeProductSheet = 0;
    std::vector<CategoryModel> childrens;
    // The cart line this product is being added to as an accessory; empty for
    // a product bought by itself.
    QString guidParentInPreOrder;

    static ProductDetailsModel fromJson(const JsonIn &in);
    static ProductDetailsModel fromJson(const Json &json);
    Json toJson() const;

    // An address naming a video rather than a picture.
    static bool isVideoAddress(const QString &address);
};
