#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>
#include <vector>

// One priced line of a quotation; the lines of products attached to it hang
// below it in childDetails. Prices are the backend's display texts.
struct OrderQuationProductDetailsModel {
    std::optional<qint64> idProduct;
    std::optional<QString> description;
    std::optional<qint64> numberOfCopies;
    std::optional<QString> productPrice;
    std::optional<QString> productsPrice;
    std::optional<QString> discount;
    // The price a cart line shows.
    std::optional<QString> productPriceDiscount;
    std::vector<OrderQuationProductDetailsModel> childDetails;

    static OrderQuationProductDetailsModel fromJson(const JsonIn &in);
    static OrderQuationProductDetailsModel fromJson(const Json &json);
    Json toJson() const;

private:
    static OrderQuationProductDetailsModel read(const JsonIn &in, int depth);
};
