#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// One order of "get_order_list". Reader only.
class OrderListModel {
public:
    std::optional<qint64> idOrder;
    std::optional<QString> date;
    std::optional<QString> amount;
    std::optional<QString> status;
    std::optional<qint64> statusCode;
    std::optional<qint64> payed;

    static OrderListModel fromJson(const Json &json);
};
