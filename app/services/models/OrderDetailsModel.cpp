#include "services/models/OrderDetailsModel.h"

OrderDetailsModel OrderDetailsModel::fromJson(const Json &json)
{
    const JsonIn in = JsonIn(json).requireObject();
    OrderDetailsModel m;
    m.productDetails = in.list<ProductDetail>("product_details", [](const JsonIn &item) {
        const JsonIn o = item.requireObject();
        return ProductDetail{o.optString("product"), o.optString("copy"), o.optString("strikethrough_prices"), o.optString("price")};
    });
    m.orderDetail = in.list<DetailRow>("order_detail", [](const JsonIn &item) {
        const JsonIn o = item.requireObject();
        return DetailRow{o.optString("label"), o.optString("value")};
    });
    if (auto address = in.optObject("shipping_address"))
        m.shippingAddress = ShippingAddress::fromJson(*address);
    m.payed = in.optInt("payed");
    m.tracking = in.optString("tracking");
    return m;
}
