#include "services/models/PromotionModel.h"

namespace {

// Colour text as the rest of the application writes it: "#RRGGBB",
// "AARRGGBB", optionally with a "0x" prefix; six digits are opaque.
std::optional<quint32> argbFromHex(const QString &text)
{
    QString hex = text.toUpper().remove(QLatin1Char('#'));
    if (hex.size() == 10)
        hex.remove(QStringLiteral("0X"));
    else if (hex.size() == 8)
        hex.replace(QStringLiteral("0X"), QStringLiteral("FF"));
    else if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.isEmpty() || hex.size() > 16)
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : hex) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint64(digit);
    }
    return quint32(value & 0xFFFFFFFFu);
}

} // namespace

PromotionModel PromotionModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    PromotionModel p;
    p.id = in.optInt("id");
    p.idProduct = in.optInt("id_product");
    p.imageUrl = in.optString("image_url");
    p.description = in.optString("description");
    p.priceText = in.string("price_text");
    p.longDescription = in.optString("long_description");
    p.expirationDate = in.string("expiration_date");
    p.boxColor = in.optString("box_color");
    if (p.boxColor) {
        const auto argb = argbFromHex(*p.boxColor);
        if (!argb)
            in.fail("box_color", QStringLiteral("not a hexadecimal colour: ") + *p.boxColor);
        p.boxColorValue = QColor::fromRgba(*argb);
    }
    p.promotionCode = in.requiredString("promotion_code");
    p.webUrl = in.string("web_url");
    p.children = in.integer("children", 0);
    p.doShowChildren = in.integer("do_show_children", 0);
    return p;
}

PromotionModel PromotionModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}
