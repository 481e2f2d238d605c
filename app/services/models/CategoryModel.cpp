/*
 * Converts catalogue nodes between JSON and records, recursing through the nested categories. Both
 * public readers end in read() at depth 0, and each level of children is read one deeper, so the
 * nesting check sees the true depth.
 */
#include "services/models/CategoryModel.h"

#include "services/models/RecordJson.h"

CategoryModel CategoryModel::fromJson(const JsonIn &in)
{
    return read(in, 0);
}

CategoryModel CategoryModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

CategoryModel CategoryModel::read(const JsonIn &in, int depth)
{
    // Checked before this node's children are read, so the recursion is stopped on the way down.
    kvjson::checkNesting(in, depth);
    in.requireObject();
    CategoryModel c;
    c.id = in.integer("id", 0);
    c.idProduct = in.optInt("id_product");
    c.imageUrl = in.string("image_url");
    c.description = in.string("description");
    c.descriptionBold = in.integer("description_bold", 0);
    c.subDescription = in.string("sub_description");
    c.priceText = in.string("price_text");
    c.tag = in.string("tag");
    // The lambda captures this node's depth: the root's children are read at 1, their children at
    // 2.
    c.categories = in.list<CategoryModel>("categories", [depth](const JsonIn &item) { return read(item, depth + 1); });
    c.typeProductSheet = in.integer("type_product_sheet", 0);
    c.typeProductSheetParent = in.integer("type_product_sheet_parent", 0);
    return c;
}

Json CategoryModel::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    // An absent product id is written as 0, so the stored form does not tell the two apart.
    j["idProduct"] = idProduct.value_or(0);
    j["imageUrl"] = kvjson::text(imageUrl);
    j["description"] = kvjson::text(description);
    j["description_bold"] = descriptionBold;
    j["sub_description"] = kvjson::text(subDescription);
    j["priceText"] = kvjson::text(priceText);
    j["tag"] = kvjson::text(tag);
    j["categories"] = kvjson::listOf(categories);
    j["type_product_sheet"] = typeProductSheet;
    j["type_product_sheet_parent"] = typeProductSheetParent;
    return j;
}
