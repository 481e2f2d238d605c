#include "composer/models/KvTextComposer.h"

#include "composer/models/ComposerJson.h"

KvTextComposer::KvTextComposer(QString text_)
    : text(std::move(text_))
{
}

KvTextComposer KvTextComposer::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvTextComposer KvTextComposer::fromJson(const JsonIn &in)
{
    in.requireObject();
    const QString read = in.string("text");
    KvTextComposer out(read.isEmpty() ? placeholder : read);
    out.readCommon(in);
    out.top = in.number("top", 0.0);
    out.left = in.number("left", 0.0);
    out.width = in.number("width", 0.0);
    out.height = in.number("height", 0.0);
    out.angle = in.number("angle", 0.0);
    out.zindex = in.number("zindex", 0.0);
    out.opacity = in.number("opacity", 1.0);
    if (auto style = in.optObject("textProperties"))
        out.textProperties = std::make_shared<TextProperties>(TextProperties::fromJson(*style));
    out.fullPathPng = in.optString("fullPathPng");
    out.base64Png = in.optString("base64Png");
    return out;
}

Json KvTextComposer::toJson() const
{
    Json out = Json::object();
    out["text"] = kvjson::text(text == placeholder ? QString() : text);
    out["inLayout"] = inLayout;
    out["GuIdInComposer"] = kvjson::text(GuIdInComposer);
    out["indexPageContained"] = indexPageContained;
    out["isSelected"] = isSelected;
    out["top"] = kvjson::real(top, "top");
    out["left"] = kvjson::real(left, "left");
    out["width"] = kvjson::real(width, "width");
    out["height"] = kvjson::real(height, "height");
    out["angle"] = kvjson::real(angle, "angle");
    out["zindex"] = kvjson::real(zindex, "zindex");
    out["opacity"] = kvjson::real(opacity, "opacity");
    out["textProperties"] = (textProperties ? *textProperties : TextProperties()).toJson();
    out["fullPathPng"] = composerjson::optText(fullPathPng);
    out["base64Png"] = composerjson::optText(base64Png);
    return out;
}

KvTextComposer KvTextComposer::clone() const
{
    return fromJson(toJson());
}
