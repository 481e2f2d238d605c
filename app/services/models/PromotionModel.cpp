/*
 * Builds a promotion from a JSON object, key by key, and turns its colour text into a QColor while
 * reading. The Json overload only wraps its argument and runs the same reader.
 */
#include "services/models/PromotionModel.h"

#include "theme/HexColor.h"
#include "utils/KvError.h"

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
        try {
            // "#336699" loses its '#', gains "FF" in front and becomes the opaque 0xFF336699;
            // fromRgba keeps the alpha byte.
            p.boxColorValue = QColor::fromRgba(HexColor::_getColorFromHex(*p.boxColor));
        } catch (const KvException &) {
            // HexColor's exception carries the text but not the key, so the failure is raised
            // again against "box_color".
            in.fail("box_color", QStringLiteral("not a hexadecimal colour: ") + *p.boxColor);
        }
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
