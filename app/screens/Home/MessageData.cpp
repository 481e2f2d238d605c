/*
 * Converts an offer from and to JSON. The two directions do not mirror each other: fromJson reads
 * "id_fc" where toJson writes "idCategoria", so what toJson gives cannot be fed back to fromJson
 * without losing fields. OffersModel also compares offers by toJson, so a new field belongs in
 * both functions.
 */
#include "screens/Home/MessageData.h"

#include "composer/models/ComposerJson.h"

namespace {
Json optInt(const std::optional<qint64> &value)
{
    // An absent number is written as null, which keeps it apart from a real 0.
    return value ? Json(*value) : Json(nullptr);
}
} // namespace

MessageData MessageData::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

MessageData MessageData::fromJson(const JsonIn &in)
{
    in.requireObject();
    MessageData out;
    out.title = in.optString("title");
    out.description = in.optString("description");
    out.titleScreen = in.optString("title_screen");
    out.colorBackgrounds = in.optString("color_background");
    out.titleColor = in.optString("title_forecolor");
    out.descriptionColor = in.optString("description_forecolor");
    out.backgroundImage = in.optString("image_background");
    out.imageUrl = in.optString("image_url");
    out.idCategoria = in.optInt("id_fc");
    out.idProdotto = in.optInt("id_product");
    out.idPromozione = in.optInt("id_promotion");
    out.linkWeb = in.optString("link_web");
    return out;
}

Json MessageData::toJson() const
{
    using kvjson::optText;
    // The 12 matches the number of put calls below.
    Json out = kvjson::objectWithRoom(12);
    kvjson::put(out, "title", optText(title));
    kvjson::put(out, "description", optText(description));
    kvjson::put(out, "titleScreen", optText(titleScreen));
    kvjson::put(out, "colorBackgrounds", optText(colorBackgrounds));
    kvjson::put(out, "titleColor", optText(titleColor));
    kvjson::put(out, "descriptionColor", optText(descriptionColor));
    kvjson::put(out, "backgroundImage", optText(backgroundImage));
    kvjson::put(out, "imageUrl", optText(imageUrl));
    kvjson::put(out, "idProdotto", optInt(idProdotto));
    kvjson::put(out, "idCategoria", optInt(idCategoria));
    kvjson::put(out, "idPromozione", optInt(idPromozione));
    kvjson::put(out, "linkWeb", optText(linkWeb));
    return out;
}
