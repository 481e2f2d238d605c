/*
 * Writes a font family choice as JSON under mixed-case keys.
 */
#include "services/models/FontFamilyModel.h"

Json FontFamilyModel::toJson() const
{
    Json j = Json::object();
    j["idFontFamily"] = kvjson::text(idFontFamily);
    j["fontFamily"] = kvjson::text(fontFamily);
    return j;
}
