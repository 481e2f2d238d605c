/*
 * Converts a page layout to and from JSON, copies it deeply and compares two layouts. Fields may
 * be unset and lists null in memory: writing and copying fill an unset opacity with 1.0, while
 * comparing looks only at the dpi and the boxes. The JSON overloads meet in the one that takes a
 * JsonIn, so the rules for reading stand in one place.
 */
#include "composer/models/LayoutOfPage.h"

#include "composer/models/ComposerJson.h"

LayoutOfPage LayoutOfPage::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

LayoutOfPage LayoutOfPage::fromJson(const JsonIn &in)
{
    in.requireObject();
    LayoutOfPage out;
    out.dpi = in.optInt("dpi");
    out.type_layout = in.integer("type_layout", 0);
    out.element_template_disabled = in.integer("element_template_disabled", 0);
    out.element_background = in.string("element_background");
    out.element_background_sx = in.string("element_background_sx");
    out.element_background_dx = in.string("element_background_dx");
    out.opacity_background = in.real("opacity_background", 1.0);
    out.opacity_background_sx = in.real("opacity_background_sx", 1.0);
    out.opacity_background_dx = in.real("opacity_background_dx", 1.0);
    out.icon_url = in.string("icon_url");
    // Each of the four lists gets a new list object, so none is null after a read, even when it
    // holds no boxes.
    out.photos = std::make_shared<ElmentDimensionList>(elmentdimension::readList(in, "photos"));
    out.texts = std::make_shared<ElmentDimensionList>(elmentdimension::readList(in, "texts"));
    out.masks = std::make_shared<ElmentDimensionList>(elmentdimension::readList(in, "masks"));
    out.designs = std::make_shared<ElmentDimensionList>(elmentdimension::readList(in, "designs"));
    out.md5_guid = in.string("md5_guid");
    return out;
}

Json LayoutOfPage::toJson() const
{
    Json out = kvjson::objectWithRoom(15);
    kvjson::put(out, "dpi", kvjson::optInt(dpi));
    kvjson::put(out, "type_layout", kvjson::optInt(type_layout));
    kvjson::put(out, "element_template_disabled", kvjson::optInt(element_template_disabled));
    kvjson::put(out, "element_background", kvjson::optText(element_background));
    kvjson::put(out, "element_background_sx", kvjson::optText(element_background_sx));
    kvjson::put(out, "element_background_dx", kvjson::optText(element_background_dx));
    // An unset opacity goes out as 1.0, the value fromJson also falls back to, so it comes back
    // set to 1.0 and not unset.
    kvjson::put(out, "opacity_background", kvjson::real(opacity_background.value_or(1.0), "opacity_background"));
    kvjson::put(out, "opacity_background_sx",
                kvjson::real(opacity_background_sx.value_or(1.0), "opacity_background_sx"));
    kvjson::put(out, "opacity_background_dx",
                kvjson::real(opacity_background_dx.value_or(1.0), "opacity_background_dx"));
    kvjson::put(out, "icon_url", kvjson::optText(icon_url));
    // The lists are handed over as raw pointers, so a null list is not dereferenced here.
    kvjson::put(out, "photos", elmentdimension::writeList(photos.get()));
    kvjson::put(out, "texts", elmentdimension::writeList(texts.get()));
    kvjson::put(out, "masks", elmentdimension::writeList(masks.get()));
    kvjson::put(out, "designs", elmentdimension::writeList(designs.get()));
    kvjson::put(out, "md5_guid", kvjson::text(md5_guid.value_or(QString())));
    return out;
}

LayoutOfPage LayoutOfPage::clone() const
{
    // The plain copy still points at this layout's four lists. They must be replaced below, or
    // changing a box list in one layout would change it in the other.
    LayoutOfPage out = *this;
    // A null list stays null, so the clone of an emptied page's layout has no lists either.
    auto copyList = [](const ElmentDimensionListPtr &list) -> ElmentDimensionListPtr {
        return list ? std::make_shared<ElmentDimensionList>(elmentdimension::cloneList(*list)) : nullptr;
    };
    out.photos = copyList(photos);
    out.texts = copyList(texts);
    out.masks = copyList(masks);
    out.designs = copyList(designs);
    out.opacity_background = opacity_background.value_or(1.0);
    out.opacity_background_sx = opacity_background_sx.value_or(1.0);
    out.opacity_background_dx = opacity_background_dx.value_or(1.0);
    return out;
}

namespace {

// Compares by position, so the same boxes in another order do not match. Two empty lists match,
// but an empty list and a null one do not.
bool sameBoxes(const ElmentDimensionListPtr &a, const ElmentDimensionListPtr &b)
{
    // Only the emptied page's layout has lists that are none, and nothing
    // compares it; treat none as matching none only.
    if (!a || !b)
        return !a && !b;
    if (a->size() != b->size())
        return false;
    for (size_t i = 0; i < a->size(); ++i) {
        const auto &x = (*a)[i];
        const auto &y = (*b)[i];
        // If either box is null the pointers are compared: two nulls match, and a null never
        // matches a box. Only two real boxes are compared by value.
        if (!x || !y ? x != y : !(*x == *y))
            return false;
    }
    return true;
}

} // namespace

bool LayoutOfPage::operator==(const LayoutOfPage &other) const
{
    // The design lists are compared by address. A plain copy shares the pointer and can match,
    // while a clone with equal designs in a new list cannot; two null pointers count as equal.
    // Backgrounds and opacities play no part.
    return dpi == other.dpi && sameBoxes(photos, other.photos) && sameBoxes(texts, other.texts)
        && sameBoxes(masks, other.masks) && designs.get() == other.designs.get();
}
