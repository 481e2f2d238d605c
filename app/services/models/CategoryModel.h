#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>
#include <vector>

// One node of the catalogue tree: a category or a product entry.
//
// The backend's replies use snake-case keys for the id product, image and
// price; the stored form (catalogue store, formats of a stored product) uses
// mixed-case keys for the same three. The reader only knows the backend's
// names, so a category read back from its own stored form has no id product,
// an empty image and an empty price text.
struct CategoryModel {
    qint64 id = 0;
    std::optional<qint64> idProduct;
    QString imageUrl;
    QString description;
    qint64 descriptionBold = 0;
    QString subDescription;
    QString priceText;
    QString tag;
    std::vector<CategoryModel> categories;
    qint64 typeProductSheet = 0;
    qint64 typeProductSheetParent = 0;

    static CategoryModel fromJson(const JsonIn &in);
    static CategoryModel fromJson(const Json &json);
    Json toJson() const;

private:
    static CategoryModel read(const JsonIn &in, int depth);
};
