/*
 * Builds a page's cut from given values and converts it to and from JSON, with 0 as the fallback
 * for the numbers.
 */
#include "composer/models/MarginCut.h"

#include "composer/models/ComposerJson.h"

// The values are stored as given, so keeping marginAlfa within 0..255 is up to the caller.
MarginCut::MarginCut(QString marginColor, qint64 marginWidth, qint64 marginHeight, qint64 marginBorderWidth,
                     qint64 marginAlfa, std::optional<qint64> spineBook)
    : margin_color(std::move(marginColor)),
      margin_width(marginWidth),
      margin_height(marginHeight),
      margin_border_width(marginBorderWidth),
      margin_alfa(marginAlfa),
      spine_book(spineBook)
{ }

MarginCut MarginCut::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

MarginCut MarginCut::fromJson(const JsonIn &in)
{
    in.requireObject();
    MarginCut out;
    out.margin_color = in.string("margin_color");
    out.margin_width = in.integer("margin_width", 0);
    out.margin_height = in.integer("margin_height", 0);
    out.margin_border_width = in.integer("margin_border_width", 0);
    out.margin_alfa = in.integer("margin_alfa", 0);
    // The fallback of 0 means the spine is set after a read, whereas the constructor leaves it
    // unset unless one is passed.
    out.spine_book = in.integer("spine_book", 0);
    return out;
}

Json MarginCut::toJson() const
{
    Json out = kvjson::objectWithRoom(6);
    kvjson::put(out, "margin_color", kvjson::text(margin_color));
    kvjson::put(out, "margin_width", margin_width);
    kvjson::put(out, "margin_height", margin_height);
    kvjson::put(out, "margin_border_width", margin_border_width);
    kvjson::put(out, "margin_alfa", margin_alfa);
    // This is the only number here that can be unset, so it goes through optInt while the others
    // are put directly.
    kvjson::put(out, "spine_book", kvjson::optInt(spine_book));
    return out;
}
