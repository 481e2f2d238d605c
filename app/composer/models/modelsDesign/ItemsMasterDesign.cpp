/*
 * Reads and writes a catalogue category together with its items, handing the caller's design type
 * down to them.
 */
#include "composer/models/modelsDesign/ItemsMasterDesign.h"

#include "composer/models/ComposerJson.h"

ItemsMasterDesign ItemsMasterDesign::fromJson(const Json &json, qint64 designType)
{
    return fromJson(JsonIn(json), designType);
}

ItemsMasterDesign ItemsMasterDesign::fromJson(const JsonIn &in, qint64 designType)
{
    in.requireObject();
    ItemsMasterDesign out;
    // The category keeps no type itself, so the lambda captures it for the items; a category
    // without items does not remember it.
    out.items = in.list<ItemsDetailDesign>(
        "items", [designType](const JsonIn &item) { return ItemsDetailDesign::fromJson(item, designType); });
    out.id = in.optInt("id");
    out.actived = in.optInt("actived");
    out.name = in.optString("name");
    out.image_url = in.optString("image_url");
    // This count is taken from the JSON and not from the items read, so the two can differ.
    out.qta_details = in.optInt("qta_details");
    return out;
}

Json ItemsMasterDesign::toJson() const
{
    Json out = kvjson::objectWithRoom(6);
    kvjson::put(out, "id", kvjson::optInt(id));
    kvjson::put(out, "actived", kvjson::optInt(actived));
    kvjson::put(out, "name", kvjson::optText(name));
    kvjson::put(out, "image_url", kvjson::optText(image_url));
    kvjson::put(out, "qta_details", kvjson::optInt(qta_details));
    Json list = Json::array();
    for (const auto &item : items)
        list.push_back(item.toJson());
    kvjson::put(out, "items", std::move(list));
    return out;
}
