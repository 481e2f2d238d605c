/*
 * Converts the customer record to and from JSON, one line per key in each direction. A field added
 * to the struct needs a line in both fromJson and toJson, otherwise it is lost when the record is
 * written and read back. Most fields are optional; friendPass and loginType are plain values.
 */
#include "services/models/UserModel.h"

#include "services/models/RecordJson.h"

UserModel UserModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    UserModel u;
    u.name = in.optString("name");
    u.address = in.optString("address");
    u.civic = in.optString("civic");
    u.city = in.optString("city");
    u.province = in.optString("province");
    // Only the underscore spelling is read here and for "id_nation". ShippingAddress::toJson
    // writes "zipCode" and "idNation", so its output read as a customer would lack both, while the
    // reverse works because the address reader takes either spelling.
    u.zipCode = in.optString("zip_code");
    u.near = in.optString("near");
    u.idNation = in.optInt("id_nation");
    u.nation = in.optString("nation");
    u.phone = in.optString("phone");
    u.gsm = in.optString("gsm");
    u.fax = in.optString("fax");
    u.email = in.optString("email");
    u.vatNumber = in.optString("vat_number");
    u.fiscalCode = in.optString("fiscal_code");
    u.emailPec = in.optString("email_pec");
    u.uniqueCodeFe = in.optString("unique_code_fe");
    u.publicAdministration = in.optInt("public_administration");
    // Optional, so a missing answer stays distinct from 0.
    u.mailingList = in.optInt("mailing_list");
    u.accessToken = in.optString("access_token");
    u.id = in.optInt("id");
    u.tokenUser = in.optString("token_user");
    u.friendPass = in.string("friend_pass");
    u.loginType = in.integer("login_type", 0);
    return u;
}

UserModel UserModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json UserModel::toJson() const
{
    using kvjson::optInt;
    using kvjson::optText;
    Json j = Json::object();
    j["name"] = optText(name);
    j["address"] = optText(address);
    j["civic"] = optText(civic);
    j["city"] = optText(city);
    j["province"] = optText(province);
    j["zip_code"] = optText(zipCode);
    j["near"] = optText(near);
    j["id_nation"] = optInt(idNation);
    j["nation"] = optText(nation);
    j["phone"] = optText(phone);
    j["gsm"] = optText(gsm);
    j["fax"] = optText(fax);
    j["email"] = optText(email);
    j["vat_number"] = optText(vatNumber);
    j["fiscal_code"] = optText(fiscalCode);
    j["email_pec"] = optText(emailPec);
    j["unique_code_fe"] = optText(uniqueCodeFe);
    j["public_administration"] = optInt(publicAdministration);
    j["mailing_list"] = optInt(mailingList);
    // The access token is part of the written form, as are "token_user" and "friend_pass", so the
    // returned JSON holds login data wherever it goes.
    j["access_token"] = optText(accessToken);
    j["id"] = optInt(id);
    j["token_user"] = optText(tokenUser);
    j["friend_pass"] = kvjson::text(friendPass);
    j["login_type"] = loginType;
    return j;
}
