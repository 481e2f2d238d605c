#pragma once

#include "theme/AppColors.h"
#include "utils/KvJson.h"

#include <QColor>
#include <QString>
#include <optional>

// A customer promotion; read from the backend only, never written.
struct PromotionModel {
    std::optional<qint64> id;
    // The promoted product, opened when the user picks the promotion.
    std::optional<qint64> idProduct;
    std::optional<QString> imageUrl;
    std::optional<QString> description;
    QString priceText;
    std::optional<QString> longDescription;
    QString expirationDate;
    // The tile colour as the backend sent it, and the colour made from it
    // (the accent orange when the backend sent none).
    std::optional<QString> boxColor;
    QColor boxColorValue = AppColors::color(AppColors::accent);
    QString promotionCode;
    QString webUrl;
    qint64 children = 0;
    qint64 doShowChildren = 0;

    // Fails on a missing "promotion_code" and on a "box_color" that is not a
    // hexadecimal colour.
    static PromotionModel fromJson(const JsonIn &in);
    static PromotionModel fromJson(const Json &json);
};
