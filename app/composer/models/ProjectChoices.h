#pragma once

#include "composer/models/modelsDesign/SubThemeDetails.h"
#include "composer/models/modelsDesign/ThemeModel.h"
#include "services/models/FashionItem.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductOptionsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <optional>
#include <vector>

// What a project is made of before its pages: the product and variant, and
// the option, theme, sub-themes and garment choices picked for it. One
// record, handed on whole from the editor's arguments to the saved project,
// the cart line's project and the editor that continues the book, so that
// no road between them forgets one of the choices.
struct ProjectChoices {
    ProductDetailsModel product;
    ProductVariationsModel productVariation;
    std::optional<ProductOptionsModel> productOptionsModel;
    std::optional<ThemeModel> selectedTheme;
    std::optional<std::vector<SubThemeDetails>> selectedSubThemes;
    std::optional<std::vector<FashionItem>> selectedFashionOption;

    // The choices alone, to hand on or to take whole.
    const ProjectChoices &choices() const { return *this; }
    ProjectChoices &choices() { return *this; }
};
