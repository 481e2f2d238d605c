#include "services/models/OrderListModel.h"

OrderListModel OrderListModel::fromJson(const Json &json)
{
    const JsonIn in = JsonIn(json).requireObject();
    OrderListModel m;
    m.idOrder = in.optInt("id_order");
    m.date = in.optString("date");
    m.amount = in.optString("amount");
    m.status = in.optString("status");
    m.statusCode = in.optInt("status_code");
    m.payed = in.optInt("payed");
    return m;
}
