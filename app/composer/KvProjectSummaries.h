#pragma once

#include "composer/models/ProjectComposerModel.h"
#include "utils/KvJson.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

// What the saved projects' cards show of each stored project, without
// reading whole projects: a small index beside the project list
// ("kelvora_project_list_cards") holds each item's summary under the item's
// length and digest. Only items the index does not know are read, on the
// worker pool, and the index is then written anew. The list stays the truth:
// a missing, damaged or stale index only costs time. (Implemented with the
// project store, StaticFunctionComposerStore.cpp.)
class KvProjectSummaries {
public:
    KvProjectSummaries() = delete;

    struct Summary {
        QString name;
        QString folder;
        QString productDescription;
        QString date;
        bool completed = false;
        // Imported from an archive and not yet rescaled by the editor.
        bool needsRescale = false;
        bool hasPhotos = false;
        // The first tray photo's thumbnail.
        QString thumbnail;
        // Full-size files of the first three photo elements, and how many
        // photo elements there are.
        QStringList firstElementPhotos;
        qint64 elementPhotoCount = 0;

        static Summary of(const ProjectComposerModel &project);
        Json toJson() const;
        static Summary fromJson(const Json &json);
        bool operator==(const Summary &) const = default;
    };

    // The summaries of the projects StaticFunctionComposer::LoadAllProject
    // gives, in its order. Throws KvError "Impossibile caricare i progetti"
    // when the list cannot be read (not logged: the whole read that follows
    // logs it, and the unreadable items too).
    static QCoro::Task<std::vector<Summary>> load();

    static inline const QString indexFile = QStringLiteral("kelvora_project_list_cards");
};
