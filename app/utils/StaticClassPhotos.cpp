/*
 * Holds the photo and cart helpers: date and size conversions, moving and copying files, cutting
 * photos to their crop, and tagging, sorting and filtering lists. A crop passes through three
 * stages: KvCropPhoto copies what it needs into a CropJob and reserves temporary paths, runCrop
 * decodes and cuts on a worker thread, and writeImage stores the bytes together with their MD5.
 * The date helpers share the day/month/year text form, which tagging and sorting split again.
 * Failures of file and crop work are thrown as KvException, while a failed downscale is only
 * logged.
 */
#include "utils/StaticClass.h"

#include "composer/models/KvPhoto.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/ProductVariationsModel.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

QString StaticClass::convertPhotoDateToDate(const std::optional<QString> &exifDate)
{
    if (!exifDate || exifDate->isEmpty())
        return QString();
    // The time is cut off at the first blank and colons become dashes, so "2023:05:07 10:11:12"
    // and "2023-05-07" both end as "07/05/2023". Only the number of parts is checked, not whether
    // they are numbers or a real day.
    QString datePart = exifDate->section(QLatin1Char(' '), 0, 0);
    datePart.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QStringList parts = datePart.split(QLatin1Char('-'));
    if (parts.size() < 3) {
        qWarning().noquote() << "Eccezione convertPhotoDateToDate " << QStringLiteral("not a date: ") + *exifDate;
        return QString();
    }
    return parts[2] + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[0];
}

QString StaticClass::convert_DateIT_to_DateEN(const QString &dateIt)
{
    const QStringList parts = dateIt.split(QLatin1Char('/'));
    if (parts.size() < 3)
        throw KvException(QStringLiteral("not a day/month/year date: ") + dateIt);
    // Pads single characters only: "7" becomes "07", "12" stays. The year is passed on untouched,
    // and parts after the third are ignored.
    auto two = [](const QString &v) { return v.size() == 1 ? QStringLiteral("0") + v : v; };
    return parts[2] + QLatin1Char('-') + two(parts[1]) + QLatin1Char('-') + two(parts[0]);
}

QString StaticClass::monthTag(int month, int year)
{
    static const char *const names[] = {"Gennaio ", "Febbraio ", "Marzo ",     "Aprile ",  "Maggio ",   "Giugno ",
                                        "Luglio ",  "Agosto ",   "Settembre ", "Ottobre ", "Novembre ", "Dicembre "};
    if (month < 1 || month > 12)
        return QString();
    // The names end in a blank, so the year can be appended directly: month 5 takes index 4 and
    // gives "Maggio 2023".
    return QString::fromLatin1(names[month - 1]) + QString::number(year);
}

std::pair<double, double> StaticClass::KvGetSizePhotoFromMM(const ProductVariationsModel &variant)
{
    const double w = double(variant.pageWidth.value_or(0));
    const double h = double(variant.pageHeight.value_or(0));
    if (w > 0 && h > 0) {
        const double budget = double(variant.pixResize.value_or(3000000));
        // Pixels per millimetre are the root of budget over area, times 25.4 for pixels per inch,
        // cut to a whole number. For 100 by 150 mm and 3000000 pixels: the root of 200 is 14.14,
        // giving 359, so the size is about 1413 by 2120. Truncating keeps the product within the
        // budget.
        qint64 resolution = qint64(std::sqrt(budget / (w * h)) * 25.4);
        // A tiny or zero budget truncates to 0, which would give an empty size; 254 means ten
        // pixels per millimetre.
        if (resolution == 0)
            resolution = 254;
        return {w * (double(resolution) / 25.4), h * (double(resolution) / 25.4)};
    }
    // Without two positive page sides there is nothing to convert, and the raw values, often zero,
    // are returned unscaled.
    return {w, h};
}

void StaticClass::GetAreaCrop(KvPhoto &photo, double boxWidth, double boxHeight)
{
    // The sizes act only as a condition; no crop is computed from them. With the crop cleared,
    // KvCropPhoto writes the whole picture; if any size is missing, the old crop stays.
    if (photo.WidthPhoto_TMB > 0 && photo.HeightPhoto_TMB > 0 && boxWidth != 0 && boxHeight != 0)
        photo.AreaCrop.reset();
}

std::pair<double, double> StaticClass::getSizeTMB(qint64 width, qint64 height, double longSide)
{
    // 3000 by 4000 with a long side of 200 gives 150 by 200. A square takes the second return and
    // gets the long side twice. Both sizes must be positive, since they are divided.
    if (width < height)
        return {longSide / (double(height) / double(width)), longSide};
    return {longSide, longSide / (double(width) / double(height))};
}

QCoro::Task<QString> StaticClass::kvMoveFile(QString sourcePath, QString targetFolder)
{
    if (sourcePath.isEmpty() || targetFolder.isEmpty())
        co_return QString();
    const QString target = targetFolder + QFileInfo(sourcePath).fileName();
    const QFileInfo sourceInfo(sourcePath);
    const QFileInfo targetInfo(target);
    // Copy-then-delete onto the same file would destroy it.
    if (targetInfo.exists() && sourceInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        co_return target;
    // Also turns away folders, which exist but are not files. Up to here nothing on disk has
    // changed.
    if (!sourceInfo.isFile())
        throw KvException(QStringLiteral("file not found: ") + sourcePath);
    // Copy next to the target first, so an existing target is replaced only
    // by a complete copy.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a partial file left by an interrupted move would block
    // this one.
    QFile::remove(partial);
    if (!QFile::copy(sourcePath, partial))
        throw KvException(QStringLiteral("cannot copy ") + sourcePath + QStringLiteral(" to ") + target);
    // QFile::rename does not overwrite either, so the old target has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        throw KvException(QStringLiteral("cannot replace ") + target);
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw KvException(QStringLiteral("cannot write ") + target);
    }
    // Deleted last: every failure above throws with the source still in place.
    QFile::remove(sourcePath);
    co_return target;
}

namespace {

void copyDirectory(const QString &source, const QString &target)
{
    // mkpath also succeeds for a folder that exists and creates missing parents, so empty folders
    // are copied as well and a copy into an existing tree merges with it.
    if (!QDir().mkpath(target))
        throw KvException(QStringLiteral("cannot create ") + target);
    const auto entries =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString dest = QDir(target).filePath(info.fileName());
        // Tested before isDir(), which follows links: a link to a parent folder would otherwise
        // send the recursion round in circles.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            copyDirectory(info.absoluteFilePath(), dest);
        } else if (info.isFile()) {
            if (QFileInfo::exists(dest) && !QFile::remove(dest))
                throw KvException(QStringLiteral("cannot replace ") + dest);
            if (!QFile::copy(info.absoluteFilePath(), dest))
                throw KvException(QStringLiteral("cannot copy ") + info.absoluteFilePath());
        }
    }
}

} // namespace

QCoro::Task<> StaticClass::kvCopyDirectory(QString sourceFolder, QString targetFolder)
{
    // The whole copy runs on the calling thread without suspending. After a failure, the files
    // already copied stay in the target.
    copyDirectory(sourceFolder, targetFolder);
    co_return;
}

namespace {

// Everything the worker needs, held by value, so the thread shares no photo object with the
// caller. W and H are the recorded size of the chosen source, and tw and th the wanted size.
struct CropJob {
    QString source;
    bool pngMode = false;
    bool fullSize = false;
    double W = 0, H = 0;
    std::optional<KvAreaCrop> crop;
    double tw = 0, th = 0;
    QString firstPath;
    QString secondPath;
};

// The crop is encoded in memory and its digest taken on the way to disk:
// the upload asks the lab about this very file by its MD5, then sends it.
bool writeImage(const QImage &image, const QString &path, bool png, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? "png" : "jpg");
    if (!png)
        writer.setQuality(quality);
    if (!writer.write(image) || !KvFiles::writeWhole(path, buffer.data()))
        return false;
    // Remembered only after the write succeeded, and taken from the same bytes, so the digest
    // matches the file without reading it again.
    KvIds::rememberMd5(path, KvIds::md5Hex(buffer.data()));
    return true;
}

// Runs on a worker thread: decode, cut, write, and maybe scale down.
QString runCrop(const CropJob &job)
{
    QImageReader reader(job.source);
    const QImage image = reader.read();
    if (image.isNull())
        throw KvException(QStringLiteral("cannot decode ") + job.source + QStringLiteral(": ") + reader.errorString());
    QImage cut = image;
    double cw = job.W;
    double ch = job.H;
    if (job.crop) {
        // The crop is stored as fractions of the recorded size. With W 4000, left 0.25 and width
        // 0.5, x is 1000 and w is 2000.
        int x = int(job.W * job.crop->left);
        int y = int(job.H * job.crop->top);
        int w = int(job.W * job.crop->width);
        int h = int(job.H * job.crop->height);
        // The recorded size may differ from the decoded one, so the rectangle is held inside the
        // real image: if that is 2500 wide, w drops to 1500. x and y must be clamped first,
        // because the limits for w and h are what remains beyond them and must not be negative.
        x = std::clamp(x, 0, image.width());
        y = std::clamp(y, 0, image.height());
        w = std::clamp(w, 0, image.width() - x);
        h = std::clamp(h, 0, image.height() - y);
        cut = image.copy(x, y, w, h);
        cw = job.W * job.crop->width;
        ch = job.H * job.crop->height;
    }
    double tw = job.tw;
    double th = job.th;
    // Turns the target to the photo's orientation, not the crop's: for a 4000 by 3000 photo, a
    // target of 1000 by 1500 becomes 1500 by 1000.
    if ((job.W < job.H && tw > th) || (job.W >= job.H && tw < th))
        std::swap(tw, th);
    if (!writeImage(cut, job.firstPath, job.pngMode, 100))
        throw KvException(QStringLiteral("cannot write ") + job.firstPath);
    if (!job.fullSize)
        return job.firstPath;
    // The cut's longer direction keeps its target and the other follows the cut's ratio. A 2000 by
    // 1500 cut with target 1500 by 1000 gets th 1125, so it is scaled to 1500 by 1125 without
    // distortion, though higher than asked.
    if (ch <= cw)
        th = tw / (cw / ch);
    else
        tw = th / (ch / cw);
    // Only shrinks: a cut already at or below the target is returned as first written.
    if (cw > tw && ch > th) {
        try {
            const QImage back = QImageReader(job.firstPath).read();
            if (back.isNull())
                throw KvException(QStringLiteral("cannot read back ") + job.firstPath);
            const QImage scaled = back.scaled(int(tw), int(th), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (!writeImage(scaled, job.secondPath, job.pngMode, 95))
                throw KvException(QStringLiteral("cannot write ") + job.secondPath);
            // Only the scaled copy is handed back: the full cut would stay
            // behind in TEMP.
            QFile::remove(job.firstPath);
            return job.secondPath;
        } catch (...) {
            // A failed downscale is not fatal. The first file is removed only after the second was
            // written, so the full cut is still there to return.
            qWarning().noquote() << "KvCropPhoto resize:" << kvCurrentErrorText();
        }
    }
    return job.firstPath;
}

} // namespace

QCoro::Task<std::optional<QString>> StaticClass::KvCropPhoto(KvPhoto photo, bool fromThumbnail, double targetWidth,
                                                             double targetHeight)
{
    CropJob job;
    job.source = fromThumbnail ? photo.FullPath_TMB : photo.FullPath_ORIG;
    job.W = double(fromThumbnail ? photo.WidthPhoto_TMB : photo.WidthPhoto_ORIG);
    job.H = double(fromThumbnail ? photo.HeightPhoto_TMB : photo.HeightPhoto_ORIG);
    // Sizes below 1 mean the photo was never measured; fractions of them would cut nothing, so no
    // temporary file is created.
    if (job.W < 1 || job.H < 1)
        co_return std::nullopt;
    // The original's extension decides the format even when the thumbnail is the source.
    job.pngMode = photo.FullPath_ORIG.toUpper().endsWith(QLatin1String(".PNG"));
    job.fullSize = !fromThumbnail;
    job.crop = photo.AreaCrop;
    job.tw = targetWidth;
    job.th = targetHeight;
    job.firstPath = co_await AppLocalStorage::getFullPathTemp(false, job.pngMode);
    // A path of its own for the scaled copy: the first file must survive a
    // failed scale.
    {
        QFile reserve(job.firstPath);
        // Opening for writing creates the empty file, so the first path is occupied before a
        // second one is requested.
        reserve.open(QIODevice::WriteOnly);
    }
    if (job.fullSize)
        job.secondPath = co_await AppLocalStorage::getFullPathTemp(false, job.pngMode);
    // Failures cross the thread as text: the future would wrap them.
    QFuture<std::pair<QString, QString>> work = QtConcurrent::run([job]() -> std::pair<QString, QString> {
        try {
            return {runCrop(job), QString()};
        } catch (...) {
            return {QString(), kvCurrentErrorText()};
        }
    });
    // Suspends until the worker is done, leaving the calling thread free meanwhile. The pair holds
    // the path first and the error text second.
    const std::pair<QString, QString> outcome = co_await work;
    if (!outcome.second.isEmpty())
        throw KvException(outcome.second);
    co_return QString(outcome.first);
}

void StaticClass::getTagSortOption(KvPhoto &photo)
{
    const QString date = photo.dateByExif.value_or(QString());
    if (date.isEmpty()) {
        photo.tagSortOption_Date = QStringLiteral("senza data");
    } else {
        const QStringList parts = date.split(QLatin1Char('/'));
        // The middle part is the month: "07/05/2023" gives "Maggio 2023". Text that is not a
        // number converts to 0, which monthTag answers with an empty tag.
        photo.tagSortOption_Date = parts.size() >= 3 ? monthTag(parts[1].toInt(), parts[2].toInt()) : QString();
    }
    const QString voq = photo.V_O_Q.value_or(QString()).toUpper();
    // An empty value leaves the tag as it was, whereas an unknown letter clears it.
    if (!voq.isEmpty()) {
        if (voq == QLatin1String("V"))
            photo.tagSortOption_VOQ = QStringLiteral("Verticali");
        else if (voq == QLatin1String("O"))
            photo.tagSortOption_VOQ = QStringLiteral("Orizzontali");
        else if (voq == QLatin1String("Q"))
            photo.tagSortOption_VOQ = QStringLiteral("Quadrate");
        else
            photo.tagSortOption_VOQ = QString();
    }
    photo.tagSortOption_Name = QFileInfo(photo.FullPath_ORIG).fileName().left(1).toUpper();
    const QString folder = photo.folderPhotoSource.value_or(QString());
    photo.tagSortOption_Folder = folder.isEmpty() ? QStringLiteral("senza cartella") : folder;
}

void StaticClass::setTAG_SortOptions(std::vector<std::shared_ptr<KvPhoto>> &photos)
{
    for (auto &photo : photos)
        if (photo)
            getTagSortOption(*photo);
}

void StaticClass::sortPhotos(std::vector<std::shared_ptr<KvPhoto>> &photos)
{
    // Text that lacks three parts, a null photo and an impossible day such as "00/05/2023" all
    // give an invalid date and count as undated.
    auto key = [](const std::shared_ptr<KvPhoto> &p) {
        const QStringList parts = p ? p->dateByExif.value_or(QString()).split(QLatin1Char('/')) : QStringList();
        if (parts.size() < 3)
            return QDate();
        return QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    };
    std::stable_sort(photos.begin(), photos.end(), [&](const auto &a, const auto &b) {
        const QDate da = key(a);
        const QDate db = key(b);
        // A dated photo goes before an undated one, and two undated ones compare as equal, so the
        // stable sort keeps their order. Real dates are compared because text would put
        // "01/02/2023" before "31/12/2022".
        if (!da.isValid() || !db.isValid())
            return da.isValid() && !db.isValid();
        return da < db;
    });
}

QCoro::Task<std::vector<std::shared_ptr<ModelItemPreOrder>>>
StaticClass::exportChildsOfParent(std::vector<std::shared_ptr<ModelItemPreOrder>> lines)
{
    std::vector<std::shared_ptr<ModelItemPreOrder>> out;
    for (const auto &line : lines) {
        if (!line)
            continue;
        auto kept = std::make_shared<KvPhotoList>();
        for (const KvPhotoPtr &photo : *line->kv_photos)
            if (photo && !photo->FullPath_ORIG.toLower().contains(QLatin1String(".wxml")))
                kept->push_back(photo);
        // The line object is shared with the caller, who sees the filtered list too; the previous
        // list object itself is not altered. kv_photos must not be null, as it is read unchecked
        // above.
        line->kv_photos = kept;
        out.push_back(line);
        // Goes one level deep and passes children on as they are, with their photos unfiltered.
        if (line->items_child_order)
            for (const auto &child : *line->items_child_order)
                out.push_back(child);
    }
    co_return out;
}

QCoro::Task<std::vector<std::shared_ptr<ModelItemPreOrder>>>
StaticClass::importChildsOfParent(std::vector<std::shared_ptr<ModelItemPreOrder>> lines)
{
    std::vector<std::shared_ptr<ModelItemPreOrder>> out;
    // A line without a parent's identifier is top-level; null lines are dropped, and order is
    // kept.
    for (const auto &line : lines)
        if (line && line->product.guidParentInPreOrder.isEmpty())
            out.push_back(line);
    co_return out;
}
