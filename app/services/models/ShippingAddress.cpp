/*
 * Reads an address under either of two spellings for the postal code and the nation's id, and
 * writes it under the stored spelling only. The output is therefore not key for key what the
 * backend sent, but fromJson accepts both.
 */
#include "services/models/ShippingAddress.h"

#include "services/models/RecordJson.h"

ShippingAddress ShippingAddress::fromJson(const JsonIn &in)
{
    in.requireObject();
    ShippingAddress a;
    a.name = in.optString("name");
    a.pudoID = in.string("pudoID");
    a.address = in.optString("address");
    a.civic = in.string("civic", QStringLiteral("0"));
    a.city = in.optString("city");
    a.province = in.optString("province");
    // The stored spelling is looked at only when the backend's is absent.
    a.zipCode = in.has("zip_code") ? in.optString("zip_code") : in.optString("zipCode");
    a.near = in.optString("near");
    // Decided separately from the postal code, so a document may mix spellings: with "id_nation" 3
    // and "idNation" 7 the result is 3.
    a.idNation = in.has("id_nation") ? in.optInt("id_nation") : in.optInt("idNation");
    a.nation = in.optString("nation");
    a.phone = in.optString("phone");
    a.idCourier = in.optInt("idCourier");
    return a;
}

ShippingAddress ShippingAddress::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json ShippingAddress::toJson() const
{
    using kvjson::optText;
    Json j = Json::object();
    j["name"] = optText(name);
    j["pudoID"] = kvjson::text(pudoID);
    j["address"] = optText(address);
    j["civic"] = kvjson::text(civic);
    j["city"] = optText(city);
    j["province"] = optText(province);
    // This key and "idNation" must stay among those fromJson falls back to, or a stored address
    // would lose them.
    j["zipCode"] = optText(zipCode);
    j["near"] = optText(near);
    j["idNation"] = kvjson::optInt(idNation);
    j["nation"] = optText(nation);
    j["phone"] = optText(phone);
    j["idCourier"] = kvjson::optInt(idCourier);
    return j;
}
