/*
 * Reads garment choices recursively and writes them back flat. The public readers start read() at
 * depth 0, and nested choices go one deeper each time. Writing and reading back loses the nested
 * choices.
 */
#include "services/models/FashionItem.h"

#include "services/models/RecordJson.h"

FashionItem FashionItem::fromJson(const JsonIn &in)
{
    return read(in, 0);
}

FashionItem FashionItem::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

FashionItem FashionItem::read(const JsonIn &in, int depth)
{
    // Comes before the list below is read, so nesting that is too deep ends the recursion early.
    kvjson::checkNesting(in, depth);
    in.requireObject();
    FashionItem f;
    f.id = in.optInt("id");
    f.key = in.optString("key");
    f.value = in.optString("value");
    f.price = in.optReal("price");
    f.hasData = in.optInt("has_data");
    f.color = in.optString("color");
    f.fashionItems =
        in.list<FashionItem>("fashion_items", [depth](const JsonIn &item) { return read(item, depth + 1); });
    return f;
}

Json FashionItem::toJson() const
{
    Json j = Json::object();
    j["id"] = kvjson::optInt(id);
    j["key"] = kvjson::optText(key);
    j["value"] = kvjson::optText(value);
    j["price"] = kvjson::optReal(price, "price");
    j["has_data"] = kvjson::optInt(hasData);
    j["color"] = kvjson::optText(color);
    return j;
}
