#include "composer/ComposerArgs.h"

#include "composer/DragDropComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "services/models/KvBackendCodes.h"

namespace {

ComposerArgs madeFrom(std::shared_ptr<ProjectComposerModel> made, std::optional<QString> guidInPreOrder)
{
    const ProjectComposerModel &project = *made;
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
    args.document = ComposerArgs::Document::Made;
    args.madeProject = std::move(made);
    return args;
}

} // namespace

ComposerArgs ComposerArgs::fromProject(const ProjectComposerModel &project, std::optional<QString> guidInPreOrder)
{
    // The editor works on a copy of its own: the line or the list it came
    // from keeps what it holds.
    return madeFrom(std::make_shared<ProjectComposerModel>(project.clone()), std::move(guidInPreOrder));
}

ComposerArgs ComposerArgs::fromStoredProject(ProjectComposerModel project, ProjectComposerModel asStored)
{
    ComposerArgs args = madeFrom(std::make_shared<ProjectComposerModel>(std::move(project)), std::nullopt);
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
    if (intake.continuesBook) {
        args.document = Document::Continued;
        args.guidInPreOrder = intake.guidInPreOrder;
    }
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
    args.document = Document::Continued;
    args.madeProject.reset();
    return args;
}
