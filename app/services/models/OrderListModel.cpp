/*
 * Turns an order list reply into order records and writes a record back to JSON.
 * OrderListRead::fromReply drives the reading: a reply of the wrong shape throws, while an order
 * that OrderListModel::fromJson refuses is caught, noted and skipped.
 */
#include "services/models/OrderListModel.h"

OrderListModel OrderListModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

OrderListModel OrderListModel::fromJson(const JsonIn &json)
{
    const JsonIn in = json.requireObject();
    OrderListModel m;
    m.idOrder = in.optInt("id_order");
    m.date = in.optString("date");
    m.amount = in.optString("amount");
    m.status = in.optString("status");
    m.statusCode = in.optInt("status_code");
    m.payed = in.optInt("payed");
    return m;
}

Json OrderListModel::toJson() const
{
    Json out = Json::object();
    out["id_order"] = kvjson::optInt(idOrder);
    out["date"] = kvjson::optText(date);
    out["amount"] = kvjson::optText(amount);
    out["status"] = kvjson::optText(status);
    out["status_code"] = kvjson::optInt(statusCode);
    out["payed"] = kvjson::optInt(payed);
    return out;
}

OrderListRead OrderListRead::fromReply(const Json &reply)
{
    const JsonIn in = JsonIn(reply).requireObject();
    const Json *orders = in.raw("orders");
    // An empty array passes, so a customer without orders is told apart from a reply that has no
    // list.
    if (!orders || !orders->is_array())
        in.fail("orders",
                orders ? QStringLiteral("expected an array, found ") + kvjson::kindName(*orders)
                       : QStringLiteral("missing"));
    OrderListRead out;
    const QString base = in.pathOf("orders");
    for (size_t i = 0; i < orders->size(); ++i) {
        // The try sits inside the loop so that reading goes on after a refusal. With a bad second
        // order out of three, `orders` holds two, and the third order of the reply is at index 1.
        try {
            out.orders.push_back(OrderListModel::fromJson(
                JsonIn((*orders)[i], base + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'))));
        } catch (const KvJsonError &e) {
            out.unreadable << e.message();
        }
    }
    return out;
}
