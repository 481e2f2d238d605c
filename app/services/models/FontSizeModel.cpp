/*
 * Writes a font size choice as JSON under mixed-case keys.
 */
#include "services/models/FontSizeModel.h"

Json FontSizeModel::toJson() const
{
    Json j = Json::object();
    j["idFontSize"] = kvjson::text(idFontSize);
    j["fontSize"] = kvjson::text(fontSize);
    return j;
}
