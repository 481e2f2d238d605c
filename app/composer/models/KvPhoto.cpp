/*
 * Stores photo records as JSON and rotates their files on disk. RotateFile works out the new
 * names, checks that the paths lie inside the project, hands decoding, encoding and writing to a
 * worker thread, and changes the record only once both new files are written. The worker reports
 * through an error text, where empty means success. Copies are made through the JSON form, so a
 * field that toJson leaves out is not copied.
 */
#include "composer/models/KvPhoto.h"

#include "composer/models/ComposerJson.h"
#include "utils/KvFiles.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

// Fields not listed here keep their in-class values; n_copy is therefore 0, whereas a record read
// without that key gets 1.
KvPhoto::KvPhoto(QString photoGuid, QString fullPathOrig, qint64 widthOrig, qint64 heightOrig, QString fullPathTmb,
                 qint64 widthTmb, qint64 heightTmb)
    : Photo_Guid(std::move(photoGuid)),
      FullPath_ORIG(std::move(fullPathOrig)),
      WidthPhoto_ORIG(widthOrig),
      HeightPhoto_ORIG(heightOrig),
      FullPath_TMB(std::move(fullPathTmb)),
      WidthPhoto_TMB(widthTmb),
      HeightPhoto_TMB(heightTmb)
{ }

KvPhoto KvPhoto::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

KvPhoto KvPhoto::fromJson(const JsonIn &in)
{
    in.requireObject();
    KvPhoto out;
    out.photo_id = in.integer("photo_id", 0);
    out.type_send = in.integer("type_send", 0);
    out.n_copy = in.integer("n_copy", 1);
    out.in_Error = in.integer("in_Error", 0);
    out.info_LastError = in.string("info_LastError");
    out.Photo_Guid = in.string("Photo_Guid");
    out.FullPath_ORIG = in.string("FullPath_ORIG");
    out.WidthPhoto_ORIG = in.integer("WidthPhoto_ORIG", 0);
    out.HeightPhoto_ORIG = in.integer("HeightPhoto_ORIG", 0);
    out.FullPath_TMB = in.string("FullPath_TMB");
    out.WidthPhoto_TMB = in.integer("WidthPhoto_TMB", 0);
    out.HeightPhoto_TMB = in.integer("HeightPhoto_TMB", 0);
    // Without a crop object AreaCrop stays unset, which differs from a crop whose four numbers are
    // zero.
    if (auto crop = in.optObject("AreaCrop"))
        out.AreaCrop = KvAreaCrop::fromJson(*crop);
    out.FullPathCrop_TMB = in.string("FullPathCrop_TMB");
    out.brightness = in.real("brightness", 0.0);
    out.contrast = in.real("contrast", 1.0);
    if (auto filter = in.optObject("filterModel"))
        out.filterModel = FilterModel::fromJson(*filter);
    out.guidInComposer = in.string("guidInComposer");
    out.dateByExif = in.string("dateByExif");
    out.V_O_Q = in.optString("V_O_Q");
    out.folderPhotoSource = in.optString("folderPhotoSource");
    out.tagSortOption_Date = in.optString("tagSortOption_Date");
    out.tagSortOption_VOQ = in.optString("tagSortOption_VOQ");
    out.tagSortOption_Folder = in.optString("tagSortOption_Folder");
    out.tagSortOption_Name = in.optString("tagSortOption_Name");
    return out;
}

Json KvPhoto::toJson() const
{
    using kvjson::optText;
    // Room for the 25 keys below. A new stored field needs a line both here and in fromJson, or
    // clone will drop it as well.
    Json out = kvjson::objectWithRoom(25);
    kvjson::put(out, "photo_id", photo_id);
    kvjson::put(out, "type_send", type_send);
    kvjson::put(out, "n_copy", n_copy);
    kvjson::put(out, "in_Error", in_Error);
    kvjson::put(out, "info_LastError", kvjson::text(info_LastError));
    kvjson::put(out, "Photo_Guid", kvjson::text(Photo_Guid));
    kvjson::put(out, "FullPath_ORIG", kvjson::text(FullPath_ORIG));
    kvjson::put(out, "WidthPhoto_ORIG", WidthPhoto_ORIG);
    kvjson::put(out, "HeightPhoto_ORIG", HeightPhoto_ORIG);
    kvjson::put(out, "FullPath_TMB", kvjson::text(FullPath_TMB));
    kvjson::put(out, "WidthPhoto_TMB", WidthPhoto_TMB);
    kvjson::put(out, "HeightPhoto_TMB", HeightPhoto_TMB);
    kvjson::put(out, "AreaCrop", AreaCrop ? AreaCrop->toJson() : Json(nullptr));
    kvjson::put(out, "FullPathCrop_TMB", optText(FullPathCrop_TMB));
    kvjson::put(out, "brightness", kvjson::real(brightness, "brightness"));
    kvjson::put(out, "contrast", kvjson::real(contrast, "contrast"));
    kvjson::put(out, "filterModel", filterModel ? filterModel->toJson() : Json(nullptr));
    kvjson::put(out, "guidInComposer", optText(guidInComposer));
    kvjson::put(out, "dateByExif", optText(dateByExif));
    kvjson::put(out, "V_O_Q", optText(V_O_Q));
    kvjson::put(out, "folderPhotoSource", optText(folderPhotoSource));
    kvjson::put(out, "tagSortOption_Date", optText(tagSortOption_Date));
    kvjson::put(out, "tagSortOption_VOQ", optText(tagSortOption_VOQ));
    kvjson::put(out, "tagSortOption_Folder", optText(tagSortOption_Folder));
    kvjson::put(out, "tagSortOption_Name", optText(tagSortOption_Name));
    return out;
}

KvPhoto KvPhoto::clone() const
{
    // The round trip normalises as well as copies: an unset FullPathCrop_TMB, guidInComposer or
    // dateByExif comes back set to the empty text. The server identifier and the error count are
    // kept.
    return fromJson(toJson());
}

namespace {

// Target paths of one rotation; both lie in the folder of the source photo.
struct RotationNames {
    QString fullPath;
    QString thumbPath;
};

// The names of the next rotation: the last five characters of the base name
// carry the rotation count as KVR01..KVR03; after KVR03 the tag goes away.
RotationNames nextRotationNames(const QString &fullPath)
{
    const QFileInfo info(fullPath);
    const QString folder = info.path();
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not start an extension, so a name such as ".jpg" is all base name.
    QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();

    QString tag = QStringLiteral("KVR01");
    // Six characters are the least that can hold a tag and its underscore; a file named just
    // "KVR01.jpg" counts as untagged and becomes "KVR01_KVR01.jpg".
    if (base.size() >= 6) {
        const QString candidate = base.right(5);
        if (candidate == QLatin1String("KVR01") || candidate == QLatin1String("KVR02")
            || candidate == QLatin1String("KVR03")) {
            base.remove(QLatin1Char('_') + candidate);
            if (candidate == QLatin1String("KVR01"))
                tag = QStringLiteral("KVR02");
            else if (candidate == QLatin1String("KVR02"))
                tag = QStringLiteral("KVR03");
            else
                tag.clear();
        }
    }
    // An empty tag means a full turn. From "a_KVR03.jpg" the names become "a.jpg" and "a_TMB.jpg",
    // so the fourth rotation replaces the untagged file.
    const QString suffix = tag.isEmpty() ? QString() : QLatin1Char('_') + tag;
    // The thumbnail marker goes before the rotation tag: "a_KVR01.jpg" leads to "a_KVR02.jpg" and
    // "a_TMB_KVR02.jpg".
    return {folder + QLatin1Char('/') + base + suffix + extension,
            folder + QLatin1Char('/') + base + QStringLiteral("_TMB") + suffix + extension};
}

// Encodes in memory so that a failure shows up before any file is touched. An empty result signals
// failure, and only then is the error text set.
QByteArray encodeJpeg(const QImage &image, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    // Each rotation decodes and encodes the previous JPEG again, so a high quality limits the loss
    // that adds up over several turns.
    writer.setQuality(95);
    if (!writer.write(image)) {
        *error = writer.errorString();
        return {};
    }
    return bytes;
}

// Runs off the UI thread: decode, rotate, encode both images, then write
// them. Nothing is written unless both encodings succeeded. Returns the
// error text, empty on success.
QString rotateFiles(const QString &source, const RotationNames &names, qint64 oldThumbWidth, qint64 oldThumbHeight)
{
    QImageReader reader(source);
    // Pixels as stored: the rotation is applied to them, and the new file
    // carries no orientation tag (Qt writes no EXIF data).
    reader.setAutoTransform(false);
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return QStringLiteral("cannot decode ") + source + QStringLiteral(": ") + reader.errorString();
    // With the y axis pointing down, a positive angle turns clockwise; a 4000 by 3000 image
    // becomes 3000 by 4000.
    const QImage rotated = decoded.transformed(QTransform().rotate(90));
    if (rotated.isNull())
        return QStringLiteral("cannot rotate ") + source;
    if (oldThumbWidth <= 0 || oldThumbHeight <= 0)
        return QStringLiteral("the thumbnail has no size");
    // Height is passed as the width because the image has been turned: an old thumbnail of 200 by
    // 150 gives one of 150 by 200. The aspect ratio is ignored to hit exactly that size, which
    // RotateFile then records by swapping its two numbers.
    const QImage thumb =
        rotated.scaled(int(oldThumbHeight), int(oldThumbWidth), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QString error;
    const QByteArray fullBytes = encodeJpeg(rotated, &error);
    if (fullBytes.isEmpty())
        return QStringLiteral("cannot encode the rotated photo: ") + error;
    const QByteArray thumbBytes = encodeJpeg(thumb, &error);
    if (thumbBytes.isEmpty())
        return QStringLiteral("cannot encode the thumbnail: ") + error;
    if (!KvFiles::writeAtomic(names.fullPath, fullBytes, &error))
        return QStringLiteral("cannot write ") + names.fullPath + QStringLiteral(": ") + error;
    if (!KvFiles::writeAtomic(names.thumbPath, thumbBytes, &error))
        return QStringLiteral("cannot write ") + names.thumbPath + QStringLiteral(": ") + error;
    return QString();
}

} // namespace

QCoro::Task<std::optional<QString>> KvPhoto::RotateFile(QString projectFolder)
{
    // Everything the worker needs is copied before the wait, so it never reads the record from
    // another thread.
    const QString source = FullPath_ORIG;
    const RotationNames names = nextRotationNames(source);
    const qint64 thumbWidth = WidthPhoto_TMB;
    const qint64 thumbHeight = HeightPhoto_TMB;

    QString error;
    // The source and both targets are checked before any work starts; an empty project folder is
    // refused outright.
    if (projectFolder.isEmpty() || !KvFiles::isInside(projectFolder, source)
        || !KvFiles::isInside(projectFolder, names.fullPath) || !KvFiles::isInside(projectFolder, names.thumbPath)) {
        error = QStringLiteral("the photo does not lie inside the project folder: ") + source;
    } else {
        // The coroutine suspends here while a pool thread runs; the code after it touches the
        // record's members again, so the record must still exist.
        error = co_await QtConcurrent::run(rotateFiles, source, names, thumbWidth, thumbHeight);
    }
    if (!error.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Errore RotateFile() ") + error + QStringLiteral(" - ");
        co_return std::nullopt;
    }

    // From here on both files exist. The record must switch as a whole, since the path, the sizes
    // and the crop all describe the same image.
    FullPath_ORIG = names.fullPath;
    // The crop fractions refer to the unrotated picture and would select another area of the new
    // one.
    AreaCrop.reset();
    // The thumbnail path stays empty until the caller stores the returned one.
    FullPath_TMB.clear();
    // Set to the empty text rather than unset, the same state the reader gives when the key is
    // absent.
    FullPathCrop_TMB = QString();
    std::swap(WidthPhoto_ORIG, HeightPhoto_ORIG);
    std::swap(WidthPhoto_TMB, HeightPhoto_TMB);
    co_return names.thumbPath;
}

namespace kvphoto {

KvPhotoList readList(const JsonIn &in, const char *key)
{
    return in.list<KvPhotoPtr>(key,
                               [](const JsonIn &item) { return std::make_shared<KvPhoto>(KvPhoto::fromJson(item)); });
}

Json writeList(const KvPhotoList &photos)
{
    Json out = Json::array();
    for (const auto &photo : photos) {
        // One null entry makes the whole list fail with an exception instead of leaving a gap in
        // the stored photos.
        if (!photo)
            throw KvJsonError(QStringLiteral("kvPhotoList"), QStringLiteral("an empty photo cannot be written"));
        out.push_back(photo->toJson());
    }
    return out;
}

} // namespace kvphoto
