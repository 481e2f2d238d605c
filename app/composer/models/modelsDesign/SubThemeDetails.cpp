/*
 * Reads and writes a chosen background with its index; reading a Json wraps it in JsonIn and goes
 * through the same checks.
 */
#include "composer/models/modelsDesign/SubThemeDetails.h"

#include "composer/models/ComposerJson.h"

SubThemeDetails::SubThemeDetails(std::optional<ThemeBackground> themeBackground_, std::optional<qint64> index_)
    : themeBackground(std::move(themeBackground_)), index(index_)
{ }

SubThemeDetails SubThemeDetails::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

// Without a themeBackground object the member stays unset, and toJson() later writes null for it.
SubThemeDetails SubThemeDetails::fromJson(const JsonIn &in)
{
    in.requireObject();
    SubThemeDetails out;
    if (auto bg = in.optObject("themeBackground"))
        out.themeBackground = ThemeBackground::fromJson(*bg);
    out.index = in.optInt("index");
    return out;
}

Json SubThemeDetails::toJson() const
{
    Json out = kvjson::objectWithRoom(2);
    kvjson::put(out, "themeBackground", themeBackground ? themeBackground->toJson() : Json(nullptr));
    kvjson::put(out, "index", kvjson::optInt(index));
    return out;
}
