#include "services/KvPhotoImport.h"

#include "config/ConstantsKv.h"
#include "platform/KvImageThread.h"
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

#include <array>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <future>
#include <mutex>
#include <vector>

#include <jpeglib.h>

namespace KvPhotoImport {

namespace {

constexpr int kReencodeQuality = 99;
constexpr int kTiffQuality = 100;
constexpr int kHeicQuality = 98;
constexpr int kThumbnailQuality = 95;
constexpr qint64 kThumbnailLongSide = 1200;

// Once a photo is done, what its pictures freed goes back to the system.
struct ReleaseFreedMemory {
    ReleaseFreedMemory() = default;
    ReleaseFreedMemory(const ReleaseFreedMemory &) = delete;
    ReleaseFreedMemory &operator=(const ReleaseFreedMemory &) = delete;
    ~ReleaseFreedMemory() { KvImageThread::releaseFreedMemory(); }
};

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
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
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

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr)
{ }

// Errors jump back to the caller's setjmp; warnings are not printed.
jpeg_error_mgr *quietFailure(JpegFailure *failure)
{
    jpeg_std_error(&failure->manager);
    failure->manager.error_exit = jpegFailed;
    failure->manager.output_message = jpegQuiet;
    return &failure->manager;
}

bool startsLikeJpeg(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(3) == QByteArray("\xFF\xD8\xFF", 3);
}

// Bands of decoded lines handed from the decoder to the encoder, which run
// on two threads as a pipe does. A few bands at most are in flight, so the
// picture is never held whole.
class BandQueue {
public:
    static constexpr int kBands = 6;
    static constexpr JDIMENSION kLines = 16;

    BandQueue(size_t stride) : m_stride(stride)
    {
        for (auto &band : m_bands)
            band.assign(stride * kLines, 0);
    }
    size_t stride() const { return m_stride; }
    JSAMPLE *band(int index) { return m_bands[size_t(index)].data(); }

    // The decoder's side: a free band to fill (-1 once the encoder gave up).
    int takeFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_aborted || m_used < kBands; });
        if (m_aborted)
            return -1;
        return (m_first + m_used) % kBands;
    }
    void push(JDIMENSION lines)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_lines[size_t((m_first + m_used) % kBands)] = lines;
            ++m_used;
        }
        m_changed.notify_all();
    }
    // The encoder's side: the next full band and its lines; -1 at the end.
    int takeFull(JDIMENSION *lines)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_aborted || m_finished || m_used > 0; });
        if (m_used == 0 || m_aborted)
            return -1;
        *lines = m_lines[size_t(m_first)];
        return m_first;
    }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_first = (m_first + 1) % kBands;
            --m_used;
        }
        m_changed.notify_all();
    }
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
    }
    void abort()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_aborted = true;
        }
        m_changed.notify_all();
    }

private:
    size_t m_stride;
    std::array<std::vector<JSAMPLE>, kBands> m_bands;
    std::array<JDIMENSION, kBands> m_lines{};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_first = 0;
    int m_used = 0;
    bool m_finished = false;
    bool m_aborted = false;
};

// The encoder's thread: writes every band the queue hands it. Only C
// objects live between setjmp and the encoder's jumps.
bool encodeBands(BandQueue *queue, std::FILE *output, JDIMENSION width, JDIMENSION height, int components,
                 J_COLOR_SPACE space, int quality)
{
    jpeg_compress_struct encoder{};
    JpegFailure failure{};
    encoder.err = quietFailure(&failure);
    jpeg_create_compress(&encoder);
    volatile bool ok = false;
    if (setjmp(failure.jump) == 0) {
        jpeg_stdio_dest(&encoder, output);
        encoder.image_width = width;
        encoder.image_height = height;
        encoder.input_components = components;
        encoder.in_color_space = space;
        jpeg_set_defaults(&encoder);
        jpeg_set_quality(&encoder, quality, TRUE);
        jpeg_start_compress(&encoder, TRUE);
        JSAMPROW rows[BandQueue::kLines];
        JDIMENSION lines = 0;
        for (int band = queue->takeFull(&lines); band >= 0; band = queue->takeFull(&lines)) {
            for (JDIMENSION i = 0; i < lines; ++i)
                rows[i] = queue->band(band) + i * queue->stride();
            jpeg_write_scanlines(&encoder, rows, lines);
            queue->release();
        }
        if (encoder.next_scanline == height) {
            jpeg_finish_compress(&encoder);
            ok = true;
        }
    }
    jpeg_destroy_compress(&encoder);
    if (!ok)
        queue->abort();
    return ok;
}

// The largest of 8, 4 and 2 by which a picture can shrink and still cover
// its thumbnail; 1 when none can.
unsigned reductionFactor(JDIMENSION width, JDIMENSION height)
{
    const auto [tw, th] = thumbnailSize(width, height);
    for (unsigned f : {8u, 4u, 2u})
        if (width / f >= tw && height / f >= th)
            return f;
    return 1;
}

// An upright RGB or grey JPEG goes from decoder to encoder a few lines at a
// time, on two threads: nothing is converted on the way and the picture is
// never held whole. On the way the decoded lines are also averaged into
// `reduced`, the picture at 1/2, 1/4 or 1/8 of its size but no smaller than
// its thumbnail, so that the thumbnail needs no decode of its own. False
// when the file is not such a JPEG or cannot be read or written; `target` is
// then removed. Only C objects and storage made before the second setjmp
// live between setjmp and the decoder's jumps.
bool streamJpeg(const QString &source, const QString &target, int quality, QImage *reduced)
{
    const QByteArray in = QFile::encodeName(source);
    const QByteArray out = QFile::encodeName(target);
    const qint64 limitMb = QImageReader::allocationLimit();
    std::FILE *input = std::fopen(in.constData(), "rb");
    if (!input)
        return false;
    std::FILE *output = std::fopen(out.constData(), "wb");
    if (!output) {
        std::fclose(input);
        return false;
    }
    jpeg_decompress_struct decoder{};
    JpegFailure failure{};
    decoder.err = quietFailure(&failure);
    jpeg_create_decompress(&decoder);
    volatile bool started = false;
    if (setjmp(failure.jump) == 0) {
        jpeg_stdio_src(&decoder, input);
        jpeg_read_header(&decoder, TRUE);
        const bool grey = decoder.jpeg_color_space == JCS_GRAYSCALE;
        const bool colour = decoder.jpeg_color_space == JCS_YCbCr || decoder.jpeg_color_space == JCS_RGB;
        const qint64 bytes = qint64(decoder.image_width) * qint64(decoder.image_height) * 4;
        if ((grey || colour) && (limitMb <= 0 || bytes <= limitMb * 1024 * 1024)) {
            decoder.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_start_decompress(&decoder);
            started = true;
        }
    }
    bool ok = false;
    if (started) {
        const int components = decoder.output_components;
        const unsigned reduceBy = reductionFactor(decoder.output_width, decoder.output_height);
        const int reducedWidth = int(decoder.output_width / reduceBy);
        const int reducedHeight = int(decoder.output_height / reduceBy);
        *reduced =
            QImage(reducedWidth, reducedHeight, components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        std::vector<quint32> sums(size_t(reducedWidth) * size_t(components), 0);
        BandQueue queue(size_t(decoder.output_width) * size_t(components));
        std::future<bool> encoded =
            std::async(std::launch::async, encodeBands, &queue, output, decoder.output_width, decoder.output_height,
                       decoder.output_components, decoder.out_color_space, quality);
        volatile bool decoded = false;
        if (setjmp(failure.jump) == 0) {
            const unsigned factor = reductionFactor(decoder.output_width, decoder.output_height);
            const quint32 area = factor * factor;
            JSAMPROW rows[BandQueue::kLines];
            while (decoder.output_scanline < decoder.output_height) {
                const int band = queue.takeFree();
                if (band < 0)
                    break;
                for (JDIMENSION i = 0; i < BandQueue::kLines; ++i)
                    rows[i] = queue.band(band) + i * queue.stride();
                const JDIMENSION first = decoder.output_scanline;
                const JDIMENSION read = jpeg_read_scanlines(&decoder, rows, BandQueue::kLines);
                for (JDIMENSION i = 0; i < read && !reduced->isNull(); ++i) {
                    const int y = int((first + i) / factor);
                    if (y >= reducedHeight)
                        break;
                    const JSAMPLE *pixel = rows[i];
                    quint32 *sum = sums.data();
                    for (int x = 0; x < reducedWidth; ++x, sum += components)
                        for (unsigned d = 0; d < factor; ++d, pixel += components)
                            for (int k = 0; k < components; ++k)
                                sum[k] += pixel[k];
                    if ((first + i) % factor == factor - 1) {
                        uchar *line = reduced->scanLine(y);
                        for (size_t k = 0; k < sums.size(); ++k)
                            line[k] = uchar(sums[k] / area);
                        std::fill(sums.begin(), sums.end(), 0);
                    }
                }
                queue.push(read);
            }
            if (decoder.output_scanline == decoder.output_height) {
                jpeg_finish_decompress(&decoder);
                decoded = true;
            }
        }
        if (decoded)
            queue.finish();
        else
            queue.abort();
        ok = encoded.get() && decoded;
    }
    jpeg_destroy_decompress(&decoder);
    std::fclose(input);
    const bool written = std::fclose(output) == 0 && ok;
    if (!written) {
        std::remove(out.constData());
        *reduced = QImage();
    }
    return written;
}

struct Reencoded {
    bool decoded = false;
    std::optional<QString> exifDate;
    QString error;
    // Set when the lines were streamed: the picture made smaller on the way.
    QImage reduced;
};

// One decode of the picked file, turned upright and written to `temp`
// without any metadata. Runs on a worker thread.
Reencoded reencode(const QString &picked, const QString &temp, bool png)
{
    Reencoded out;
    const ExifFacts exif = readExif(picked);
    if (!png && exif.orientation == 1 && startsLikeJpeg(picked)
        && streamJpeg(picked, temp, kReencodeQuality, &out.reduced)) {
        out.decoded = true;
        out.exifDate = exif.dateTime;
        return out;
    }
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

// A JPEG decoded at the smallest of 1/1, 1/2, 1/4 and 1/8 of its size that
// still covers `target` (the decoder skips the rest of the work), as RGB or
// grey. Null when it cannot be read. Only C objects and the image's pixels
// live between setjmp and the decoder's jumps.
QImage decodeJpegReduced(const QString &path, const QSize &target)
{
    const QByteArray name = QFile::encodeName(path);
    std::FILE *input = std::fopen(name.constData(), "rb");
    if (!input)
        return {};
    jpeg_decompress_struct decoder{};
    JpegFailure failure{};
    decoder.err = quietFailure(&failure);
    jpeg_create_decompress(&decoder);
    QImage image;
    volatile bool ok = false;
    if (setjmp(failure.jump) == 0) {
        jpeg_stdio_src(&decoder, input);
        jpeg_read_header(&decoder, TRUE);
        const bool grey = decoder.jpeg_color_space == JCS_GRAYSCALE;
        const bool colour = decoder.jpeg_color_space == JCS_YCbCr || decoder.jpeg_color_space == JCS_RGB;
        if (grey || colour) {
            decoder.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
            decoder.scale_num = 1;
            decoder.scale_denom = 1;
            for (unsigned denom : {8u, 4u, 2u}) {
                if (decoder.image_width / denom >= unsigned(target.width())
                    && decoder.image_height / denom >= unsigned(target.height())) {
                    decoder.scale_denom = denom;
                    break;
                }
            }
            jpeg_start_decompress(&decoder);
            image = QImage(int(decoder.output_width), int(decoder.output_height),
                           grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            if (!image.isNull()) {
                while (decoder.output_scanline < decoder.output_height) {
                    JSAMPROW row = image.scanLine(int(decoder.output_scanline));
                    jpeg_read_scanlines(&decoder, &row, 1);
                }
                jpeg_finish_decompress(&decoder);
                ok = true;
            }
        }
    }
    jpeg_destroy_decompress(&decoder);
    std::fclose(input);
    return ok ? image : QImage();
}

struct Thumbnail {
    bool decoded = false;
    qint64 width = 0;
    qint64 height = 0;
    qint64 thumbWidth = 0;
    qint64 thumbHeight = 0;
    QString error;
};

// The thumbnail written beside the stored copy: from the picture made
// smaller while it was streamed, else from one decode of the stored copy, at
// the thumbnail's size where the format can decode reduced (JPEG).
Thumbnail makeThumbnail(const QString &stored, const QString &thumbPath, bool png, const QImage &reduced)
{
    Thumbnail out;
    QImageReader reader(stored);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    QImage full;
    if (!reduced.isNull() && size.isValid() && !size.isEmpty()) {
        out.width = size.width();
        out.height = size.height();
        const auto [tw, th] = thumbnailSize(out.width, out.height);
        out.thumbWidth = tw;
        out.thumbHeight = th;
        const QImage thumb = reduced.scaled(QSize(int(qMax<qint64>(1, tw)), int(qMax<qint64>(1, th))),
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        out.decoded = !thumb.isNull();
        if (out.decoded)
            writeImage(thumb, thumbPath, png ? "png" : "jpeg", kThumbnailQuality, &out.error);
        return out;
    }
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
    if (full.isNull() && startsLikeJpeg(stored))
        thumb = decodeJpegReduced(stored, target);
    if (!thumb.isNull()) {
        // Reduced by the decoder; the last step to the exact size below.
    } else if (full.isNull()) {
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
    const ReleaseFreedMemory release;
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
    QImage reduced;
    if (heic) {
        const std::optional<QString> written =
            co_await KvPlatform::heicConverter().toJpeg(pickedPath, temp, kHeicQuality);
        if (!written || !QFileInfo::exists(temp))
            co_return result;
        moveInto(temp, target);
    } else if (tiff) {
        const std::optional<QString> written =
            co_await QtConcurrent::run(KvImageThread::pool(), convertTifToJpg, pickedPath, temp);
        if (!written)
            co_return result;
        moveInto(temp, target);
    } else {
        const bool png = extension == QStringLiteral(".png");
        const Reencoded encoded = co_await QtConcurrent::run(KvImageThread::pool(), reencode, pickedPath, temp, png);
        if (!encoded.decoded)
            co_return undecodable(storedName);
        if (!encoded.error.isEmpty())
            throw KvException(QStringLiteral("cannot write ") + temp + QStringLiteral(": ") + encoded.error);
        exifDate = StaticClass::convertPhotoDateToDate(encoded.exifDate);
        reduced = encoded.reduced;
        moveInto(temp, target);
    }
    extension = finalExtension;

    const QString thumbPath = folder + thumbnailName(nameAsPicked, extension);
    const Thumbnail thumb = co_await QtConcurrent::run(KvImageThread::pool(), makeThumbnail, target, thumbPath,
                                                       extension == QStringLiteral(".png"), reduced);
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
