#pragma once

#include "composer/models/KvPhoto.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <utility>

// Bringing one picked file into a project folder: the cleaned, unique,
// lower-case stored name, the conversion or re-encoding of the picture (HEIC
// and TIFF become JPEG, everything else is re-encoded upright without EXIF),
// the EXIF date of the picked file, and the thumbnail beside the stored copy.
// The heavy work runs on a worker thread, one file at a time.
namespace KvPhotoImport {

// The picked file's name with the characters that upset the lab's tools
// replaced or removed.
QString cleanName(const QString &fileName);

// Lower-cased name without its last four characters, and the lower-cased
// extension from the last "." (with the dot; empty when there is none).
// Throws KvException when the name is shorter than four characters.
struct NameParts {
    QString base;
    QString extension;
};
NameParts splitName(const QString &cleanedName);

// base + "_" + a number from 1000 to 9999 + extension, drawn again while a
// file of that name exists in `folder` (so two pictures with the same name
// never overwrite each other).
QString uniqueStoredName(const QString &folder, const QString &base, const QString &extension);

// The thumbnail's name: the stored name as the picked file's extension
// gives it, without its last four characters, "_TMB" and the extension the
// stored copy has now.
QString thumbnailName(const QString &storedName, const QString &extension);

// "O" wider than high, "V" higher than wide, "Q" square.
QString orientationTag(qint64 width, qint64 height);

// Long side 1200 at most, never larger than the photo; truncated sizes.
std::pair<qint64, qint64> thumbnailSize(qint64 width, qint64 height);

// The folder the import writes to, with a trailing "/": a new project folder
// for the empty text, the documents root + name + "/" for a folder name, the
// argument itself when it already is a path under the documents root. The
// folder is created when missing. Throws KvException for a folder that would
// lie outside the documents root.
QCoro::Task<QString> projectFolderFor(QString argument);

// Reads a TIFF and writes it as JPEG at quality 100; none when the TIFF
// cannot be decoded or the JPEG cannot be written.
std::optional<QString> convertTifToJpg(const QString &source, const QString &target);

// The result of one picked file: imported, or left out and why.
struct FileResult {
    enum class Kind {
        Imported,
        Vanished, // the picked file is no longer there
        NotConverted, // a HEIC the converter could not turn into a file, or an unreadable TIFF
        Undecodable, // damaged, cut short, or its data cannot fill its declared size
        TooLarge, // beyond the decode limit
    };
    Kind kind = Kind::Vanished;
    std::optional<KvPhoto> photo;
    QString storedName; // set for every kind but Vanished
};

// Imports one picked file into `folder` (which ends in "/"). The stored name
// is shortened where needed so that every name the photo gets fits a file
// name. Throws on a file system error or a name shorter than four
// characters. Whatever does not end in an imported photo, thrown or not,
// leaves nothing it wrote behind.
QCoro::Task<FileResult> importFile(QString pickedPath, QString folder);

// The message of the one record naming the pictures that could not be read.
QString undecodableMessage(const QString &failures);

} // namespace KvPhotoImport
