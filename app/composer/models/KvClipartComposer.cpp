#include "composer/models/KvClipartComposer.h"

#include "composer/models/ComposerJson.h"

KvClipartComposer::KvClipartComposer(ItemsDetailDesign item)
    : itemsDetailDesign(std::move(item))
{
}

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
    out.opacity = in.real("opacity", 1.0);
    return out;
}

Json KvClipartComposer::toJson() const
{
    Json out = composerjson::objectWithRoom(12);
    composerjson::put(out, "itemsDetailDesign", itemsDetailDesign.toJson());
    composerjson::put(out, "inLayout", inLayout);
    composerjson::put(out, "GuIdInComposer", kvjson::text(GuIdInComposer));
    composerjson::put(out, "indexPageContained", indexPageContained);
    composerjson::put(out, "isSelected", isSelected);
    composerjson::put(out, "top", kvjson::real(top, "top"));
    composerjson::put(out, "left", kvjson::real(left, "left"));
    composerjson::put(out, "width", kvjson::real(width, "width"));
    composerjson::put(out, "height", kvjson::real(height, "height"));
    composerjson::put(out, "angle", kvjson::real(angle, "angle"));
    composerjson::put(out, "zindex", kvjson::real(zindex, "zindex"));
    composerjson::put(out, "opacity", kvjson::real(opacity, "opacity"));
    return out;
}
