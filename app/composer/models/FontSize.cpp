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
    Json out = composerjson::objectWithRoom(2);
    composerjson::put(out, "size_text", composerjson::optText(size_text));
    composerjson::put(out, "font_size", composerjson::optInt(font_size));
    return out;
}
