/*
 * Stores and restores a placed design picture: the catalogue item is read first because the
 * element is built around it, then the shared identity keys, then the geometry.
 */
#include "composer/models/KvClipartComposer.h"

#include "composer/models/ComposerJson.h"

KvClipartComposer::KvClipartComposer(ItemsDetailDesign item) : itemsDetailDesign(std::move(item))
{ }

KvClipartComposer KvClipartComposer::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvClipartComposer KvClipartComposer::fromJson(const JsonIn &in)
{
    in.requireObject();
    KvClipartComposer out(ItemsDetailDesign::fromJson(in.object("itemsDetailDesign"), 2));
    out.readCommon(in);
    out.top = in.requiredReal("top");
    out.left = in.requiredReal("left");
    out.width = in.requiredReal("width");
    out.height = in.requiredReal("height");
    out.angle = in.requiredReal("angle");
    out.zindex = in.requiredReal("zindex");
    // Opacity is the one geometry key with a fallback: when absent, the picture is fully opaque.
    out.opacity = in.real("opacity", 1.0);
    return out;
}

Json KvClipartComposer::toJson() const
{
    // Room for the item plus the eleven keys of writeCommon.
    Json out = kvjson::objectWithRoom(12);
    kvjson::put(out, "itemsDetailDesign", itemsDetailDesign.toJson());
    writeCommon(out);
    return out;
}
