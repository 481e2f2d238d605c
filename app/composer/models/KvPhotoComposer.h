#pragma once

#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "utils/FilterModel.h"

#include <memory>
#include <optional>
#include <vector>

// A photo placed on a page, with its shape or frame, filter and quality mark.
class KvPhotoComposer : public KvElementComposer {
public:
    KvPhoto kvPhoto;
    std::optional<QString> shapePath;
    qint64 shapeID = 0;
    std::optional<FilterModel> filterModel;
    std::optional<QString> fullPathNoFilter_TMB;
    std::optional<QString> fullPathNoFilter_TMB_CROPPED;
    std::optional<QString> framePath;
    qint64 frameID = 0;
    qint64 isBackground = 0;
    std::optional<qint64> checkQuality; // 1 too small for its printed size

    KvPhotoComposer() = default;
    explicit KvPhotoComposer(KvPhoto photo);

    static KvPhotoComposer fromJson(const Json &json);
    static KvPhotoComposer fromJson(const JsonIn &in);
    Json toJson() const;

    // Copy through the JSON form.
    KvPhotoComposer clone() const;
};

using KvPhotoComposerPtr = std::shared_ptr<KvPhotoComposer>;
using KvPhotoComposerList = std::vector<KvPhotoComposerPtr>;
using KvPhotoComposerListPtr = std::shared_ptr<KvPhotoComposerList>;
