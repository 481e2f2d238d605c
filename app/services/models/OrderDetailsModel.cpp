/*
 * Reads an order's detail from JSON in two ways and writes it back. The strict fromJson is all or
 * nothing: the first value it refuses throws out of the whole read. readEach goes through the same
 * five keys but wraps its reads in attempt, so a bad part costs only itself and leaves a text in
 * `unreadable`. Products and the address go through the same readers on both paths, while readEach
 * takes the labelled rows apart itself so that their positions hold.
 */
#include "services/models/OrderDetailsModel.h"

#include "services/models/RecordJson.h"

#include <functional>

OrderLabelDetails OrderLabelDetails::fromJson(const JsonIn &json)
{
    const JsonIn in = json.requireObject();
    OrderLabelDetails row;
    row.label = in.optString("label");
    row.value = in.optString("value");
    return row;
}

Json OrderLabelDetails::toJson() const
{
    Json out = Json::object();
    out["label"] = kvjson::optText(label);
    out["value"] = kvjson::optText(value);
    return out;
}

OrderProductDetails OrderProductDetails::fromJson(const JsonIn &json)
{
    const JsonIn in = json.requireObject();
    OrderProductDetails p;
    p.product = in.optString("product");
    p.copy = in.optString("copy");
    p.strikethroughPrices = in.optString("strikethrough_prices");
    p.price = in.optString("price");
    return p;
}

Json OrderProductDetails::toJson() const
{
    Json out = Json::object();
    out["product"] = kvjson::optText(product);
    out["copy"] = kvjson::optText(copy);
    out["strikethrough_prices"] = kvjson::optText(strikethroughPrices);
    out["price"] = kvjson::optText(price);
    return out;
}

OrderDetailsModel OrderDetailsModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

OrderDetailsModel OrderDetailsModel::fromJson(const JsonIn &json)
{
    const JsonIn in = json.requireObject();
    OrderDetailsModel m;
    m.productDetails = in.list<OrderProductDetails>(
        "product_details", [](const JsonIn &item) { return OrderProductDetails::fromJson(item); });
    m.orderDetail = in.list<OrderLabelDetails>("order_detail",
                                               [](const JsonIn &item) { return OrderLabelDetails::fromJson(item); });
    m.shippingAddress = ShippingAddress::fromJson(in.object("shipping_address"));
    m.payed = in.optInt("payed");
    m.tracking = in.optString("tracking");
    return m;
}

Json OrderDetailsModel::toJson() const
{
    Json out = Json::object();
    out["product_details"] = kvjson::listOf(productDetails);
    out["order_detail"] = kvjson::listOf(orderDetail);
    // Null stands for an address that readEach could not read. The strict fromJson refuses a null
    // address, so such a partial detail cannot be read back by it.
    out["shipping_address"] = shippingAddress ? shippingAddress->toJson() : Json(nullptr);
    out["payed"] = kvjson::optInt(payed);
    out["tracking"] = kvjson::optText(tracking);
    return out;
}

namespace {

// Runs one strict read; a refusal is noted instead of thrown.
bool attempt(QStringList &unreadable, const std::function<void()> &read)
{
    // Only KvJsonError is turned into a note; any other exception still leaves readEach. What the
    // callable had already stored before the throw stays stored.
    try {
        read();
        return true;
    } catch (const KvJsonError &e) {
        unreadable << e.message();
        return false;
    }
}

// Reads an array whose items do not depend on their position: a refused item is skipped and the
// later ones move up. Of three products with a bad second one, two are returned and one text is
// added. When raw finds no value, the list is empty and nothing is noted.
template <class T> std::vector<T> eachItem(const JsonIn &in, const char *key, QStringList &unreadable)
{
    std::vector<T> out;
    const Json *items = in.raw(key);
    if (!items)
        return out;
    if (!items->is_array()) {
        unreadable << in.pathOf(key) + QStringLiteral(": expected an array, found ") + kvjson::kindName(*items);
        return out;
    }
    const QString base = in.pathOf(key);
    for (size_t i = 0; i < items->size(); ++i)
        attempt(unreadable, [&] {
            // fromJson runs before push_back, so a throw adds no half-read item. The path ends in
            // the item's index, [1] for the second, which lets the note point at its place in the
            // reply.
            out.push_back(
                T::fromJson(JsonIn((*items)[i], base + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'))));
        });
    return out;
}

} // namespace

OrderDetailsModel::Read OrderDetailsModel::readEach(const Json &reply)
{
    Read out;
    const JsonIn in(reply);
    // Without an object there are no keys to look up, so the caller gets an empty detail and this
    // single note.
    if (!attempt(out.unreadable, [&] { in.requireObject(); }))
        return out;
    out.detail.productDetails = eachItem<OrderProductDetails>(in, "product_details", out.unreadable);
    // The rows are used by their position: one that cannot be read keeps
    // its place, with whatever of it could be read.
    if (const Json *rows = in.raw("order_detail"); rows && !rows->is_array()) {
        out.unreadable << in.pathOf("order_detail") + QStringLiteral(": expected an array, found ")
                + kvjson::kindName(*rows);
    } else if (rows) {
        const QString base = in.pathOf("order_detail");
        for (size_t i = 0; i < rows->size(); ++i) {
            const JsonIn item((*rows)[i], base + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
            OrderLabelDetails row;
            // Label and value are tried apart, so a label of the wrong kind does not cost the row
            // its value. One row can therefore add two notes.
            if (attempt(out.unreadable, [&] { item.requireObject(); })) {
                attempt(out.unreadable, [&] { row.label = item.optString("label"); });
                attempt(out.unreadable, [&] { row.value = item.optString("value"); });
            }
            // Pushed whatever happened above: for an object, the number 5 and another object, the
            // last one stays at index 2 and the row at index 1 has neither label nor value.
            out.detail.orderDetail.push_back(row);
        }
    }
    attempt(out.unreadable,
            [&] { out.detail.shippingAddress = ShippingAddress::fromJson(in.object("shipping_address")); });
    attempt(out.unreadable, [&] { out.detail.payed = in.optInt("payed"); });
    attempt(out.unreadable, [&] { out.detail.tracking = in.optString("tracking"); });
    return out;
}
