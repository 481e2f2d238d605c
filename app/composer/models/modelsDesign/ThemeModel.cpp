/*
 * Reads and writes a theme, passing each entry of its background list to ThemeBackground in both
 * directions.
 */
#include "composer/models/modelsDesign/ThemeModel.h"

#include "composer/models/ComposerJson.h"

ThemeModel ThemeModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

ThemeModel ThemeModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    ThemeModel out;
    out.backgrounds =
        in.list<ThemeBackground>("backgrounds", [](const JsonIn &item) { return ThemeBackground::fromJson(item); });
    out.name = in.optString("name");
    out.icon = in.optString("icon");
    return out;
}

// The backgrounds key is written even for an empty list, because the array is created before the
// loop and not on the first entry.
Json ThemeModel::toJson() const
{
    Json out = kvjson::objectWithRoom(3);
    kvjson::put(out, "name", kvjson::optText(name));
    kvjson::put(out, "icon", kvjson::optText(icon));
    Json list = Json::array();
    for (const ThemeBackground &bg : backgrounds)
        list.push_back(bg.toJson());
    kvjson::put(out, "backgrounds", std::move(list));
    return out;
}
