#pragma once

#include "services/models/ShippingAddress.h"
#include "utils/KvJson.h"

#include <QString>
#include <optional>
#include <vector>

// One order's detail ("get_orderdetails"). Reader only.
class OrderDetailsModel {
public:
    struct ProductDetail {
        std::optional<QString> product;
        std::optional<QString> copy;
        std::optional<QString> strikethroughPrices;
        std::optional<QString> price;
    };
    struct DetailRow {
        std::optional<QString> label;
        std::optional<QString> value;
    };

    std::vector<ProductDetail> productDetails;
    std::vector<DetailRow> orderDetail;
    std::optional<ShippingAddress> shippingAddress;
    std::optional<qint64> payed;
    std::optional<QString> tracking;

    static OrderDetailsModel fromJson(const Json &json);
};
