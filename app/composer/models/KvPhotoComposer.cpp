/*
 * Stores and restores a photo placed on a page, including the nested photo record, effects, shape,
 * frame and filter. The photo is read first and the element built around it; shared identity keys
 * come from the base class, while the geometry is read here. Writing does not use the base helper,
 * and clone relies on both directions together.
 */
#include "composer/models/KvPhotoComposer.h"

#include "composer/models/ComposerJson.h"

KvPhotoComposer::KvPhotoComposer(KvPhoto photo) : kvPhoto(std::move(photo))
{ }

KvPhotoComposer KvPhotoComposer::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvPhotoComposer KvPhotoComposer::fromJson(const JsonIn &in)
{
    in.requireObject();
    // The nested record carries its own filterModel, separate from the one this element reads
    // further down.
    KvPhotoComposer out(KvPhoto::fromJson(in.object("kvPhoto")));
    out.readCommon(in);
    // After reading, the mark has a value: absent becomes 0.
    out.checkQuality = in.integer("checkQuality", 0);
    // Unlike a design element, a photo element takes whole numbers here too.
    out.top = in.number("top", 0.0);
    out.left = in.number("left", 0.0);
    out.width = in.number("width", 0.0);
    out.height = in.number("height", 0.0);
    out.opacity = in.number("opacity", 1.0);
    out.angle = in.number("angle", 0.0);
    out.zindex = in.number("zindex", 0.0);
    // Without this object the effects stay unset, and toJson writes them as null.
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
    using kvjson::optText;
    Json out = kvjson::objectWithRoom(22);
    kvjson::put(out, "kvPhoto", kvPhoto.toJson());
    kvjson::put(out, "inLayout", inLayout);
    // An unset mark is written as 0, so the two cannot be told apart after loading.
    kvjson::put(out, "checkQuality", checkQuality.value_or(0));
    kvjson::put(out, "GuIdInComposer", kvjson::text(GuIdInComposer));
    kvjson::put(out, "indexPageContained", indexPageContained);
    kvjson::put(out, "isSelected", isSelected);
    kvjson::put(out, "top", kvjson::real(top, "top"));
    kvjson::put(out, "left", kvjson::real(left, "left"));
    kvjson::put(out, "width", kvjson::real(width, "width"));
    kvjson::put(out, "height", kvjson::real(height, "height"));
    // Opacity precedes angle and zindex here, and checkQuality sits among the identity keys, so
    // writeCommon would give a different key order.
    kvjson::put(out, "opacity", kvjson::real(opacity, "opacity"));
    kvjson::put(out, "angle", kvjson::real(angle, "angle"));
    kvjson::put(out, "zindex", kvjson::real(zindex, "zindex"));
    kvjson::put(out, "kvEffectProperties", kvEffectProperties ? kvEffectProperties->toJson() : Json(nullptr));
    kvjson::put(out, "shapePath", optText(shapePath));
    kvjson::put(out, "shapeID", shapeID);
    kvjson::put(out, "framePath", optText(framePath));
    kvjson::put(out, "frameID", frameID);
    kvjson::put(out, "isBackground", isBackground);
    kvjson::put(out, "filterModel", filterModel ? filterModel->toJson() : Json(nullptr));
    // An unset path is written as the empty text, not as null, and reads back as a set but empty
    // value.
    kvjson::put(out, "fullPathNoFilter_TMB", kvjson::text(fullPathNoFilter_TMB.value_or(QString())));
    kvjson::put(out, "fullPathNoFilter_TMB_CROPPED", kvjson::text(fullPathNoFilter_TMB_CROPPED.value_or(QString())));
    return out;
}

KvPhotoComposer KvPhotoComposer::clone() const
{
    // State that is not stored is reset in the copy: isMultiSelected becomes 0 and the photo's
    // isSent false. Effects, if present, come back with blur 3.0 and size 0.0.
    return fromJson(toJson());
}
