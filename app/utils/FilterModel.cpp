/*
 * Converts a FilterModel to and from a JSON object; both directions spell out the same three keys,
 * so renaming one means changing both.
 */
#include "utils/FilterModel.h"

FilterModel FilterModel::fromJson(const JsonIn &in)
{
    // Anything but an object is refused before a field is read.
    in.requireObject();
    FilterModel f;
    f.filterName = in.string("filterName");
    f.filterTag = in.string("filterTag");
    f.fullpathFiltered = in.optString("fullpathFiltered");
    return f;
}

FilterModel FilterModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json FilterModel::toJson() const
{
    Json j = Json::object();
    j["filterName"] = kvjson::text(filterName);
    j["filterTag"] = kvjson::text(filterTag);
    j["fullpathFiltered"] = kvjson::optText(fullpathFiltered);
    return j;
}
