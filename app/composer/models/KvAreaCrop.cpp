/*
 * Reads and writes the crop rectangle of a photo, passing the four numbers through without
 * clamping them to the 0 to 1 range.
 */
#include "composer/models/KvAreaCrop.h"

#include "composer/models/ComposerJson.h"

KvAreaCrop::KvAreaCrop(double top_, double left_, double width_, double height_)
    : top(top_), left(left_), width(width_), height(height_)
{ }

KvAreaCrop KvAreaCrop::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvAreaCrop KvAreaCrop::fromJson(const JsonIn &in)
{
    in.requireObject();
    // An absent key reads as 0.0, so an empty object gives a crop of zero width and height, not
    // the full image.
    return KvAreaCrop(in.number("top", 0.0), in.number("left", 0.0), in.number("width", 0.0), in.number("height", 0.0));
}

Json KvAreaCrop::toJson() const
{
    Json out = kvjson::objectWithRoom(4);
    kvjson::put(out, "top", kvjson::real(top, "AreaCrop.top"));
    kvjson::put(out, "left", kvjson::real(left, "AreaCrop.left"));
    kvjson::put(out, "width", kvjson::real(width, "AreaCrop.width"));
    kvjson::put(out, "height", kvjson::real(height, "AreaCrop.height"));
    return out;
}
