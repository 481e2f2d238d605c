/*
 * Reads one variant of a product with its nested lists, and writes a variant back. The nested
 * records go to their own readers, and a refusal in any entry throws out of the whole variant. Of
 * the nested lists, toJson writes only the related products and the fixed quantities.
 */
#include "services/models/ProductVariationsModel.h"

#include "services/models/ProductAccesoryModel.h"
#include "services/models/RecordJson.h"

#include <cstdint>
#include <limits>

ProductVariationsModel ProductVariationsModel::fromJson(const JsonIn &in)
{
    ProductVariationsModel v;
    // Null has to be let through before requireObject, which would refuse it. The variant returned
    // has had no key read, so the fallback values given below, such as 100 for "max_copy", are not
    // applied to it either.
    if (in.json().is_null())
        return v;
    in.requireObject();
    v.idProduct = in.optInt("id_product");
    v.description = in.optString("description");
    v.minCopy = in.integer("min_copy", 0);
    // A format that names no upper bound takes up to 100 photos; 0 would
    // refuse every prints order. A "max_copy" that is present, 0 included,
    // is kept as it is.
    v.maxCopy = in.integer("max_copy", 100);
    // optInt leaves a missing value unset, while integer puts its second argument in its place.
    // After an object is read, `changeCopy` may therefore be empty, but `minCopy` is set.
    v.changeCopy = in.optInt("change_copy");
    v.quality = in.optInt("quality");
    v.aspectRatio = in.optReal("aspect_ratio");
    v.dpi = in.optInt("dpi");
    v.pixResize = in.optInt("pix_resize");
    v.pixYellow = in.optInt("pix_yellow");
    v.cover = in.optInt("cover");
    v.pageWidth = in.optInt("page_width");
    v.pageHeight = in.optInt("page_height");
    v.minSheets = in.optInt("min_sheets");
    v.maxSheets = in.optInt("max_sheets");
    v.multiSelection = in.optInt("multi_selection");
    v.photoType = in.optInt("photo_type");
    v.pageType = in.optInt("page_type");
    v.doNotSelectBackground = in.optInt("do_not_select_background");
    // These flags fall back to 0, so a variant that does not mention them reads the same as one
    // that sends 0.
    v.doShowAutocompose = in.integer("do_show_autocompose", 0);
    v.doShowReorder = in.integer("do_show_reorder", 0);
    v.doShowPreview = in.integer("do_show_preview", 0);
    v.pageBookPreview = in.integer("page_book_preview", 0);
    v.coverType = in.integer("cover_type", 0);
    v.mask = in.optString("mask");
    v.relateds = in.list<RelatedProductModel>("relateds",
                                              [](const JsonIn &item) { return RelatedProductModel::fromJson(item); });
    // Reading an option also decodes its picture, so a single option with invalid Base64 fails the
    // whole variant. The same holds for the mandatory products.
    v.options =
        in.list<ProductOptionsModel>("options", [](const JsonIn &item) { return ProductOptionsModel::fromJson(item); });
    v.mandatoryProducts = in.list<ProductOptionsModel>(
        "mandatory_products", [](const JsonIn &item) { return ProductOptionsModel::fromJson(item); });
    // Accessories are validated like every other nested list, then dropped:
    // nothing downstream uses them.
    in.list<ProductAccesoryModel>("accessories",
                                  [](const JsonIn &item) { return ProductAccesoryModel::fromJson(item); });
    // The entries are bare numbers without a key, so the keyed readers do not fit and the kind and
    // range are checked here by hand.
    v.fixedQuantities = in.list<qint64>("fixed_quantities", [](const JsonIn &item) -> qint64 {
        const Json &n = item.json();
        // The JSON library keeps a parsed integer without a minus sign as unsigned, so this branch
        // takes the usual quantities. The range is checked before the cast because a larger value
        // would turn negative: 9223372036854775807 is accepted and 9223372036854775808 is refused.
        if (n.is_number_unsigned()) {
            if (n.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
                item.failHere(QStringLiteral("integer out of range"));
            return qint64(n.get<std::uint64_t>());
        }
        // What still passes here is a signed integer, such as -5. A number written as 10.0 is a
        // floating-point value to the library and is refused, as are texts and null.
        if (!n.is_number_integer())
            item.failHere(QStringLiteral("expected an integer, found ") + kvjson::kindName(n));
        return n.get<qint64>();
    });
    v.doNotShowShape = in.integer("do_not_show_shape", 0);
    v.doNotShowFrame = in.integer("do_not_show_frame", 0);
    v.doNotWizardTema = in.integer("do_not_wizard_tema", 0);
    v.numMinPhotos = in.integer("num_min_photos", 0);
    return v;
}

ProductVariationsModel ProductVariationsModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json ProductVariationsModel::toJson() const
{
    using kvjson::optInt;
    Json j = Json::object();
    j["id_product"] = optInt(idProduct);
    j["description"] = kvjson::optText(description);
    // Both copy bounds, like "num_min_photos" at the end, are written as 0 when unset; the other
    // integers go through optInt, which writes null for an absent value.
    j["min_copy"] = minCopy.value_or(0);
    j["max_copy"] = maxCopy.value_or(0);
    j["change_copy"] = optInt(changeCopy);
    j["quality"] = optInt(quality);
    j["aspect_ratio"] = kvjson::optReal(aspectRatio, "aspect_ratio");
    j["dpi"] = optInt(dpi);
    j["pix_resize"] = optInt(pixResize);
    j["pix_yellow"] = optInt(pixYellow);
    j["cover"] = optInt(cover);
    j["page_width"] = optInt(pageWidth);
    j["page_height"] = optInt(pageHeight);
    j["min_sheets"] = optInt(minSheets);
    j["max_sheets"] = optInt(maxSheets);
    j["multi_selection"] = optInt(multiSelection);
    j["photo_type"] = optInt(photoType);
    j["page_type"] = optInt(pageType);
    j["do_not_select_background"] = optInt(doNotSelectBackground);
    j["do_show_autocompose"] = optInt(doShowAutocompose);
    j["do_show_reorder"] = optInt(doShowReorder);
    j["do_show_preview"] = optInt(doShowPreview);
    j["page_book_preview"] = optInt(pageBookPreview);
    j["cover_type"] = optInt(coverType);
    j["mask"] = kvjson::optText(mask);
    j["relateds"] = kvjson::optListOf(relateds);
    // An unset list is written as null and an empty one as an empty array, so the two stay
    // distinct in the JSON.
    if (fixedQuantities)
        j["fixed_quantities"] = Json(*fixedQuantities);
    else
        j["fixed_quantities"] = nullptr;
    j["do_not_show_shape"] = optInt(doNotShowShape);
    j["do_not_show_frame"] = optInt(doNotShowFrame);
    j["do_not_wizard_tema"] = optInt(doNotWizardTema);
    j["num_min_photos"] = numMinPhotos.value_or(0);
    return j;
}
