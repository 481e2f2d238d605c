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
    Json out = composerjson::objectWithRoom(22);
    composerjson::put(out, "kvPhoto", kvPhoto.toJson());
    composerjson::put(out, "inLayout", inLayout);
    composerjson::put(out, "checkQuality", checkQuality.value_or(0));
    composerjson::put(out, "GuIdInComposer", kvjson::text(GuIdInComposer));
    composerjson::put(out, "indexPageContained", indexPageContained);
    composerjson::put(out, "isSelected", isSelected);
    composerjson::put(out, "top", kvjson::real(top, "top"));
    composerjson::put(out, "left", kvjson::real(left, "left"));
    composerjson::put(out, "width", kvjson::real(width, "width"));
    composerjson::put(out, "height", kvjson::real(height, "height"));
    composerjson::put(out, "opacity", kvjson::real(opacity, "opacity"));
    composerjson::put(out, "angle", kvjson::real(angle, "angle"));
    composerjson::put(out, "zindex", kvjson::real(zindex, "zindex"));
    composerjson::put(out, "kvEffectProperties", kvEffectProperties ? kvEffectProperties->toJson() : Json(nullptr));
    composerjson::put(out, "shapePath", optText(shapePath));
    composerjson::put(out, "shapeID", shapeID);
    composerjson::put(out, "framePath", optText(framePath));
    composerjson::put(out, "frameID", frameID);
    composerjson::put(out, "isBackground", isBackground);
    composerjson::put(out, "filterModel", filterModel ? filterModel->toJson() : Json(nullptr));
    composerjson::put(out, "fullPathNoFilter_TMB", kvjson::text(fullPathNoFilter_TMB.value_or(QString())));
    composerjson::put(out, "fullPathNoFilter_TMB_CROPPED", kvjson::text(fullPathNoFilter_TMB_CROPPED.value_or(QString())));
    return out;
}

KvPhotoComposer KvPhotoComposer::clone() const
{
    return fromJson(toJson());
}
