#include "screens/widgets/preorder/KvCartSameStored.h"

#include "screens/widgets/preorder/KvCartRules.h"

#include <cstring>

// Each comparison follows its type's writer and reader: what either leaves
// out is not compared, and where they make another value of a member (an
// unset opacity 1.0, an unset text the empty text) that value is compared.
// No stored form is built and nothing is copied.

namespace {

// Bit for bit, as the stored text tells -0.0 from 0.0.
bool sameReal(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameReal(const std::optional<double> &a, const std::optional<double> &b)
{
    return a.has_value() == b.has_value() && (!a || sameReal(*a, *b));
}

// For a text written as the empty text when it is unset.
bool sameTextOrEmpty(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a && b)
        return *a == *b;
    return (!a || a->isEmpty()) && (!b || b->isEmpty());
}

// For an object written as null when it is missing: missing matches only
// missing.
template <class Pointer, class Same> bool sameOrBothMissing(const Pointer &a, const Pointer &b, Same same)
{
    if (!a || !b)
        return !a && !b;
    return same(*a, *b);
}

// For a number read back as `unset` when it is not set.
template <class T> bool sameOr(const std::optional<T> &a, const std::optional<T> &b, T unset)
{
    return a.value_or(unset) == b.value_or(unset);
}

bool sameSizes(const std::optional<std::vector<FontSize>> &a, const std::optional<std::vector<FontSize>> &b)
{
    // An unset size list is read back as an empty one.
    if (a && b)
        return *a == *b;
    return (!a || a->empty()) && (!b || b->empty());
}

bool sameStyle(const TextProperties &a, const TextProperties &b)
{
    // The size is read back as the empty text when unset, the flags and the
    // alignment as 0, the size list as an empty list.
    return sameTextOrEmpty(a.font_size, b.font_size) && a.font_family == b.font_family && a.font_color == b.font_color
        && a.text_line == b.text_line && a.max_length == b.max_length && sameOr<qint64>(a.font_weight, b.font_weight, 0)
        && sameOr<qint64>(a.font_style, b.font_style, 0) && sameOr<qint64>(a.text_decoration, b.text_decoration, 0)
        && sameOr<qint64>(a.text_align, b.text_align, 0) && a.bg_color == b.bg_color
        && sameSizes(a.font_size_list, b.font_size_list);
}

bool sameBox(const ElmentDimension &a, const ElmentDimension &b)
{
    // The placed element and the geometry first: they tell boxes apart. The
    // element type is written but not read back; a missing style is written
    // as null and read back missing.
    return a.GuIdInComposer == b.GuIdInComposer && a.id == b.id && a.top == b.top && a.left == b.left
        && a.width == b.width && a.height == b.height && sameReal(a.scalex, b.scalex) && sameReal(a.scaley, b.scaley)
        && a.to_be_print == b.to_be_print && a.image_url == b.image_url && a.indexPage == b.indexPage
        && a.tagclipart == b.tagclipart && sameOrBothMissing(a.textProperties, b.textProperties, sameStyle);
}

// A box list that is null is written as the empty list. A list with a hole
// cannot be written at all, so it matches nothing.
bool sameBoxes(const ElmentDimensionList *a, const ElmentDimensionList *b)
{
    const size_t count = a ? a->size() : 0;
    if (count != (b ? b->size() : 0))
        return false;
    for (size_t i = 0; i < count; ++i) {
        const ElmentDimensionPtr &x = (*a)[i];
        const ElmentDimensionPtr &y = (*b)[i];
        if (!x || !y || !sameBox(*x, *y))
            return false;
    }
    return true;
}

bool sameBackgrounds(const LayoutOfPage &a, const LayoutOfPage &b)
{
    // An unset opacity is written as 1.0, an unset background read back as
    // the empty text.
    return sameTextOrEmpty(a.element_background, b.element_background)
        && sameTextOrEmpty(a.element_background_sx, b.element_background_sx)
        && sameTextOrEmpty(a.element_background_dx, b.element_background_dx)
        && sameReal(a.opacity_background.value_or(1.0), b.opacity_background.value_or(1.0))
        && sameReal(a.opacity_background_sx.value_or(1.0), b.opacity_background_sx.value_or(1.0))
        && sameReal(a.opacity_background_dx.value_or(1.0), b.opacity_background_dx.value_or(1.0));
}

bool sameLayout(const LayoutOfPage &a, const LayoutOfPage &b)
{
    // The kind and the graphic flag are read back as 0 when unset.
    return sameOr<qint64>(a.type_layout, b.type_layout, 0) && a.dpi == b.dpi
        && sameOr<qint64>(a.element_template_disabled, b.element_template_disabled, 0)
        && sameTextOrEmpty(a.md5_guid, b.md5_guid) && sameBoxes(a.photos.get(), b.photos.get())
        && sameBoxes(a.texts.get(), b.texts.get()) && sameBoxes(a.masks.get(), b.masks.get())
        && sameBoxes(a.designs.get(), b.designs.get()) && sameBackgrounds(a, b)
        && sameTextOrEmpty(a.icon_url, b.icon_url);
}

bool sameCut(const MarginCut &a, const MarginCut &b)
{
    return a.margin_width == b.margin_width && a.margin_height == b.margin_height
        && a.margin_border_width == b.margin_border_width && a.margin_alfa == b.margin_alfa
        && sameOr<qint64>(a.spine_book, b.spine_book, 0) && a.margin_color == b.margin_color;
}

// The members every element form writes. The photo form alone writes the
// effects as well.
bool sameElement(const KvElementComposer &a, const KvElementComposer &b)
{
    return a.GuIdInComposer == b.GuIdInComposer && sameReal(a.top, b.top) && sameReal(a.left, b.left)
        && sameReal(a.width, b.width) && sameReal(a.height, b.height) && sameReal(a.angle, b.angle)
        && sameReal(a.zindex, b.zindex) && sameReal(a.opacity, b.opacity) && a.inLayout == b.inLayout
        && a.indexPageContained == b.indexPageContained && a.isSelected == b.isSelected;
}

bool sameEffects(const KvEffectProperties &a, const KvEffectProperties &b)
{
    // Unset values are read back as 0; the shadow's blur is not written
    // (the writer puts 3.0 whatever it is) and its size is not read back.
    return sameOr<qint64>(a.applyBorder, b.applyBorder, 0) && sameOr<qint64>(a.applyShadow, b.applyShadow, 0)
        && sameOr<qint64>(a.borderColor, b.borderColor, 0)
        && sameReal(a.borderWidth.value_or(0.0), b.borderWidth.value_or(0.0))
        && sameReal(a.borderColorOpacity.value_or(0.0), b.borderColorOpacity.value_or(0.0))
        && sameOr<qint64>(a.boxShadowColor, b.boxShadowColor, 0)
        && sameReal(a.boxShadowOpacity.value_or(0.0), b.boxShadowOpacity.value_or(0.0));
}

// A text not written yet holds the placeholder and is written as the empty
// text.
bool sameWrittenText(const QString &a, const QString &b)
{
    const auto blank = [](const QString &text) { return text.isEmpty() || text == KvTextComposer::placeholder; };
    return a == b || (blank(a) && blank(b));
}

// A text element without a style is written with an empty one.
const TextProperties &styleOf(const TextPropertiesPtr &style)
{
    static const TextProperties none;
    return style ? *style : none;
}

bool sameDesignItem(const ItemsDetailDesign &a, const ItemsDetailDesign &b)
{
    // The design type is not read back: the reader is told it.
    return a.id == b.id && a.id_master == b.id_master && a.actived == b.actived && a.image_url == b.image_url
        && a.image_base64 == b.image_base64;
}

bool samePhoto(const KvPhoto &a, const KvPhoto &b)
{
    return KvCartRules::sameStoredPhoto(a, b, KvCartRules::UnsetTexts::AsReadBack);
}

} // namespace

namespace KvCartSameStored {

bool same(const ComposerPageModel &a, const ComposerPageModel &b)
{
    return a.index == b.index && a.page_type == b.page_type && a.optional == b.optional && a.width == b.width
        && a.height == b.height && sameReal(a.w_rapp_page_orig_tmb, b.w_rapp_page_orig_tmb)
        && sameReal(a.h_rapp_page_orig_tmb, b.h_rapp_page_orig_tmb) && a.dpi == b.dpi && a.dpi_quality == b.dpi_quality
        && sameOrBothMissing(a.elements, b.elements, sameLayout) && sameBoxes(&a.designs, &b.designs)
        && a.hidden_in_preview == b.hidden_in_preview && a.copy_photo_all_box == b.copy_photo_all_box
        && a.page_info_desc == b.page_info_desc && a.description == b.description
        && sameOrBothMissing(a.margin_cut, b.margin_cut, sameCut);
}

bool same(const KvPhotoComposer &a, const KvPhotoComposer &b)
{
    // An unset quality mark is written as 0, unset unfiltered paths as the
    // empty text.
    return sameElement(a, b) && samePhoto(a.kvPhoto, b.kvPhoto) && sameOr<qint64>(a.checkQuality, b.checkQuality, 0)
        && a.shapeID == b.shapeID && a.frameID == b.frameID && a.isBackground == b.isBackground
        && sameOrBothMissing(a.kvEffectProperties, b.kvEffectProperties, sameEffects) && a.filterModel == b.filterModel
        && a.shapePath == b.shapePath && a.framePath == b.framePath
        && sameTextOrEmpty(a.fullPathNoFilter_TMB, b.fullPathNoFilter_TMB)
        && sameTextOrEmpty(a.fullPathNoFilter_TMB_CROPPED, b.fullPathNoFilter_TMB_CROPPED);
}

bool same(const KvTextComposer &a, const KvTextComposer &b)
{
    return sameElement(a, b) && sameWrittenText(a.text, b.text)
        && sameStyle(styleOf(a.textProperties), styleOf(b.textProperties)) && a.fullPathPng == b.fullPathPng
        && a.base64Png == b.base64Png;
}

bool same(const KvClipartComposer &a, const KvClipartComposer &b)
{
    return sameElement(a, b) && sameDesignItem(a.itemsDetailDesign, b.itemsDetailDesign);
}

bool same(const KvPhoto &a, const KvPhoto &b)
{
    return samePhoto(a, b);
}

} // namespace KvCartSameStored
