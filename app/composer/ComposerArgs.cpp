#include "composer/ComposerArgs.h"

#include "composer/DragDropComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "services/models/KvBackendCodes.h"

namespace {

ComposerArgs madeFrom(std::shared_ptr<ProjectComposerModel> made, std::optional<QString> guidInPreOrder)
{
    const ProjectComposerModel &project = *made;
    ComposerArgs args;
    args.choices() = project.choices();
    args.compositionMode = KvCompositionMode::AsTheyAre;
    args.folderProject = project.kvFolderProject;
    args.kvFullVersion = project.kvFullVersion;
    args.photoList = project.kvPhotoList;
    args.guidInPreOrder = std::move(guidInPreOrder);
    args.documentAsStored = true;
    args.document = ComposerArgs::Document::Made;
    args.madeProject = std::move(made);
    return args;
}

// The book handed on to the editor that continues it: everything it was
// opened with, none of what it was opened from.
ComposerArgs continuing(ComposerArgs args, QWidget *editor)
{
    args.storedProject.reset();
    args.madeProject.reset();
    args.documentAsStored = false;
    args.document = ComposerArgs::Document::Continued;
    args.continuedFrom = editor;
    args.photosBefore.reset();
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
    if (intake.continues) {
        ComposerArgs args = *intake.continues;
        args.compositionMode = compositionMode;
        args.photoList = intake.photos;
        // A book without a folder takes the one its photos were imported into.
        if (args.folderProject.isEmpty())
            args.folderProject = folder;
        return args;
    }
    ComposerArgs args;
    args.choices() = intake.choices();
    args.compositionMode = compositionMode;
    args.folderProject = folder;
    args.kvFullVersion = DragDropComposer::KvFullVersion;
    args.photoList = intake.photos;
    return args;
}

PhotoIntakeArgs ComposerArgs::forIntake(QWidget *editor) const
{
    // The intake adds the new photos to this same list.
    PhotoIntakeArgs intake = PhotoIntakeArgs::of(choices(), photoList, folderProject);
    ComposerArgs continued = continuing(*this, editor);
    continued.photosBefore = photoList ? photoList->size() : 0;
    intake.continues = std::make_shared<const ComposerArgs>(std::move(continued));
    return intake;
}

ComposerArgs ComposerArgs::inFormat(ProductDetailsModel product, ProductVariationsModel variant, QWidget *editor) const
{
    ComposerArgs args = continuing(*this, editor);
    args.compositionMode = KvCompositionMode::AsTheyAre;
    args.product = std::move(product);
    args.productVariation = std::move(variant);
    args.kvFullVersion = DragDropComposer::KvFullVersion;
    return args;
}
