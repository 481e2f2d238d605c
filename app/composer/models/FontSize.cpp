/*
 * Carries one offered text size between JSON and memory; both fields stay optional, so an entry
 * without one of them still reads, and the Json overload merely wraps its argument.
 */
#include "composer/models/FontSize.h"

#include "composer/models/ComposerJson.h"

FontSize FontSize::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

FontSize FontSize::fromJson(const JsonIn &in)
{
    in.requireObject();
    FontSize out;
    out.size_text = in.optString("size_text");
    out.font_size = in.optInt("font_size");
    return out;
}

Json FontSize::toJson() const
{
    Json out = kvjson::objectWithRoom(2);
    kvjson::put(out, "size_text", kvjson::optText(size_text));
    kvjson::put(out, "font_size", kvjson::optInt(font_size));
    return out;
}
