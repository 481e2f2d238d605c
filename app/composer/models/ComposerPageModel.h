#pragma once

#include "composer/models/ElmentDimension.h"
#include "composer/models/LayoutOfPage.h"
#include "composer/models/MarginCut.h"
#include "composer/models/PagingDesc.h"

#include <memory>
#include <optional>
#include <vector>

// One page of a composed product, in its own pixel units.
class ComposerPageModel {
public:
    std::optional<QString> description;
    std::optional<qint64> optional; // 0 page of the product, 1 extra page
    std::optional<qint64> index;
    qint64 page_type = 0; // 0 cover, 1 inner page
    std::optional<qint64> width;
    std::optional<qint64> height;
    double w_rapp_page_orig_tmb = 0.0;
    double h_rapp_page_orig_tmb = 0.0;
    std::optional<qint64> dpi;
    std::optional<qint64> dpi_quality;
    ElmentDimensionList designs;
    LayoutOfPagePtr elements;
    MarginCutPtr margin_cut;
    qint64 hidden_in_preview = 0;
    QString page_info_desc;
    qint64 copy_photo_all_box = 0;

    static ComposerPageModel fromJson(const Json &json);
    static ComposerPageModel fromJson(const JsonIn &in);
    Json toJson() const;

    // Layout and design boxes are deep-copied; the margin cut stays shared
    // with this page, so a change to it shows on both pages.
    ComposerPageModel clone() const;

    // The label of the page drop-down: the page's own label, else "Copertina"
    // for index 0 and "Pag. <index>" otherwise.
    PagingDesc pagingDesc() const;
};

using ComposerPagePtr = std::shared_ptr<ComposerPageModel>;
using ComposerPageList = std::vector<ComposerPagePtr>;
using ComposerPageListPtr = std::shared_ptr<ComposerPageList>;
