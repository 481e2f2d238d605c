#include "screens/Home/MessageData.h"

#include "composer/models/ComposerJson.h"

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
    Json out = composerjson::objectWithRoom(12);
    composerjson::put(out, "title", optText(title));
    composerjson::put(out, "description", optText(description));
    composerjson::put(out, "titleScreen", optText(titleScreen));
    composerjson::put(out, "colorBackgrounds", optText(colorBackgrounds));
    composerjson::put(out, "titleColor", optText(titleColor));
    composerjson::put(out, "descriptionColor", optText(descriptionColor));
    composerjson::put(out, "backgroundImage", optText(backgroundImage));
    composerjson::put(out, "imageUrl", optText(imageUrl));
    composerjson::put(out, "idProdotto", optInt(idProdotto));
    composerjson::put(out, "idCategoria", optInt(idCategoria));
    composerjson::put(out, "idPromozione", optInt(idPromozione));
    composerjson::put(out, "linkWeb", optText(linkWeb));
    return out;
}
