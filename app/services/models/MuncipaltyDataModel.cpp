#include "services/models/MuncipaltyDataModel.h"

MuncipaltyDataModel MuncipaltyDataModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    MuncipaltyDataModel m;
    m.city = in.optString("city");
    m.zipCode = in.optString("zip_code");
    m.province = in.optString("province");
    // Checked so a malformed reply is noticed, but not kept.
    (void)in.optString("type");
    return m;
}

MuncipaltyDataModel MuncipaltyDataModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}
