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
    Json out = composerjson::objectWithRoom(15);
    composerjson::put(out, "text", kvjson::text(text == placeholder ? QString() : text));
    composerjson::put(out, "inLayout", inLayout);
    composerjson::put(out, "GuIdInComposer", kvjson::text(GuIdInComposer));
    composerjson::put(out, "indexPageContained", indexPageContained);
    composerjson::put(out, "isSelected", isSelected);
    composerjson::put(out, "top", kvjson::real(top, "top"));
    composerjson::put(out, "left", kvjson::real(left, "left"));
    composerjson::put(out, "width", kvjson::real(width, "width"));
    composerjson::put(out, "height", kvjson::real(height, "height"));
    composerjson::put(out, "angle", kvjson::real(angle, "angle"));
    composerjson::put(out, "zindex", kvjson::real(zindex, "zindex"));
    composerjson::put(out, "opacity", kvjson::real(opacity, "opacity"));
    composerjson::put(out, "textProperties", (textProperties ? *textProperties : TextProperties()).toJson());
    composerjson::put(out, "fullPathPng", composerjson::optText(fullPathPng));
    composerjson::put(out, "base64Png", composerjson::optText(base64Png));
    return out;
}

KvTextComposer KvTextComposer::clone() const
{
    return fromJson(toJson());
}
