/*
 * Stores and restores a text element, swapping the placeholder for empty text on the way out and
 * back in on the way in.
 */
#include "composer/models/KvTextComposer.h"

#include "composer/models/ComposerJson.h"

KvTextComposer::KvTextComposer(QString text_) : text(std::move(text_))
{ }

KvTextComposer KvTextComposer::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvTextComposer KvTextComposer::fromJson(const JsonIn &in)
{
    in.requireObject();
    const QString read = in.string("text");
    // Empty or absent text shows the placeholder, so the element is not blank on the page.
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
    Json out = kvjson::objectWithRoom(15);
    // The reverse of the reader's step; text equal to the placeholder is stored as empty, even if
    // it was typed.
    kvjson::put(out, "text", kvjson::text(text == placeholder ? QString() : text));
    writeCommon(out);
    // A missing style is written as a default one, so it exists after reloading.
    kvjson::put(out, "textProperties", (textProperties ? *textProperties : TextProperties()).toJson());
    kvjson::put(out, "fullPathPng", kvjson::optText(fullPathPng));
    kvjson::put(out, "base64Png", kvjson::optText(base64Png));
    return out;
}

KvTextComposer KvTextComposer::clone() const
{
    // The copy gets its own style object, so changing it leaves this element's style alone.
    return fromJson(toJson());
}
