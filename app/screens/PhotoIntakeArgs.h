#pragma once

#include "composer/models/KvPhoto.h"
#include "composer/models/ProjectChoices.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct ComposerArgs;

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
    // that editor's own arguments, whole. The editor that follows continues
    // that book with them: the work not yet saved, every choice it was made
    // with and the cart line it was opened for, so its "Aggiungi al
    // carrello" takes that line's place. The intake's rules for new books
    // apply to the fields above, never to these.
    std::shared_ptr<const ComposerArgs> continues;

    // The intake's arguments in the project's own record, and back: the one
    // place where their names meet.
    ProjectChoices choices() const
    {
        return {product, variant, option, theme, subThemes, fashion};
    }
    static PhotoIntakeArgs of(const ProjectChoices &c, KvPhotoListPtr photos, QString folder)
    {
        PhotoIntakeArgs intake;
        intake.folderProject = std::move(folder);
        intake.product = c.product;
        intake.variant = c.productVariation;
        intake.photos = std::move(photos);
        intake.option = c.productOptionsModel;
        intake.theme = c.selectedTheme;
        intake.subThemes = c.selectedSubThemes;
        intake.fashion = c.selectedFashionOption;
        return intake;
    }
};
