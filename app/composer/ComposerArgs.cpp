#include "composer/ComposerArgs.h"

#include "composer/models/ProjectComposerModel.h"

ComposerArgs ComposerArgs::fromProject(const ProjectComposerModel &project, std::optional<QString> guidInPreOrder)
{
    ComposerArgs args;
    args.compositionMode = 0;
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
    return args;
}
