#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One order of "get_order_list". Every field may be absent; the reader adds
// no defaults (the card does) and refuses a value of another kind.
class OrderListModel {
public:
    std::optional<qint64> idOrder;
    std::optional<QString> date;
    std::optional<QString> amount;
    std::optional<QString> status;
    std::optional<qint64> statusCode;
    std::optional<qint64> payed;

    static OrderListModel fromJson(const Json &json);
    static OrderListModel fromJson(const JsonIn &in);
    // The six keys in order, an absent value as null.
    Json toJson() const;
};

// The orders of one reply read one by one: each order is read strictly, and
// an order that cannot be read is named instead of hiding the others.
struct OrderListRead {
    std::vector<OrderListModel> orders;
    // One text per order left out: its path and what was wrong.
    QStringList unreadable;

    // Reads the "orders" array of a reply; throws KvJsonError when the reply
    // has no such array.
    static OrderListRead fromReply(const Json &reply);
};
