#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The customer's or an order's shipping address.
//
// The backend sends "zip_code" and "id_nation"; the stored copy uses
// "zipCode" and "idNation". The reader takes either (the backend's name wins
// when both are there) so a stored address reads back whole.
struct ShippingAddress {
    std::optional<QString> name;
    // Pick-up point of a delivery to a pick-up point.
    QString pudoID;
    std::optional<QString> address;
    QString civic = QStringLiteral("0");
    std::optional<QString> city;
    std::optional<QString> province;
    std::optional<QString> zipCode;
    std::optional<QString> near;
    std::optional<qint64> idNation;
    std::optional<QString> nation;
    std::optional<QString> phone;
    std::optional<qint64> idCourier;

    static ShippingAddress fromJson(const JsonIn &in);
    static ShippingAddress fromJson(const Json &json);
    Json toJson() const;
};
