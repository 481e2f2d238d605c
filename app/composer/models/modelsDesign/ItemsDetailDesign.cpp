/*
 * Reads and writes one catalogue item; on reading, the design type comes from the caller, while on
 * writing it goes into the JSON.
 */
#include "composer/models/modelsDesign/ItemsDetailDesign.h"

#include "composer/models/ComposerJson.h"

ItemsDetailDesign ItemsDetailDesign::fromJson(const Json &json, qint64 designType)
{
    return fromJson(JsonIn(json), designType);
}

ItemsDetailDesign ItemsDetailDesign::fromJson(const JsonIn &in, qint64 designType)
{
    in.requireObject();
    ItemsDetailDesign out;
    out.id = in.optInt("id");
    out.id_master = in.optInt("id_master");
    out.actived = in.optInt("actived");
    out.image_url = in.optString("image_url");
    out.image_base64 = in.optString("image_base64");
    // The written id_design_type is not looked at: an item written as a frame (3) and read with
    // designType 2 becomes a design.
    out.id_design_type = designType;
    return out;
}

Json ItemsDetailDesign::toJson() const
{
    Json out = kvjson::objectWithRoom(6);
    kvjson::put(out, "id", kvjson::optInt(id));
    kvjson::put(out, "id_master", kvjson::optInt(id_master));
    kvjson::put(out, "actived", kvjson::optInt(actived));
    kvjson::put(out, "image_url", kvjson::optText(image_url));
    kvjson::put(out, "image_base64", kvjson::optText(image_base64));
    kvjson::put(out, "id_design_type", id_design_type);
    return out;
}
