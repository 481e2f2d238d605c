/*
 * Reads a composed page from JSON, writes it back, copies it and makes its label. Reading goes
 * through JsonIn, with the layout, the margin cut and the design boxes each parsed by their own
 * type. Parts that are absent stay null pointers and are written as null. The pointers are shared
 * ones, so a plain copy of a page shares its boxes with the source; clone is what separates them.
 */
#include "composer/models/ComposerPageModel.h"

#include "composer/models/ComposerJson.h"

ComposerPageModel ComposerPageModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

ComposerPageModel ComposerPageModel::fromJson(const JsonIn &in)
{
    // Checked first, so that the reads below work on an object.
    in.requireObject();
    ComposerPageModel out;
    out.description = in.optString("description");
    out.optional = in.optInt("optional");
    out.index = in.optInt("index");
    out.page_type = in.integer("page_type", 0);
    out.width = in.optInt("width");
    out.height = in.optInt("height");
    out.w_rapp_page_orig_tmb = in.real("w_rapp_page_orig_tmb", 0.0);
    out.h_rapp_page_orig_tmb = in.real("h_rapp_page_orig_tmb", 0.0);
    out.dpi = in.optInt("dpi");
    out.dpi_quality = in.optInt("dpi_quality");
    if (auto layout = in.optObject("elements"))
        out.elements = std::make_shared<LayoutOfPage>(LayoutOfPage::fromJson(*layout));
    out.designs = elmentdimension::readList(in, "designs");
    out.hidden_in_preview = in.integer("hidden_in_preview", 0);
    out.page_info_desc = in.string("page_info_desc");
    out.copy_photo_all_box = in.integer("copy_photo_all_box", 0);
    if (auto cut = in.optObject("margin_cut"))
        out.margin_cut = std::make_shared<MarginCut>(MarginCut::fromJson(*cut));
    return out;
}

Json ComposerPageModel::toJson() const
{
    // The room equals the number of members put below. A new member needs it raised, or the object
    // grows by copying what it already holds; put does not look for duplicates, so each key may
    // appear once only.
    Json out = kvjson::objectWithRoom(16);
    kvjson::put(out, "description", kvjson::optText(description));
    kvjson::put(out, "optional", kvjson::optInt(optional));
    kvjson::put(out, "index", kvjson::optInt(index));
    kvjson::put(out, "page_type", page_type);
    kvjson::put(out, "width", kvjson::optInt(width));
    kvjson::put(out, "height", kvjson::optInt(height));
    kvjson::put(out, "w_rapp_page_orig_tmb", kvjson::real(w_rapp_page_orig_tmb, "w_rapp_page_orig_tmb"));
    kvjson::put(out, "h_rapp_page_orig_tmb", kvjson::real(h_rapp_page_orig_tmb, "h_rapp_page_orig_tmb"));
    kvjson::put(out, "dpi", kvjson::optInt(dpi));
    kvjson::put(out, "dpi_quality", kvjson::optInt(dpi_quality));
    kvjson::put(out, "elements", elements ? elements->toJson() : Json(nullptr));
    kvjson::put(out, "designs", elmentdimension::writeList(&designs));
    kvjson::put(out, "hidden_in_preview", hidden_in_preview);
    kvjson::put(out, "page_info_desc", kvjson::text(page_info_desc));
    kvjson::put(out, "copy_photo_all_box", copy_photo_all_box);
    kvjson::put(out, "margin_cut", margin_cut ? margin_cut->toJson() : Json(nullptr));
    return out;
}

ComposerPageModel ComposerPageModel::clone() const
{
    // The member-wise copy shares the layout and the design boxes with this page; the next two
    // assignments replace them, or editing one page would change the other.
    ComposerPageModel out = *this;
    out.elements = elements ? std::make_shared<LayoutOfPage>(elements->clone()) : nullptr;
    out.designs = elmentdimension::cloneList(designs);
    // margin_cut deliberately stays the same object.
    return out;
}

PagingDesc ComposerPageModel::pagingDesc() const
{
    // A page without an index counts as 0 and so gets the cover's label; index 3 with an empty
    // page_info_desc gives "Pag. 3".
    const qint64 idx = index.value_or(0);
    if (!page_info_desc.isEmpty())
        return PagingDesc(idx, page_info_desc);
    return PagingDesc(idx, idx == 0 ? QStringLiteral("Copertina") : QStringLiteral("Pag. ") + QString::number(idx));
}
