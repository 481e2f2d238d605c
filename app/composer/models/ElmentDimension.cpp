/*
 * Holds how one box of a page is read, written, copied and compared, and does the same work for
 * lists of boxes. The list helpers call the box methods item by item, and ComposerPageModel uses
 * them for its designs. Boxes live behind shared pointers, as does their text style, so copying
 * needs clone or cloneList to get separate objects.
 */
#include "composer/models/ElmentDimension.h"

#include "composer/models/ComposerJson.h"

ElmentDimension ElmentDimension::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

ElmentDimension ElmentDimension::fromJson(const JsonIn &in)
{
    in.requireObject();
    ElmentDimension out;
    out.top = in.optInt("top");
    out.left = in.optInt("left");
    out.width = in.optInt("width");
    out.height = in.optInt("height");
    out.id = in.optInt("id");
    out.scalex = in.optReal("scalex");
    out.scaley = in.optReal("scaley");
    out.indexPage = in.optString("indexPage");
    out.tagclipart = in.optString("tagclipart");
    out.to_be_print = in.integer("to_be_print", 1);
    out.image_url = in.optString("image_url");
    out.GuIdInComposer = in.string("GuIdInComposer");
    // Our own JSON (stored projects, cart lines, archives) holds the style
    // under the key the writer uses; the design reply under "properties".
    // Either is read, so a stored box keeps its style and no stored key
    // changes.
    std::optional<JsonIn> style = in.optObject("textProperties");
    // "properties" is looked up only when "textProperties" gave no object, so with both present
    // the latter wins. With neither, the pointer stays null and is written as null.
    if (!style)
        style = in.optObject("properties");
    if (style)
        out.textProperties = std::make_shared<TextProperties>(TextProperties::fromJson(*style));
    return out;
}

Json ElmentDimension::toJson() const
{
    // Matches the 14 members put below; keep the two in step when adding one.
    Json out = kvjson::objectWithRoom(14);
    kvjson::put(out, "top", kvjson::optInt(top));
    kvjson::put(out, "left", kvjson::optInt(left));
    kvjson::put(out, "width", kvjson::optInt(width));
    kvjson::put(out, "height", kvjson::optInt(height));
    kvjson::put(out, "id", kvjson::optInt(id));
    kvjson::put(out, "scalex", kvjson::optReal(scalex, "scalex"));
    kvjson::put(out, "scaley", kvjson::optReal(scaley, "scaley"));
    kvjson::put(out, "indexPage", kvjson::optText(indexPage));
    kvjson::put(out, "tagclipart", kvjson::optText(tagclipart));
    kvjson::put(out, "to_be_print", to_be_print);
    kvjson::put(out, "image_url", kvjson::optText(image_url));
    kvjson::put(out, "GuIdInComposer", kvjson::text(GuIdInComposer));
    kvjson::put(out, "textProperties", textProperties ? textProperties->toJson() : Json(nullptr));
    // An unset type is written as 0, the value clone gives it too.
    kvjson::put(out, "elementType", elementType.value_or(0));
    return out;
}

ElmentDimension ElmentDimension::clone() const
{
    // This copies the style's pointer, not the style; without the deep copy below, restyling the
    // clone would restyle this box.
    ElmentDimension out = *this;
    if (textProperties)
        out.textProperties = std::make_shared<TextProperties>(textProperties->clone());
    out.elementType = elementType.value_or(0);
    return out;
}

bool ElmentDimension::operator==(const ElmentDimension &other) const
{
    // Only the id and the rectangle count: boxes that differ in style, image or scale still
    // compare equal. An unset value equals another unset one but not 0, so two freshly made boxes
    // are equal.
    return id == other.id && top == other.top && left == other.left && width == other.width && height == other.height;
}

namespace elmentdimension {

ElmentDimensionList readList(const JsonIn &in, const char *key)
{
    // Each item becomes a new box of its own, through the same reader as a single box.
    return in.list<ElmentDimensionPtr>(
        key, [](const JsonIn &item) { return std::make_shared<ElmentDimension>(ElmentDimension::fromJson(item)); });
}

Json writeList(const ElmentDimensionList *boxes)
{
    // A null list gives an empty array, not null.
    Json out = Json::array();
    if (boxes)
        for (const auto &box : *boxes) {
            // A hole in a box list would be written as null and make the
            // whole project unreadable; refuse to write it instead.
            if (!box)
                throw KvJsonError(QStringLiteral("box"), QStringLiteral("an empty box cannot be written"));
            out.push_back(box->toJson());
        }
    return out;
}

ElmentDimensionList cloneList(const ElmentDimensionList &boxes)
{
    ElmentDimensionList out;
    out.reserve(boxes.size());
    // A hole stays a hole, so every box keeps its position in the copy; only writeList refuses
    // them.
    for (const auto &box : boxes)
        out.push_back(box ? std::make_shared<ElmentDimension>(box->clone()) : nullptr);
    return out;
}

} // namespace elmentdimension
