/*
 * Reads a nation entry from the backend's JSON and writes it out for another reader: the id comes
 * in under one key and leaves under another.
 */
#include "services/models/NationModel.h"

#include "services/models/RecordJson.h"

NationModel NationModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    NationModel n;
    n.idNation = in.optInt("id_nation");
    n.nation = in.optString("nation");
    return n;
}

NationModel NationModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json NationModel::toJson() const
{
    Json j = Json::object();
    j["idNation"] = kvjson::optInt(idNation);
    j["nation"] = kvjson::optText(nation);
    return j;
}
