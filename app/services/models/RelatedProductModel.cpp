/*
 * Converts an accessory record between JSON and its struct under one set of keys, so what toJson
 * writes can be read again by fromJson. Both readers end in the JsonIn one, which insists on an
 * object before it looks at a key.
 */
#include "services/models/RelatedProductModel.h"

#include "services/models/RecordJson.h"

RelatedProductModel RelatedProductModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    RelatedProductModel r;
    r.idParent = in.optInt("id_parent");
    // This default and the 1 for "min_copy" repeat the struct's own initialisers; change them
    // together, or a record read without the key will differ from one built in code.
    r.photoType = in.integer("photo_type", 0);
    r.title = in.optString("title");
    r.description = in.optString("description");
    r.imageUrlBig = in.optString("image_url_big");
    r.imageUrlSmall = in.optString("image_url_small");
    r.imageUrlPopup = in.optString("image_url_popup");
    r.htmlOfferPrice = in.optString("html_offer_price");
    r.minCopy = in.integer("min_copy", 1);
    return r;
}

RelatedProductModel RelatedProductModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json RelatedProductModel::toJson() const
{
    Json j = Json::object();
    j["id_parent"] = kvjson::optInt(idParent);
    j["photo_type"] = photoType;
    j["title"] = kvjson::optText(title);
    j["description"] = kvjson::optText(description);
    j["html_offer_price"] = kvjson::optText(htmlOfferPrice);
    j["image_url_big"] = kvjson::optText(imageUrlBig);
    j["image_url_small"] = kvjson::optText(imageUrlSmall);
    j["image_url_popup"] = kvjson::optText(imageUrlPopup);
    j["min_copy"] = minCopy;
    return j;
}
