/*
 * Reads and writes a shipment option as two optional texts under the same two keys, with the Json
 * overload passing through the JsonIn reader.
 */
#include "services/models/ShipmentTypeModel.h"

ShipmentTypeModel ShipmentTypeModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    ShipmentTypeModel s;
    s.description = in.optString("description");
    s.value = in.optString("value");
    return s;
}

ShipmentTypeModel ShipmentTypeModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json ShipmentTypeModel::toJson() const
{
    Json j = Json::object();
    j["description"] = kvjson::optText(description);
    j["value"] = kvjson::optText(value);
    return j;
}
