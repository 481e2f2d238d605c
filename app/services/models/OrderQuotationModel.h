#pragma once

#include "services/models/OrderQuationProductDetailsModel.h"
#include "services/models/ShipmentTypeModel.h"
#include "utils/KvJson.h"

#include <QString>
#include <optional>
#include <vector>

// The answer to a quotation request. Prices are the backend's display texts;
// nothing here is computed with. The cart copies an answer through toJson and
// fromJson before regrouping its lines.
struct OrderQuotationModel {
    std::optional<QString> shippingPrice;
    std::optional<qint64> idProduct;
    // Total before discount, shown struck through when discount is present.
    std::optional<QString> productPrice;
    std::optional<QString> productsPrice;
    std::optional<QString> discount;
    std::optional<QString> totalGiftDiscount;
    std::optional<QString> totalNetDiscount;
    std::optional<std::vector<ShipmentTypeModel>> shipments;
    // One line per requested line, in request order.
    std::vector<OrderQuationProductDetailsModel> productsDetails;
    // The total the screens show ("da verificare" when absent).
    std::optional<QString> productPriceDiscount;
    std::optional<QString> promotionCodeMessage;
    std::optional<qint64> voucherCodeResponse;
    std::optional<QString> productPriceDiscountShipping;
    std::optional<double> doubleProductPriceDiscountShipping;

    static OrderQuotationModel fromJson(const JsonIn &in);
    static OrderQuotationModel fromJson(const Json &json);
    Json toJson() const;
};
