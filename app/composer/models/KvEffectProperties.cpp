/*
 * Converts border and shadow settings to and from JSON. The two directions are not symmetric:
 * reading fills every field, so settings with unset fields no longer compare equal to themselves
 * after a round trip.
 */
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
    // Blur and size are set without looking at the input: a stored boxShadowSize of 4.0 comes back
    // as 0.0.
    out.boxShadowBlur = 3.0;
    out.boxShadowSize = 0.0;
    out.applyShadow = in.integer("applyShadow", 0);
    out.applyBorder = in.integer("applyBorder", 0);
    return out;
}

Json KvEffectProperties::toJson() const
{
    using kvjson::optInt;
    using kvjson::optReal;
    Json out = kvjson::objectWithRoom(10);
    kvjson::put(out, "borderColor", optInt(borderColor));
    kvjson::put(out, "borderColorOpacity", optReal(borderColorOpacity, "borderColorOpacity"));
    kvjson::put(out, "borderWidth", optReal(borderWidth, "borderWidth"));
    kvjson::put(out, "boxShadowColor", optInt(boxShadowColor));
    kvjson::put(out, "boxShadowOpacity", optReal(boxShadowOpacity, "boxShadowOpacity"));
    // The radius has no field behind it, and blur is written as a constant whatever boxShadowBlur
    // holds; size, in contrast, is written from its field.
    kvjson::put(out, "boxShadowRadius", 0.0);
    kvjson::put(out, "boxShadowBlur", 3.0);
    kvjson::put(out, "boxShadowSize", optReal(boxShadowSize, "boxShadowSize"));
    kvjson::put(out, "applyShadow", optInt(applyShadow));
    kvjson::put(out, "applyBorder", optInt(applyBorder));
    return out;
}
