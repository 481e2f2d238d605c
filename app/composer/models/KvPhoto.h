#pragma once

#include "composer/models/KvAreaCrop.h"
#include "utils/FilterModel.h"
#include "utils/KvJson.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

// One photo the user brought into a product: its full-size file and
// thumbnail, an optional crop, filter and adjustments, and its upload state.
class KvPhoto {
public:
    QString Photo_Guid;
    QString FullPath_ORIG;
    qint64 WidthPhoto_ORIG = 0;
    qint64 HeightPhoto_ORIG = 0;
    qint64 photo_id = 0; // server identifier; 0 not uploaded
    qint64 type_send = 0; // 0, 40 white bands, 41 cropped
    qint64 n_copy = 0;
    QString FullPath_TMB;
    qint64 WidthPhoto_TMB = 0;
    qint64 HeightPhoto_TMB = 0;
    std::optional<KvAreaCrop> AreaCrop;
    std::optional<QString> FullPathCrop_TMB;
    qint64 in_Error = 0; // failed upload attempts
    QString info_LastError;
    bool isSent = false; // never stored
    std::optional<FilterModel> filterModel;
    std::optional<QString> guidInComposer;
    std::optional<QString> dateByExif;
    std::optional<QString> V_O_Q; // "V" portrait, "O" landscape, "Q" square
    std::optional<QString> folderPhotoSource;
    double brightness = 0.0;
    double contrast = 1.0;
    std::optional<QString> tagSortOption_Date;
    std::optional<QString> tagSortOption_VOQ;
    std::optional<QString> tagSortOption_Folder;
    std::optional<QString> tagSortOption_Name;

    KvPhoto() = default;
    KvPhoto(QString photoGuid, QString fullPathOrig, qint64 widthOrig, qint64 heightOrig, QString fullPathTmb,
            qint64 widthTmb, qint64 heightTmb);

    // Absent "n_copy" reads as 1; absent crop-thumbnail path, element
    // identifier and EXIF date read as the empty text.
    static KvPhoto fromJson(const Json &json);
    static KvPhoto fromJson(const JsonIn &in);
    Json toJson() const;

    // Copy through the JSON form (so the copy is not marked as sent).
    KvPhoto clone() const;

    // Rotates the photo by 90 degrees clockwise into a new JPEG next to the
    // original, with a rotation tag in its name (_KVR01, _KVR02, _KVR03, then
    // untagged again), and writes a new thumbnail beside it. Both files must
    // lie inside `projectFolder`. The source is decoded before anything is
    // written, and each file is written to a temporary name and renamed over
    // its target, so a failure leaves the existing files as they were.
    // Returns the new thumbnail path, which the caller puts into FullPath_TMB,
    // or none on failure (the record is then unchanged). The record must
    // outlive the wait.
    QCoro::Task<std::optional<QString>> RotateFile(QString projectFolder);
};

using KvPhotoPtr = std::shared_ptr<KvPhoto>;
using KvPhotoList = std::vector<KvPhotoPtr>;
using KvPhotoListPtr = std::shared_ptr<KvPhotoList>;

namespace kvphoto {
KvPhotoList readList(const JsonIn &in, const char *key);
Json writeList(const KvPhotoList &photos);
} // namespace kvphoto
