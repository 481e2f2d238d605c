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
    if (auto style = in.optObject("properties"))
        out.textProperties = std::make_shared<TextProperties>(TextProperties::fromJson(*style));
    return out;
}

Json ElmentDimension::toJson() const
{
    Json out = composerjson::objectWithRoom(14);
    composerjson::put(out, "top", composerjson::optInt(top));
    composerjson::put(out, "left", composerjson::optInt(left));
    composerjson::put(out, "width", composerjson::optInt(width));
    composerjson::put(out, "height", composerjson::optInt(height));
    composerjson::put(out, "id", composerjson::optInt(id));
    composerjson::put(out, "scalex", composerjson::optReal(scalex, "scalex"));
    composerjson::put(out, "scaley", composerjson::optReal(scaley, "scaley"));
    composerjson::put(out, "indexPage", composerjson::optText(indexPage));
    composerjson::put(out, "tagclipart", composerjson::optText(tagclipart));
    composerjson::put(out, "to_be_print", to_be_print);
    composerjson::put(out, "image_url", composerjson::optText(image_url));
    composerjson::put(out, "GuIdInComposer", kvjson::text(GuIdInComposer));
    composerjson::put(out, "textProperties", textProperties ? textProperties->toJson() : Json(nullptr));
    composerjson::put(out, "elementType", elementType.value_or(0));
    return out;
}

ElmentDimension ElmentDimension::clone() const
{
    ElmentDimension out = *this;
    if (textProperties)
        out.textProperties = std::make_shared<TextProperties>(textProperties->clone());
    out.elementType = elementType.value_or(0);
    return out;
}

bool ElmentDimension::operator==(const ElmentDimension &other) const
{
    return id == other.id && top == other.top && left == other.left && width == other.width && height == other.height;
}

namespace elmentdimension {

ElmentDimensionList readList(const JsonIn &in, const char *key)
{
    return in.list<ElmentDimensionPtr>(key, [](const JsonIn &item) {
        return std::make_shared<ElmentDimension>(ElmentDimension::fromJson(item));
    });
}

Json writeList(const ElmentDimensionList *boxes)
{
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
    for (const auto &box : boxes)
        out.push_back(box ? std::make_shared<ElmentDimension>(box->clone()) : nullptr);
    return out;
}

} // namespace elmentdimension
