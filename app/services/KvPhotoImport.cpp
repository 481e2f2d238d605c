#include "services/KvPhotoImport.h"

#include "config/ConstantsKv.h"
#include "platform/KvPlatform.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

// exiv2 0.27 still hands out std::auto_ptr; only this file sees it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <mutex>

namespace KvPhotoImport {

namespace {

constexpr int kReencodeQuality = 99;
constexpr int kTiffQuality = 100;
constexpr int kHeicQuality = 98;
constexpr int kThumbnailQuality = 95;
constexpr qint64 kThumbnailLongSide = 1200;

struct ExifFacts {
    std::optional<QString> dateTime;
    int orientation = 1;
};

// DateTime (IFD0, tag 306) and the orientation of a picture; nothing when the
// file has none or exiv2 cannot read it.
ExifFacts readExif(const QString &path)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    ExifFacts facts;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return facts;
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        const auto date = exif.findKey(Exiv2::ExifKey("Exif.Image.DateTime"));
        if (date != exif.end())
            facts.dateTime = QString::fromStdString(date->toString()).trimmed();
        const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != exif.end() && orientation->count() > 0) {
            const long value = orientation->toLong();
            if (value >= 1 && value <= 8)
                facts.orientation = int(value);
        }
    } catch (const std::exception &) {
        // No readable metadata: no date, upright.
    }
#pragma GCC diagnostic pop
    return facts;
}

// Turns a decoded picture the way its EXIF orientation says it was taken.
QImage upright(QImage image, int orientation)
{
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

QImage decode(const QString &path, const QByteArray &format = {})
{
    QImageReader reader(path, format);
    reader.setAutoTransform(false);
    if (format.isEmpty())
        reader.setDecideFormatFromContent(true);
    return reader.read();
}

bool writeImage(const QImage &image, const QString &path, const char *format, int quality, QString *error)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (writer.write(image))
        return true;
    if (error)
        *error = writer.errorString();
    QFile::remove(path);
    return false;
}

struct Reencoded {
    bool decoded = false;
    std::optional<QString> exifDate;
    QString error;
};

// One decode of the picked file, turned upright and written to `temp`
// without any metadata. Runs on a worker thread.
Reencoded reencode(const QString &picked, const QString &temp, bool png)
{
    Reencoded out;
    const ExifFacts exif = readExif(picked);
    QImage image = decode(picked);
    if (image.isNull())
        return out;
    out.decoded = true;
    out.exifDate = exif.dateTime;
    if (exif.orientation != 1)
        image = upright(std::move(image), exif.orientation);
    writeImage(image, temp, png ? "png" : "jpeg", kReencodeQuality, &out.error);
    return out;
}

struct Thumbnail {
    bool decoded = false;
    qint64 width = 0;
    qint64 height = 0;
    qint64 thumbWidth = 0;
    qint64 thumbHeight = 0;
    QString error;
};

// The stored copy decoded once, at the thumbnail's size where the format can
// decode reduced (JPEG), and the thumbnail written beside it.
Thumbnail makeThumbnail(const QString &stored, const QString &thumbPath, bool png)
{
    Thumbnail out;
    QImageReader reader(stored);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    QImage full;
    if (!size.isValid() || size.isEmpty()) {
        // No size in the header: decode it all and scale from that.
        full = reader.read();
        if (full.isNull())
            return out;
        size = full.size();
    }
    out.width = size.width();
    out.height = size.height();
    const auto [tw, th] = thumbnailSize(out.width, out.height);
    out.thumbWidth = tw;
    out.thumbHeight = th;
    const QSize target(int(qMax<qint64>(1, tw)), int(qMax<qint64>(1, th)));
    QImage thumb;
    if (full.isNull()) {
        reader.setScaledSize(target);
        thumb = reader.read();
    } else {
        thumb = full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (thumb.isNull())
        return out;
    out.decoded = true;
    if (thumb.size() != target)
        thumb = thumb.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    writeImage(thumb, thumbPath, png ? "png" : "jpeg", kThumbnailQuality, &out.error);
    return out;
}

// The temporary file takes the target's place; a move when both lie on one
// file system, else a copy and a removal.
void moveInto(const QString &temp, const QString &target)
{
    if (QFile::rename(temp, target))
        return;
    if (!QFile::copy(temp, target))
        throw KvException(QStringLiteral("cannot copy ") + temp + QStringLiteral(" to ") + target);
    QFile::remove(temp);
}

FileResult undecodable(const QString &storedName)
{
    FileResult result;
    result.kind = FileResult::Kind::Undecodable;
    result.storedName = storedName;
    return result;
}

} // namespace

QString cleanName(const QString &fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\''), QLatin1Char(' '));
    name.replace(QLatin1Char('\\'), QLatin1Char(' '));
    name.replace(QLatin1Char('/'), QLatin1Char(' '));
    name.replace(QLatin1Char('$'), QLatin1Char('S'));
    name.replace(QLatin1Char('!'), QLatin1Char('|'));
    name.remove(QLatin1Char('%'));
    name.replace(QLatin1Char('&'), QLatin1Char('E'));
    name.remove(QLatin1Char('"'));
    return name;
}

NameParts splitName(const QString &cleanedName)
{
    if (cleanedName.size() < 4)
        throw KvException(QStringLiteral("file name too short: ") + cleanedName);
    NameParts parts;
    const int dot = cleanedName.lastIndexOf(QLatin1Char('.'));
    parts.extension = dot >= 0 ? cleanedName.mid(dot).toLower() : QString();
    const QString lower = cleanedName.toLower();
    parts.base = lower.left(lower.size() - 4);
    return parts;
}

QString uniqueStoredName(const QString &folder, const QString &base, const QString &extension)
{
    const QDir dir(folder);
    for (;;) {
        const int number = int(QRandomGenerator::global()->bounded(1000, 10000));
        const QString name = base + QLatin1Char('_') + QString::number(number) + extension;
        if (!dir.exists(name))
            return name;
    }
}

QString thumbnailName(const QString &storedName, const QString &extension)
{
    return storedName.left(storedName.size() - 4) + QStringLiteral("_TMB") + extension;
}

QString orientationTag(qint64 width, qint64 height)
{
    if (width > height)
        return QStringLiteral("O");
    if (height > width)
        return QStringLiteral("V");
    return QStringLiteral("Q");
}

std::pair<qint64, qint64> thumbnailSize(qint64 width, qint64 height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    const qint64 longSide =
        (width > kThumbnailLongSide || height > kThumbnailLongSide) ? kThumbnailLongSide : qMax(width, height);
    const auto [w, h] = StaticClass::getSizeTMB(width, height, double(longSide));
    return {qint64(w), qint64(h)};
}

QCoro::Task<QString> projectFolderFor(QString argument)
{
    QString folder;
    if (argument.isEmpty()) {
        folder = co_await AppLocalStorage::createFolderProject();
        if (folder.isEmpty())
            co_return folder;
    } else {
        if (ConstantsKv::PathDocumentsStorage.isEmpty())
            co_await AppLocalStorage::createFolderRoot();
        const QString root = ConstantsKv::PathDocumentsStorage;
        if (!argument.toLower().contains(root.toLower()))
            folder = root + argument + QLatin1Char('/');
        else
            folder = argument;
        // The argument comes from stored carts and projects: whatever it
        // says, nothing is written outside the documents root.
        if (root.isEmpty() || !KvFiles::isInside(root, folder))
            throw KvException(QStringLiteral("the folder lies outside the documents folder: ") + argument);
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw KvException(QStringLiteral("cannot create ") + folder);
    co_return folder;
}

std::optional<QString> convertTifToJpg(const QString &source, const QString &target)
{
    QImage image = decode(source, "tiff");
    if (image.isNull())
        return std::nullopt;
    const ExifFacts exif = readExif(source);
    if (exif.orientation != 1)
        image = upright(std::move(image), exif.orientation);
    if (!writeImage(image, target, "jpeg", kTiffQuality, nullptr))
        return std::nullopt;
    return target;
}

QCoro::Task<FileResult> importFile(QString pickedPath, QString folder)
{
    FileResult result;
    const QFileInfo picked(pickedPath);
    if (!picked.isFile())
        co_return result;

    const QString sourceFolder = picked.absoluteDir().dirName();
    const NameParts parts = splitName(cleanName(picked.fileName()));
    QString extension = parts.extension;
    const bool heic = extension == QStringLiteral(".heic");
    const bool tiff = extension == QStringLiteral(".tiff");
    // HEIC and TIFF arrive as JPEG: only the name's extension changes, and
    // the number is drawn against the name that will really be written.
    const QString finalExtension = (heic || tiff) ? QStringLiteral(".jpg") : extension;
    const QString storedName = uniqueStoredName(folder, parts.base, finalExtension);
    const QString target = folder + storedName;
    // The thumbnail is named after the picked file's own extension, so a
    // converted "x._n.jpg" gets "x._n._TMB.jpg".
    const QString nameAsPicked = storedName.left(storedName.size() - finalExtension.size()) + extension;
    const QString temp = co_await AppLocalStorage::getFullPathTemp();

    std::optional<QString> exifDate;
    if (heic) {
        const std::optional<QString> written = co_await KvPlatform::heicConverter().toJpeg(pickedPath, temp, kHeicQuality);
        if (!written || !QFileInfo::exists(temp))
            co_return result;
        moveInto(temp, target);
    } else if (tiff) {
        const std::optional<QString> written = co_await QtConcurrent::run(convertTifToJpg, pickedPath, temp);
        if (!written)
            co_return result;
        moveInto(temp, target);
    } else {
        const bool png = extension == QStringLiteral(".png");
        const Reencoded encoded = co_await QtConcurrent::run(reencode, pickedPath, temp, png);
        if (!encoded.decoded)
            co_return undecodable(storedName);
        if (!encoded.error.isEmpty())
            throw KvException(QStringLiteral("cannot write ") + temp + QStringLiteral(": ") + encoded.error);
        exifDate = StaticClass::convertPhotoDateToDate(encoded.exifDate);
        moveInto(temp, target);
    }
    extension = finalExtension;

    const QString thumbPath = folder + thumbnailName(nameAsPicked, extension);
    const Thumbnail thumb =
        co_await QtConcurrent::run(makeThumbnail, target, thumbPath, extension == QStringLiteral(".png"));
    if (!thumb.decoded)
        co_return undecodable(storedName);
    if (!thumb.error.isEmpty())
        throw KvException(QStringLiteral("cannot write ") + thumbPath + QStringLiteral(": ") + thumb.error);

    KvPhoto photo(KvIds::uuidV1(), target, thumb.width, thumb.height, thumbPath, thumb.thumbWidth, thumb.thumbHeight);
    photo.n_copy = 1;
    photo.dateByExif = exifDate.value_or(QString());
    photo.V_O_Q = orientationTag(thumb.width, thumb.height);
    photo.folderPhotoSource = sourceFolder;
    result.kind = FileResult::Kind::Imported;
    result.photo = std::move(photo);
    result.storedName = storedName;
    co_return result;
}

QString undecodableMessage(const QString &failures)
{
    return QStringLiteral("Le seguenti foto non sono state caricate image=null: ") + failures;
}

} // namespace KvPhotoImport
