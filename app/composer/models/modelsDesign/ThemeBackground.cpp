#include "composer/models/modelsDesign/ThemeBackground.h"

#include "composer/models/ComposerJson.h"

ThemeBackground::ThemeBackground(std::optional<qint64> id_, std::optional<QString> background_)
    : id(id_)
    , background(std::move(background_))
{
}

ThemeBackground ThemeBackground::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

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
    Json out = composerjson::objectWithRoom(2);
    composerjson::put(out, "id", composerjson::optInt(id));
    composerjson::put(out, "background", composerjson::optText(background));
    return out;
}
