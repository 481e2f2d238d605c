#include "services/models/ProductDetailsModel.h"

#include "services/models/RecordJson.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// How deeply arrays and objects nest inside a value, measured without
// recursion so that a hostile document cannot exhaust the stack here.
int nestingOf(const Json &root, int limit)
{
    std::vector<std::pair<const Json *, int>> pending{{&root, 0}};
    int deepest = 0;
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > limit)
            break;
        if (value->is_structured())
            for (const Json &child : *value)
                pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

// Image and review lists are kept as sent; copying and writing them back
// recurse, so their depth is bounded like that of the record lists.
std::optional<Json> rawList(const JsonIn &in, const char *key)
{
    const Json *v = in.raw(key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        in.fail(key, QStringLiteral("expected an array, found ") + kvjson::kindName(*v));
    if (nestingOf(*v, kvjson::kMaxNesting) > kvjson::kMaxNesting)
        in.fail(key, QStringLiteral("nested too deeply"));
    return *v;
}

} // namespace

ProductDetailsModel ProductDetailsModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    ProductDetailsModel p;
    p.longDescription = in.optString("long_description");
    p.description = in.optString("description");
    // A null entry stands for an empty variant; the variant reader handles it.
    p.variations = in.list<ProductVariationsModel>(
        "variations", [](const JsonIn &item) { return ProductVariationsModel::fromJson(item); });
    p.images = rawList(in, "images");
    p.reviews = rawList(in, "reviews");
    p.offers = in.optString("offers");
    p.shipment = in.optString("shipment");
    p.technicalSheet = in.optString("technical_sheet");
    p.priceText = in.optString("price_text");
    p.id = in.optInt("id");
    p.typeProductSheet = in.integer("type_product_sheet", 0);
    p.childrens = in.list<CategoryModel>("childrens", [](const JsonIn &item) { return CategoryModel::fromJson(item); });
    p.guidParentInPreOrder = in.string("guidParentInPreOrder");
    return p;
}

ProductDetailsModel ProductDetailsModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json ProductDetailsModel::toJson() const
{
    Json j = Json::object();
    j["long_description"] = kvjson::optText(longDescription);
    j["variations"] = kvjson::listOf(variations);
    j["images"] = images.value_or(Json(nullptr));
    j["offers"] = kvjson::optText(offers);
    j["reviews"] = reviews.value_or(Json(nullptr));
    j["shipment"] = kvjson::optText(shipment);
    j["technical_sheet"] = kvjson::optText(technicalSheet);
    j["description"] = kvjson::optText(description);
    j["price_text"] = kvjson::optText(priceText);
    j["id"] = kvjson::optInt(id);
    j["type_product_sheet"] = typeProductSheet;
    j["childrens"] = kvjson::listOf(childrens);
    j["guidParentInPreOrder"] = kvjson::text(guidParentInPreOrder);
    return j;
}

bool ProductDetailsModel::isVideoAddress(const QString &address)
{
    return address.toUpper().endsWith(QStringLiteral(".MP4"));
}
