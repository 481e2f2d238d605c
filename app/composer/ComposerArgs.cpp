#include "composer/ComposerArgs.h"

#include "composer/DragDropComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "services/models/KvBackendCodes.h"

ComposerArgs ComposerArgs::fromProject(const ProjectComposerModel &project, std::optional<QString> guidInPreOrder)
{
    ComposerArgs args;
    args.compositionMode = KvCompositionMode::AsTheyAre;
    args.product = project.product;
    args.productVariation = project.productVariation;
    args.folderProject = project.kvFolderProject;
    args.kvFullVersion = project.kvFullVersion;
    args.photoList = project.kvPhotoList;
    args.guidInPreOrder = std::move(guidInPreOrder);
    args.productOptionsModel = project.productOptionsModel;
    args.selectedTheme = project.selectedTheme;
    args.selectedSubThemes = project.selectedSubThemes;
    args.selectedFashionOption = project.selectedFashionOption;
    args.documentAsStored = true;
    return args;
}

ComposerArgs ComposerArgs::fromStoredProject(const ProjectComposerModel &project, ProjectComposerModel asStored)
{
    ComposerArgs args = fromProject(project);
    args.storedProject = std::make_shared<ProjectComposerModel>(std::move(asStored));
    return args;
}

ComposerArgs ComposerArgs::fromIntake(const PhotoIntakeArgs &intake, const QString &folder, qint64 compositionMode)
{
    ComposerArgs args;
    args.compositionMode = compositionMode;
    args.product = intake.product;
    args.productVariation = intake.variant;
    args.folderProject = folder;
    args.kvFullVersion = DragDropComposer::KvFullVersion;
    args.photoList = intake.photos;
    args.productOptionsModel = intake.option;
    args.selectedTheme = intake.theme;
    args.selectedSubThemes = intake.subThemes;
    args.selectedFashionOption = intake.fashion;
    return args;
}

ComposerArgs ComposerArgs::inFormat(ProductDetailsModel product, ProductVariationsModel variant) const
{
    ComposerArgs args = *this;
    args.compositionMode = KvCompositionMode::AsTheyAre;
    args.product = std::move(product);
    args.productVariation = std::move(variant);
    args.kvFullVersion = DragDropComposer::KvFullVersion;
    args.storedProject.reset();
    args.documentAsStored = false;
    return args;
}
