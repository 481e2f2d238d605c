/*
 * Converts a login profile between JSON and its struct, with the same keys in both directions. The
 * texts are plain strings, and only the verified flag is optional.
 */
#include "services/models/UserInfoModel.h"

#include "services/models/RecordJson.h"

UserInfoModel UserInfoModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    UserInfoModel u;
    u.id = in.string("id");
    u.email = in.string("email");
    // Kept as three states, so a profile that does not say whether the address is verified is not
    // taken for one that says false.
    u.verifiedEmail = in.optFlag("verified_email");
    u.name = in.string("name");
    u.givenName = in.string("given_name");
    u.familyName = in.string("family_name");
    u.picture = in.string("picture");
    return u;
}

UserInfoModel UserInfoModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json UserInfoModel::toJson() const
{
    Json j = Json::object();
    j["id"] = kvjson::text(id);
    j["email"] = kvjson::text(email);
    j["verified_email"] = kvjson::optFlag(verifiedEmail);
    j["name"] = kvjson::text(name);
    j["given_name"] = kvjson::text(givenName);
    j["family_name"] = kvjson::text(familyName);
    j["picture"] = kvjson::text(picture);
    return j;
}
