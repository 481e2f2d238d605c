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
    // Set when an editor opened the intake to add photos to its own book:
    // the editor that follows continues that book, with the work not yet
    // saved and the cart line it was opened for (`guidInPreOrder`), so its
    // "Aggiungi al carrello" takes that line's place.
    bool continuesBook = false;
    std::optional<QString> guidInPreOrder;
};
