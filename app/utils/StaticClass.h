#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QDialog;
struct ProductVariationsModel;
class KvPhoto;
class ModelItemPreOrder;
class QWidget;

// The usable screen size in logical pixels: 93 % of the full-screen size.
struct KvScreen {
    double width = 0;
    double height = 0;
};

struct KvMessageDialogOptions {
    // With a call-back the dialog asks "NO"/"SI"; "SI" calls it.
    std::function<void()> callBack;
    bool isHTML = false;
    // One "OK" only; with a call-back, "OK" calls it.
    bool onlyOk = false;
};

// App-wide helpers; never instantiated.
class StaticClass {
public:
    StaticClass() = delete;

    // Opens the app-wide message dialog and returns at once (the dialog is
    // returned so a caller may await QDialog::finished).
    static QDialog *kvMessageDialog(QWidget *context, const QString &title, const QString &text,
                                    KvMessageDialogOptions options = {});
    // The one way a failure is shown: the message dialog with the failure's
    // text, or "Server Error" when it came without one.
    static QDialog *kvFailureDialog(QWidget *context, const QString &title, const QString &text);
    // The text a failure is shown with.
    static QString kvFailureText(const QString &text);
    // Long texts: a scrolling body and one "OK".
    static QDialog *kvMessageDialogWithScroll(QWidget *context, const QString &title, const QString &text);

    // Measures the screen once at start: full screen on, read the size, wait,
    // full screen off. Where the platform gives no full-screen size the
    // screen's available size stands in.
    static QCoro::Task<KvScreen> getKvScreen();
    // The header bar's height: 10 % of the window's height.
    static double getHeightHeaderKV(QWidget *context);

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
    // Clears the photo's crop when it is placed into a box (a photo with a
    // thumbnail size and a box with a size).
    static void GetAreaCrop(KvPhoto &photo, double boxWidth, double boxHeight);
    // Cuts the photo (or its thumbnail) to its crop into a new temporary file
    // (PNG when the photo is a PNG, else JPEG); a full-size cut larger than
    // the target both ways is scaled down to it. None when the recorded size
    // is not positive; throws when the source cannot be decoded or the cut
    // cannot be written.
    static QCoro::Task<std::optional<QString>> KvCropPhoto(KvPhoto photo, bool fromThumbnail, double targetWidth,
                                                           double targetHeight);
    // The four sort tags of one photo, and of every photo of a list.
    static void getTagSortOption(KvPhoto &photo);
    static void setTAG_SortOptions(std::vector<std::shared_ptr<KvPhoto>> &photos);
    // Earliest EXIF date first (undated photos last).
    static void sortPhotos(std::vector<std::shared_ptr<KvPhoto>> &photos);
    // Cart lines with their child lines after each, flat (".wxml" photos of
    // the top-level lines left out); and the top-level lines alone.
    static QCoro::Task<std::vector<std::shared_ptr<ModelItemPreOrder>>>
    exportChildsOfParent(std::vector<std::shared_ptr<ModelItemPreOrder>> lines);
    static QCoro::Task<std::vector<std::shared_ptr<ModelItemPreOrder>>>
    importChildsOfParent(std::vector<std::shared_ptr<ModelItemPreOrder>> lines);
    // Italian month label ("Maggio 2023") for a month 1..12; empty otherwise.
    static QString monthTag(int month, int year);
    // --- end of photo sizes, crops, sort tags, dates and files ------------
};
