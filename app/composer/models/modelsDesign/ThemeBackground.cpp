/*
 * Converts a theme background between its two optional fields and JSON, with both reading
 * overloads ending in the JsonIn one.
 */
#include "composer/models/modelsDesign/ThemeBackground.h"

#include "composer/models/ComposerJson.h"

ThemeBackground::ThemeBackground(std::optional<qint64> id_, std::optional<QString> background_)
    : id(id_), background(std::move(background_))
{ }

ThemeBackground ThemeBackground::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

// The id and the picture are read independently, so a background with only an address is accepted.
ThemeBackground ThemeBackground::fromJson(const JsonIn &in)
{
    in.requireObject();
    ThemeBackground out;
    out.id = in.optInt("id");
    out.background = in.optString("background");
    return out;
}

Json ThemeBackground::toJson() const
{
    Json out = kvjson::objectWithRoom(2);
    kvjson::put(out, "id", kvjson::optInt(id));
    kvjson::put(out, "background", kvjson::optText(background));
    return out;
}
