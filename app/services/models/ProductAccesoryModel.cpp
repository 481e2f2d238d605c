/*
 * Reads one accessory entry, field by field. The variant reader calls it for the entries of
 * "accessories" and discards the records, so what matters there is the refusal: a value of the
 * wrong kind throws and fails the variant.
 */
#include "services/models/ProductAccesoryModel.h"

ProductAccesoryModel ProductAccesoryModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    ProductAccesoryModel a;
    a.title = in.optString("title");
    a.accessoryPrice = in.optString("accessory_price");
    a.linkWeb = in.optString("link_web");
    a.minCopy = in.optInt("min_copy");
    a.maxCopy = in.optInt("max_copy");
    a.changeCopy = in.optInt("change_copy");
    a.multiSelection = in.optInt("multi_selection");
    a.photoType = in.optInt("photo_type");
    a.id = in.optInt("id");
    a.description = in.optString("description");
    a.imageUrl = in.optString("image_url");
    return a;
}

ProductAccesoryModel ProductAccesoryModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}
