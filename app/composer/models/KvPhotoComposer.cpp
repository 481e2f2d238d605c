#include "composer/models/KvPhotoComposer.h"

#include "composer/models/ComposerJson.h"

KvPhotoComposer::KvPhotoComposer(KvPhoto photo)
    : kvPhoto(std::move(photo))
{
}

KvPhotoComposer KvPhotoComposer::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvPhotoComposer KvPhotoComposer::fromJson(const JsonIn &in)
{
    in.requireObject();
    KvPhotoComposer out(KvPhoto::fromJson(in.object("kvPhoto")));
    out.readCommon(in);
    out.checkQuality = in.integer("checkQuality", 0);
    // Unlike a design element, a photo element takes whole numbers here too.
    out.top = in.number("top", 0.0);
    out.left = in.number("left", 0.0);
    out.width = in.number("width", 0.0);
    out.height = in.number("height", 0.0);
    out.opacity = in.number("opacity", 1.0);
    out.angle = in.number("angle", 0.0);
    out.zindex = in.number("zindex", 0.0);
    if (auto effects = in.optObject("kvEffectProperties"))
        out.kvEffectProperties = KvEffectProperties::fromJson(*effects);
    out.shapePath = in.optString("shapePath");
    out.shapeID = in.integer("shapeID", 0);
    out.framePath = in.optString("framePath");
    out.frameID = in.integer("frameID", 0);
    out.isBackground = in.integer("isBackground", 0);
    if (auto filter = in.optObject("filterModel"))
        out.filterModel = FilterModel::fromJson(*filter);
    out.fullPathNoFilter_TMB = in.string("fullPathNoFilter_TMB");
    out.fullPathNoFilter_TMB_CROPPED = in.string("fullPathNoFilter_TMB_CROPPED");
    return out;
}

Json KvPhotoComposer::toJson() const
{
    using composerjson::optText;
    Json out = Json::object();
    out["kvPhoto"] = kvPhoto.toJson();
    out["inLayout"] = inLayout;
    out["checkQuality"] = checkQuality.value_or(0);
    out["GuIdInComposer"] = kvjson::text(GuIdInComposer);
    out["indexPageContained"] = indexPageContained;
    out["isSelected"] = isSelected;
    out["top"] = kvjson::real(top, "top");
    out["left"] = kvjson::real(left, "left");
    out["width"] = kvjson::real(width, "width");
    out["height"] = kvjson::real(height, "height");
    out["opacity"] = kvjson::real(opacity, "opacity");
    out["angle"] = kvjson::real(angle, "angle");
    out["zindex"] = kvjson::real(zindex, "zindex");
    out["kvEffectProperties"] = kvEffectProperties ? kvEffectProperties->toJson() : Json(nullptr);
    out["shapePath"] = optText(shapePath);
    out["shapeID"] = shapeID;
    out["framePath"] = optText(framePath);
    out["frameID"] = frameID;
    out["isBackground"] = isBackground;
    out["filterModel"] = filterModel ? filterModel->toJson() : Json(nullptr);
    out["fullPathNoFilter_TMB"] = kvjson::text(fullPathNoFilter_TMB.value_or(QString()));
    out["fullPathNoFilter_TMB_CROPPED"] = kvjson::text(fullPathNoFilter_TMB_CROPPED.value_or(QString()));
    return out;
}

KvPhotoComposer KvPhotoComposer::clone() const
{
    return fromJson(toJson());
}
