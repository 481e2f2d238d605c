#include "composer/models/KvClipartComposer.h"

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
    Json out = Json::object();
    out["itemsDetailDesign"] = itemsDetailDesign.toJson();
    out["inLayout"] = inLayout;
    out["GuIdInComposer"] = kvjson::text(GuIdInComposer);
    out["indexPageContained"] = indexPageContained;
    out["isSelected"] = isSelected;
    out["top"] = kvjson::real(top, "top");
    out["left"] = kvjson::real(left, "left");
    out["width"] = kvjson::real(width, "width");
    out["height"] = kvjson::real(height, "height");
    out["angle"] = kvjson::real(angle, "angle");
    out["zindex"] = kvjson::real(zindex, "zindex");
    out["opacity"] = kvjson::real(opacity, "opacity");
    return out;
}
