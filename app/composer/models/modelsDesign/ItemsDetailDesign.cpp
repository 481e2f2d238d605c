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
    out.id_design_type = designType;
    return out;
}

Json ItemsDetailDesign::toJson() const
{
    Json out = composerjson::objectWithRoom(6);
    composerjson::put(out, "id", composerjson::optInt(id));
    composerjson::put(out, "id_master", composerjson::optInt(id_master));
    composerjson::put(out, "actived", composerjson::optInt(actived));
    composerjson::put(out, "image_url", composerjson::optText(image_url));
    composerjson::put(out, "image_base64", composerjson::optText(image_base64));
    composerjson::put(out, "id_design_type", id_design_type);
    return out;
}
