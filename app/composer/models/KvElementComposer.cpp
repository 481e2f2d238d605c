/*
 * Holds the JSON steps that element forms share. The two halves differ in reach: writeCommon
 * writes the geometry, but readCommon leaves it to each form, which must read it itself or keep
 * the defaults.
 */
#include "composer/models/KvElementComposer.h"

#include "composer/models/ComposerJson.h"

void KvElementComposer::readCommon(const JsonIn &in)
{
    // Only this key may be missing; the three below are required.
    inLayout = in.integer("inLayout", 0);
    GuIdInComposer = in.requiredString("GuIdInComposer");
    indexPageContained = in.requiredInt("indexPageContained");
    isSelected = in.requiredInt("isSelected");
    // Multiple selection is not stored, so a loaded element starts outside it.
    isMultiSelected = 0;
}

void KvElementComposer::writeCommon(Json &out) const
{
    kvjson::put(out, "inLayout", inLayout);
    kvjson::put(out, "GuIdInComposer", kvjson::text(GuIdInComposer));
    kvjson::put(out, "indexPageContained", indexPageContained);
    kvjson::put(out, "isSelected", isSelected);
    kvjson::put(out, "top", kvjson::real(top, "top"));
    kvjson::put(out, "left", kvjson::real(left, "left"));
    kvjson::put(out, "width", kvjson::real(width, "width"));
    kvjson::put(out, "height", kvjson::real(height, "height"));
    kvjson::put(out, "angle", kvjson::real(angle, "angle"));
    kvjson::put(out, "zindex", kvjson::real(zindex, "zindex"));
    kvjson::put(out, "opacity", kvjson::real(opacity, "opacity"));
}
