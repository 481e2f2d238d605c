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
    Json out = Json::object();
    out["borderColor"] = optInt(borderColor);
    out["borderColorOpacity"] = optReal(borderColorOpacity, "borderColorOpacity");
    out["borderWidth"] = optReal(borderWidth, "borderWidth");
    out["boxShadowColor"] = optInt(boxShadowColor);
    out["boxShadowOpacity"] = optReal(boxShadowOpacity, "boxShadowOpacity");
    out["boxShadowRadius"] = 0.0;
    out["boxShadowBlur"] = 3.0;
    out["boxShadowSize"] = optReal(boxShadowSize, "boxShadowSize");
    out["applyShadow"] = optInt(applyShadow);
    out["applyBorder"] = optInt(applyBorder);
    return out;
}
