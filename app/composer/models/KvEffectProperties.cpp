#include "composer/models/KvEffectProperties.h"

#include "composer/models/ComposerJson.h"

KvEffectProperties KvEffectProperties::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvEffectProperties KvEffectProperties::fromJson(const JsonIn &in)
{
    in.requireObject();
    KvEffectProperties out;
    out.borderColor = in.integer("borderColor", 0);
    out.borderColorOpacity = in.number("borderColorOpacity", 0.0);
    out.borderWidth = in.number("borderWidth", 0.0);
    out.boxShadowColor = in.integer("boxShadowColor", 0);
    out.boxShadowOpacity = in.number("boxShadowOpacity", 0.0);
    out.boxShadowBlur = 3.0;
    out.boxShadowSize = 0.0;
    out.applyShadow = in.integer("applyShadow", 0);
    out.applyBorder = in.integer("applyBorder", 0);
    return out;
}

Json KvEffectProperties::toJson() const
{
    using composerjson::optInt;
    using composerjson::optReal;
    Json out = composerjson::objectWithRoom(10);
    composerjson::put(out, "borderColor", optInt(borderColor));
    composerjson::put(out, "borderColorOpacity", optReal(borderColorOpacity, "borderColorOpacity"));
    composerjson::put(out, "borderWidth", optReal(borderWidth, "borderWidth"));
    composerjson::put(out, "boxShadowColor", optInt(boxShadowColor));
    composerjson::put(out, "boxShadowOpacity", optReal(boxShadowOpacity, "boxShadowOpacity"));
    composerjson::put(out, "boxShadowRadius", 0.0);
    composerjson::put(out, "boxShadowBlur", 3.0);
    composerjson::put(out, "boxShadowSize", optReal(boxShadowSize, "boxShadowSize"));
    composerjson::put(out, "applyShadow", optInt(applyShadow));
    composerjson::put(out, "applyBorder", optInt(applyBorder));
    return out;
}
