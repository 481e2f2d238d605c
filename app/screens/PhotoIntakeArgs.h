#pragma once

#include "composer/models/KvPhoto.h"
#include "composer/models/modelsDesign/SubThemeDetails.h"
#include "composer/models/modelsDesign/ThemeModel.h"
#include "services/models/FashionItem.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductOptionsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What the photo source and the photo import are opened with, handed on
// unchanged to the screen that follows them. `photos` is the caller's own
// list: imported photos are appended to it.
struct PhotoIntakeArgs {
    QString folderProject;
    ProductDetailsModel product;
    ProductVariationsModel variant;
    KvPhotoListPtr photos = std::make_shared<KvPhotoList>();
    std::optional<ProductOptionsModel> option;
    std::optional<ThemeModel> theme;
    std::optional<std::vector<SubThemeDetails>> subThemes;
    std::optional<std::vector<FashionItem>> fashion;
};
