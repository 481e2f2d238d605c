#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

struct ProductVariationsModel;

// App-wide helper operations; never instantiated.
class StaticClass {
public:
    StaticClass() = delete;

    // --- photo sizes, crops, sort tags, dates and files -------------------
    // Day/month/year (EXIF zeros kept) from an EXIF date text
    // ("2023:05:07 10:11:12"); the empty text for none, an empty value or a
    // text that is not a date.
    static QString convertPhotoDateToDate(const std::optional<QString> &exifDate);
    // "7/5/2023" -> "2023-05-07". Throws KvException with fewer than three parts.
    static QString convert_DateIT_to_DateEN(const QString &dateIt);
    // Moves a file into `targetFolder` (which ends in "/") under its own base
    // name, replacing a file already there; gives the new path, or the empty
    // text when an argument is empty. Moving a file onto itself changes
    // nothing. Throws KvException when the copy fails.
    static QCoro::Task<QString> kvMoveFile(QString sourcePath, QString targetFolder);
    // Copies a folder recursively, replacing files already there; links are
    // skipped. Throws KvException on the first failure.
    static QCoro::Task<> kvCopyDirectory(QString sourceFolder, QString targetFolder);
    // Width by height of a thumbnail whose long side is `longSide`.
    static std::pair<double, double> getSizeTMB(qint64 width, qint64 height, double longSide);
    // Pixel size at which a print of the variant is uploaded (its page size
    // in millimetres at the resolution its pixel budget allows).
    static std::pair<double, double> KvGetSizePhotoFromMM(const ProductVariationsModel &variant);
    // Italian month label ("Maggio 2023") for a month 1..12; empty otherwise.
    static QString monthTag(int month, int year);
    // --- end of photo sizes, crops, sort tags, dates and files ------------
};
