#include "screens/Home/MessageData.h"

namespace {
Json optInt(const std::optional<qint64> &value)
{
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
    Json out = Json::object();
    out["title"] = optText(title);
    out["description"] = optText(description);
    out["titleScreen"] = optText(titleScreen);
    out["colorBackgrounds"] = optText(colorBackgrounds);
    out["titleColor"] = optText(titleColor);
    out["descriptionColor"] = optText(descriptionColor);
    out["backgroundImage"] = optText(backgroundImage);
    out["imageUrl"] = optText(imageUrl);
    out["idProdotto"] = optInt(idProdotto);
    out["idCategoria"] = optInt(idCategoria);
    out["idPromozione"] = optInt(idPromozione);
    out["linkWeb"] = optText(linkWeb);
    return out;
}
