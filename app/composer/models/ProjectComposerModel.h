#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"
#include "composer/models/ProjectChoices.h"

#include <optional>
#include <vector>

// One project document: the form in which a project is saved, exported,
// converted and carried in a cart line. The page and element lists and the
// photo tray are list objects that a project built from the open editor
// shares with the editor; they are never null. Copying the record copies
// those references; clone() gives an independent project. Its product and
// the choices made for it are the base record (`choices()`).
class ProjectComposerModel : public ProjectChoices {
public:
    QString kvFullVersion;
    double wCopComposer = 0.0;
    double hCopComposer = 0.0;
    double wPageComposer = 0.0;
    double hPageComposer = 0.0;
    QString projectName;
    QString kvFolderProject; // the project's identity
    QString dataProject; // day/month/year of the last save
    qint64 isCompleted = 0;
    qint64 orderedCount = 0;
    ComposerPageListPtr listFullPagesComposer = std::make_shared<ComposerPageList>();
    ComposerPageListPtr listPagesComposer = std::make_shared<ComposerPageList>();
    KvPhotoComposerListPtr listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
    KvClipartComposerListPtr listKvClipartComposerInPage = std::make_shared<KvClipartComposerList>();
    KvTextComposerListPtr listTextComposerInPage = std::make_shared<KvTextComposerList>();
    KvPhotoListPtr kvPhotoList = std::make_shared<KvPhotoList>();
    std::optional<bool> autoSave;
    std::optional<qint64> need_change_ratio;

    // Fails with KvJsonError when "kvFolderProject" or "product" is missing,
    // a value has a kind the form does not accept, or any nested record
    // cannot be read: one bad page or element makes the whole project
    // unreadable.
    static ProjectComposerModel fromJson(const Json &json);
    static ProjectComposerModel fromJson(const JsonIn &in);
    // Fails with KvJsonError when a real is not finite: such a project
    // cannot be saved rather than being saved unreadable.
    Json toJson() const;

    // Write then read, without text in between: the copy shares nothing.
    ProjectComposerModel clone() const;
};
