#pragma once

#include "utils/KvJson.h"

#include <optional>

// One offer of the home screen. Read with the backend's keys; written with
// other keys, only for the catalogue cache. Colours are ARGB integers as
// text (decimal, or hexadecimal after "0x").
class MessageData {
public:
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> titleScreen;
    std::optional<QString> colorBackgrounds;
    std::optional<QString> titleColor;
    std::optional<QString> descriptionColor;
    std::optional<QString> backgroundImage;
    std::optional<QString> imageUrl;
    std::optional<qint64> idCategoria;
    std::optional<qint64> idProdotto;
    std::optional<qint64> idPromozione;
    std::optional<QString> linkWeb;

    static MessageData fromJson(const Json &json);
    static MessageData fromJson(const JsonIn &in);
    Json toJson() const;
};
