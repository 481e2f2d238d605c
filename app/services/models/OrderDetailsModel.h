#pragma once

#include "services/models/ShippingAddress.h"
#include "utils/KvJson.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One labelled row of an order's detail; the screen takes the rows by their
// position in the reply.
class OrderLabelDetails {
public:
    std::optional<QString> label;
    std::optional<QString> value;

    static OrderLabelDetails fromJson(const JsonIn &in);
    Json toJson() const;
};

// One ordered product.
class OrderProductDetails {
public:
    std::optional<QString> product;
    std::optional<QString> copy;
    // The price before the discount; the empty text when there is none.
    std::optional<QString> strikethroughPrices;
    std::optional<QString> price;

    static OrderProductDetails fromJson(const JsonIn &in);
    Json toJson() const;
};

// One order's detail: the whole reply of "get_orderdetails".
class OrderDetailsModel {
public:
    std::vector<OrderProductDetails> productDetails;
    std::vector<OrderLabelDetails> orderDetail;
    // Required by the strict reader; none only in what readEach gives when
    // the address could not be read.
    std::optional<ShippingAddress> shippingAddress;
    std::optional<qint64> payed;
    std::optional<QString> tracking;

    // Strict: a value of another kind, an array item that is not an object,
    // or a missing or null "shipping_address" fails the whole read.
    static OrderDetailsModel fromJson(const Json &json);
    static OrderDetailsModel fromJson(const JsonIn &in);
    Json toJson() const;

    // The same reply read part by part: every row, product and the address
    // is read strictly on its own, and what cannot be read is left out and
    // named in `unreadable` (its path and what was wrong).
    struct Read;
    static Read readEach(const Json &reply);
};

struct OrderDetailsModel::Read {
    OrderDetailsModel detail;
    QStringList unreadable;
};
