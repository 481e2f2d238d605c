#pragma once

#include "utils/KvJson.h"

#include <QString>
#include <optional>

// The remote settings of "get_app_setup". Reader only. The default record
// (before any reply, or for a reply whose code is not 200) has
// "delete_folders_no_project" 0 and every other field absent; a record read
// from a reply has 0 and empty texts where keys are missing.
class AppSetupModel {
public:
    qint64 deleteFoldersNoProject = 0;
    std::optional<qint64> userIsLogged;
    std::optional<QString> creditPrepag;
    std::optional<QString> expiredPrepag;
    std::optional<QString> messageUpdate;
    std::optional<QString> linkUpdate;
    std::optional<qint64> mandatoryUpdate;

    static AppSetupModel fromJson(const Json &json);
};
