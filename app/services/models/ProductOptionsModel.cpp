/*
 * Reads an option of a variant, picture included, and writes it back. The Base64 text is kept
 * beside the decoded bytes, so toJson can pass it on without encoding the picture again.
 */
#include "services/models/ProductOptionsModel.h"

#include "services/models/RecordJson.h"
#include "utils/KvIds.h"

ProductOptionsModel ProductOptionsModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    ProductOptionsModel o;
    o.id = in.optInt("id");
    o.idproduct = in.integer("idproduct", 0);
    o.name = in.optString("name");
    o.filename = in.optString("filename");
    o.filestream = in.requiredString("filestream");
    auto bytes = KvIds::fromBase64(o.filestream);
    if (!bytes)
        in.fail("filestream", QStringLiteral("not valid Base64"));
    // Reached only with decoded bytes, since fail throws when the text is not Base64.
    o.picture = *bytes;
    // A missing price takes this text, and toJson writes it out, so after a copy it looks like a
    // price that was sent.
    o.priceText = in.string("price_text", QStringLiteral("€ 0,00"));
    o.iddettProduct = in.integer("iddett_product", 0);
    return o;
}

ProductOptionsModel ProductOptionsModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json ProductOptionsModel::toJson() const
{
    Json j = Json::object();
    j["id"] = kvjson::optInt(id);
    j["idproduct"] = idproduct;
    j["name"] = kvjson::optText(name);
    j["filename"] = kvjson::optText(filename);
    j["filestream"] = kvjson::text(filestream);
    j["price_text"] = kvjson::text(priceText);
    j["iddett_product"] = iddettProduct;
    return j;
}
