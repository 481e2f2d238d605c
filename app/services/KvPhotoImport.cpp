#include "services/KvPhotoImport.h"

#include "config/ConstantsKv.h"
#include "platform/KvImageThread.h"
#include "platform/KvPlatform.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"
#include "utils/StaticClass.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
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
#include <jerror.h>
#include <png.h>

namespace KvPhotoImport {

namespace {

constexpr int kReencodeQuality = 99;
constexpr int kTiffQuality = 100;
constexpr int kHeicQuality = 98;
constexpr int kThumbnailQuality = 95;
// PNG is lossless: Qt turns a "quality" into the inverse of zlib's level, so
// the JPEG qualities above would store a PNG uncompressed (a 0.8 MB picture
// of 16000 x 16000 became 769 MB). -1 keeps zlib's own default level.
constexpr int kPngQuality = -1;
constexpr int kPngLevel = 6;
constexpr qint64 kThumbnailLongSide = 1200;
// The longest name the import writes is the thumbnail's, and rotating the
// photo later adds "_KVR01" to it; all of it must fit one file name.
constexpr int kMaxNameBytes = 255;
constexpr int kRotationTagBytes = 6;

// How reading and re-encoding one picture ended.
enum class Outcome {
    Written,
    NotHandled, // not a picture this road takes: another decoder is tried
    Unreadable, // damaged, cut short, or its data cannot fill its size
    TooLarge, // beyond the decode limit
    WriteFailed,
};

// True when decoding a picture of this size would pass the allocation
// limit that every decoder of the application keeps to.
bool beyondDecodeLimit(qint64 width, qint64 height)
{
    const qint64 limitMb = QImageReader::allocationLimit();
    return limitMb > 0 && width * height * 4 > limitMb * 1024 * 1024;
}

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

// With `md5`, the file is encoded in memory first so that its digest is
// taken on the way to disk (the upload asks for it, and the file is never
// read again for it).
bool writeImage(const QImage &image, const QString &path, const char *format, int quality, QString *error,
                QString *md5 = nullptr)
{
    if (!md5) {
        QImageWriter writer(path, format);
        writer.setQuality(quality);
        if (writer.write(image))
            return true;
        if (error)
            *error = writer.errorString();
        QFile::remove(path);
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    if (!KvFiles::writeWhole(path, buffer.data(), error))
        return false;
    *md5 = KvIds::md5Hex(buffer.data());
    return true;
}

// A stdio stream that hashes every byte it passes to the file beneath, for
// the encoders that write through a FILE: the stored copy's digest is taken
// while it is written. Closing the stream closes the file.
class HashedOutput {
public:
    // Null when the file cannot be opened.
    static std::FILE *open(const QByteArray &path, HashedOutput *self)
    {
        self->m_file = std::fopen(path.constData(), "wb");
        if (!self->m_file)
            return nullptr;
        const cookie_io_functions_t functions{nullptr, &HashedOutput::write, nullptr, &HashedOutput::close};
        std::FILE *stream = fopencookie(self, "wb", functions);
        if (!stream) {
            std::fclose(self->m_file);
            self->m_file = nullptr;
        }
        return stream;
    }
    QString md5() const { return QString::fromLatin1(m_hash.result().toHex()); }

private:
    static ssize_t write(void *cookie, const char *data, size_t size)
    {
        auto *self = static_cast<HashedOutput *>(cookie);
        const size_t written = std::fwrite(data, 1, size, self->m_file);
        self->m_hash.addData(QByteArrayView(data, qsizetype(written)));
        return written == 0 && size > 0 ? -1 : ssize_t(written);
    }
    static int close(void *cookie)
    {
        auto *self = static_cast<HashedOutput *>(cookie);
        const int result = std::fclose(self->m_file);
        self->m_file = nullptr;
        return result;
    }

    std::FILE *m_file = nullptr;
    QCryptographicHash m_hash{QCryptographicHash::Md5};
};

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

// Data that ends before the picture does only makes libjpeg warn and fill
// the rest with grey: a photo cut short, or a header claiming a size its
// data cannot fill, would come out as a whole grey picture. Such a file is
// one that cannot be read, and the decode ends at once instead of after
// millions of grey lines. A short last row of blocks, which some cameras
// write, still passes.
void jpegWarning(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    ++info->err->num_warnings;
    const int code = info->err->msg_code;
    if (!info->is_decompressor || (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER))
        return;
    const auto decoder = reinterpret_cast<j_decompress_ptr>(info);
    if (decoder->progressive_mode || decoder->input_iMCU_row + 1 < decoder->total_iMCU_rows)
        std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1);
}

// Errors, and data that ends too early, jump back to the caller's setjmp;
// warnings are not printed.
jpeg_error_mgr *quietFailure(JpegFailure *failure)
{
    jpeg_std_error(&failure->manager);
    failure->manager.error_exit = jpegFailed;
    failure->manager.output_message = jpegQuiet;
    failure->manager.emit_message = jpegWarning;
    return &failure->manager;
}

bool startsWith(const QString &path, const QByteArray &magic)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(magic.size()) == magic;
}

bool startsLikeJpeg(const QString &path)
{
    return startsWith(path, QByteArray("\xFF\xD8\xFF", 3));
}

bool startsLikePng(const QString &path)
{
    return startsWith(path, QByteArray("\x89PNG\r\n\x1A\n", 8));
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
// its thumbnail, so that the thumbnail needs no decode of its own.
// NotHandled when the file is not such a JPEG; on any other outcome but
// Written, `target` is removed. Only C objects and storage made before the
// second setjmp live between setjmp and the decoder's jumps.
Outcome streamJpeg(const QString &source, const QString &target, int quality, QImage *reduced, QString *md5)
{
    const QByteArray in = QFile::encodeName(source);
    const QByteArray out = QFile::encodeName(target);
    std::FILE *input = std::fopen(in.constData(), "rb");
    if (!input)
        return Outcome::Unreadable;
    HashedOutput hashed;
    std::FILE *output = HashedOutput::open(out, &hashed);
    if (!output) {
        std::fclose(input);
        return Outcome::WriteFailed;
    }
    jpeg_decompress_struct decoder{};
    JpegFailure failure{};
    decoder.err = quietFailure(&failure);
    jpeg_create_decompress(&decoder);
    volatile Outcome outcome = Outcome::Unreadable;
    volatile bool started = false;
    if (setjmp(failure.jump) == 0) {
        jpeg_stdio_src(&decoder, input);
        jpeg_read_header(&decoder, TRUE);
        const bool grey = decoder.jpeg_color_space == JCS_GRAYSCALE;
        const bool colour = decoder.jpeg_color_space == JCS_YCbCr || decoder.jpeg_color_space == JCS_RGB;
        if (!grey && !colour) {
            outcome = Outcome::NotHandled;
        } else if (beyondDecodeLimit(decoder.image_width, decoder.image_height)) {
            outcome = Outcome::TooLarge;
        } else {
            decoder.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
            jpeg_start_decompress(&decoder);
            started = true;
        }
    }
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
        const bool written = encoded.get();
        outcome = !decoded ? Outcome::Unreadable : written ? Outcome::Written : Outcome::WriteFailed;
    }
    jpeg_destroy_decompress(&decoder);
    std::fclose(input);
    if (std::fclose(output) != 0 && outcome == Outcome::Written)
        outcome = Outcome::WriteFailed;
    if (outcome != Outcome::Written) {
        std::remove(out.constData());
        *reduced = QImage();
    } else {
        *md5 = hashed.md5();
    }
    return outcome;
}

// libpng reports errors by a jump back to the setjmp of the struct that
// failed; its messages are not printed.
[[noreturn]] void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp)
{ }

// Everything a streamed PNG holds between setjmp and libpng's jumps: plain
// C objects, released by the destructor whatever happened.
struct PngPipe {
    std::FILE *input = nullptr;
    std::FILE *output = nullptr;
    png_structp reader = nullptr;
    png_infop readInfo = nullptr;
    png_structp writer = nullptr;
    png_infop writeInfo = nullptr;

    ~PngPipe()
    {
        if (reader)
            png_destroy_read_struct(&reader, readInfo ? &readInfo : nullptr, nullptr);
        if (writer)
            png_destroy_write_struct(&writer, writeInfo ? &writeInfo : nullptr);
        if (input)
            std::fclose(input);
        if (output)
            std::fclose(output);
    }
};

// The colour management chunks go over to the copy; text, time and EXIF
// chunks do not.
void copyColourChunks(png_structp reader, png_infop readInfo, png_structp writer, png_infop writeInfo)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    int intent = 0;
    double gamma = 0;
    double wx = 0, wy = 0, rx = 0, ry = 0, gx = 0, gy = 0, bx = 0, by = 0;
    if (png_get_iCCP(reader, readInfo, &name, &compression, &profile, &length) == PNG_INFO_iCCP)
        png_set_iCCP(writer, writeInfo, name, compression, profile, length);
    else if (png_get_sRGB(reader, readInfo, &intent) == PNG_INFO_sRGB)
        png_set_sRGB(writer, writeInfo, intent);
    if (png_get_gAMA(reader, readInfo, &gamma) == PNG_INFO_gAMA)
        png_set_gAMA(writer, writeInfo, gamma);
    if (png_get_cHRM(reader, readInfo, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by) == PNG_INFO_cHRM)
        png_set_cHRM(writer, writeInfo, wx, wy, rx, ry, gx, gy, bx, by);
}

// What the row loop needs to know of a PNG once its header is read.
struct PngRows {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int channels = 0;
    size_t rowBytes = 0;
    unsigned factor = 1;
};

// Copies every row and averages them into `reduced`. Kept apart from the
// header read so that nothing this function computes is live across the
// header's setjmp: GCC cannot prove such locals untouched by a longjmp.
// Every C++ object lives before the setjmp that libpng may jump back to.
Outcome pipePngRows(PngPipe &pipe, const PngRows &rows, QImage *reduced)
{
    const int sampleBytes = rows.depth == 16 ? 2 : 1;
    const int channels = rows.channels;
    const unsigned factor = rows.factor;
    const int reducedWidth = int(rows.width / factor);
    const int reducedHeight = int(rows.height / factor);
    // Grey with alpha is averaged into RGBA: Qt has no grey-alpha format.
    const int reducedChannels = channels == 2 ? 4 : channels;
    *reduced = QImage(reducedWidth, reducedHeight,
                      channels == 1       ? QImage::Format_Grayscale8
                          : channels == 3 ? QImage::Format_RGB888
                                          : QImage::Format_RGBA8888);
    std::vector<quint32> sums(size_t(reducedWidth) * size_t(channels), 0);
    std::vector<png_byte> row(rows.rowBytes);
    const quint32 area = factor * factor;

    if (setjmp(png_jmpbuf(pipe.reader)))
        return Outcome::Unreadable;
    if (setjmp(png_jmpbuf(pipe.writer)))
        return Outcome::WriteFailed;
    png_init_io(pipe.writer, pipe.output);
    png_set_IHDR(pipe.writer, pipe.writeInfo, rows.width, rows.height, rows.depth, rows.colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(pipe.writer, kPngLevel);
    copyColourChunks(pipe.reader, pipe.readInfo, pipe.writer, pipe.writeInfo);
    png_write_info(pipe.writer, pipe.writeInfo);

    for (png_uint_32 y = 0; y < rows.height; ++y) {
        png_read_row(pipe.reader, row.data(), nullptr);
        png_write_row(pipe.writer, row.data());
        if (reduced->isNull() || int(y / factor) >= reducedHeight)
            continue;
        // The high byte of each sample is enough for a thumbnail.
        const png_byte *sample = row.data();
        quint32 *sum = sums.data();
        for (int x = 0; x < reducedWidth; ++x, sum += channels)
            for (unsigned d = 0; d < factor; ++d)
                for (int k = 0; k < channels; ++k, sample += sampleBytes)
                    sum[k] += *sample;
        if (y % factor != factor - 1)
            continue;
        uchar *line = reduced->scanLine(int(y / factor));
        for (int x = 0; x < reducedWidth; ++x) {
            const quint32 *pixel = sums.data() + size_t(x) * size_t(channels);
            uchar *to = line + size_t(x) * size_t(reducedChannels);
            if (channels == 2) {
                to[0] = to[1] = to[2] = uchar(pixel[0] / area);
                to[3] = uchar(pixel[1] / area);
            } else {
                for (int k = 0; k < channels; ++k)
                    to[k] = uchar(pixel[k] / area);
            }
        }
        std::fill(sums.begin(), sums.end(), 0);
    }
    png_write_end(pipe.writer, nullptr);
    // Every row is in: what follows the picture (a damaged text chunk, a
    // missing end chunk) does not make it unreadable.
    if (setjmp(png_jmpbuf(pipe.reader)) == 0)
        png_read_end(pipe.reader, nullptr);
    return Outcome::Written;
}

// The rows of a PNG from `pipe.input` to `pipe.output`; see streamPng.
Outcome pipePng(PngPipe &pipe, QImage *reduced)
{
    pipe.reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngQuiet);
    pipe.readInfo = pipe.reader ? png_create_info_struct(pipe.reader) : nullptr;
    pipe.writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngQuiet);
    pipe.writeInfo = pipe.writer ? png_create_info_struct(pipe.writer) : nullptr;
    if (!pipe.readInfo || !pipe.writeInfo)
        return Outcome::WriteFailed;
    PngRows rows;
    int interlace = 0;
    if (setjmp(png_jmpbuf(pipe.reader)))
        return Outcome::Unreadable;
    png_init_io(pipe.reader, pipe.input);
    png_read_info(pipe.reader, pipe.readInfo);
    png_get_IHDR(pipe.reader, pipe.readInfo, &rows.width, &rows.height, &rows.depth, &rows.colourType,
                 &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE)
        return Outcome::NotHandled;
    if (beyondDecodeLimit(rows.width, rows.height))
        return Outcome::TooLarge;
    png_set_expand(pipe.reader);
    png_read_update_info(pipe.reader, pipe.readInfo);
    rows.depth = png_get_bit_depth(pipe.reader, pipe.readInfo);
    rows.colourType = png_get_color_type(pipe.reader, pipe.readInfo);
    rows.channels = png_get_channels(pipe.reader, pipe.readInfo);
    rows.rowBytes = png_get_rowbytes(pipe.reader, pipe.readInfo);
    rows.factor = reductionFactor(rows.width, rows.height);
    return pipePngRows(pipe, rows, reduced);
}

// A PNG goes from decoder to encoder one row at a time, compressed again
// (never stored raw), so that even a picture of the size of the decode
// limit needs a few rows of memory and not the whole picture. On the way
// the rows are averaged into `reduced` as for a streamed JPEG. Palettes and
// small bit depths become 8-bit RGB or grey, 16 bits stay 16 bits; an
// interlaced PNG is NotHandled (its rows only exist once every pass is
// read). On any outcome but Written, `target` is removed.
Outcome streamPng(const QString &source, const QString &target, QImage *reduced, QString *md5)
{
    const QByteArray out = QFile::encodeName(target);
    Outcome outcome = Outcome::Unreadable;
    HashedOutput hashed;
    {
        PngPipe pipe;
        pipe.input = std::fopen(QFile::encodeName(source).constData(), "rb");
        pipe.output = pipe.input ? HashedOutput::open(out, &hashed) : nullptr;
        if (pipe.input && !pipe.output)
            return Outcome::WriteFailed;
        if (pipe.input)
            outcome = pipePng(pipe, reduced);
        if (outcome == Outcome::Written) {
            const bool closed = std::fclose(pipe.output) == 0;
            pipe.output = nullptr;
            if (!closed)
                outcome = Outcome::WriteFailed;
        }
    }
    if (outcome != Outcome::Written) {
        std::remove(out.constData());
        *reduced = QImage();
    } else {
        *md5 = hashed.md5();
    }
    return outcome;
}

// A JPEG decoded at the smallest of 1/1, 1/2, 1/4 and 1/8 of its size that
// still covers `target` (an empty target: its full size), as RGB or grey.
// Null when it cannot be read, with the reason in `outcome` when asked for.
// Only C objects and the image's pixels live between setjmp and the
// decoder's jumps.
QImage decodeJpeg(const QString &path, const QSize &target, Outcome *outcome = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    std::FILE *input = std::fopen(name.constData(), "rb");
    if (outcome)
        *outcome = Outcome::Unreadable;
    if (!input)
        return {};
    jpeg_decompress_struct decoder{};
    JpegFailure failure{};
    decoder.err = quietFailure(&failure);
    jpeg_create_decompress(&decoder);
    QImage image;
    volatile Outcome result = Outcome::Unreadable;
    if (setjmp(failure.jump) == 0) {
        jpeg_stdio_src(&decoder, input);
        jpeg_read_header(&decoder, TRUE);
        const bool grey = decoder.jpeg_color_space == JCS_GRAYSCALE;
        const bool colour = decoder.jpeg_color_space == JCS_YCbCr || decoder.jpeg_color_space == JCS_RGB;
        decoder.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        decoder.scale_num = 1;
        decoder.scale_denom = 1;
        for (unsigned denom : {8u, 4u, 2u}) {
            if (!target.isEmpty() && decoder.image_width / denom >= unsigned(target.width())
                && decoder.image_height / denom >= unsigned(target.height())) {
                decoder.scale_denom = denom;
                break;
            }
        }
        if (!grey && !colour) {
            result = Outcome::NotHandled;
        } else if (beyondDecodeLimit(decoder.image_width / decoder.scale_denom,
                                     decoder.image_height / decoder.scale_denom)) {
            result = Outcome::TooLarge;
        } else {
            jpeg_start_decompress(&decoder);
            image = QImage(int(decoder.output_width), int(decoder.output_height),
                           grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            if (!image.isNull()) {
                while (decoder.output_scanline < decoder.output_height) {
                    JSAMPROW row = image.scanLine(int(decoder.output_scanline));
                    jpeg_read_scanlines(&decoder, &row, 1);
                }
                jpeg_finish_decompress(&decoder);
                result = Outcome::Written;
            }
        }
    }
    jpeg_destroy_decompress(&decoder);
    std::fclose(input);
    if (outcome)
        *outcome = result;
    return result == Outcome::Written ? image : QImage();
}

struct Reencoded {
    Outcome outcome = Outcome::Unreadable;
    std::optional<QString> exifDate;
    QString error;
    // The picture made smaller on the way, for the thumbnail.
    QImage reduced;
    // The written copy's digest, taken as it was written.
    QString md5;
};

// One decode of the picked file, turned upright and written to `temp`
// without any metadata. Upright JPEGs and PNGs are streamed; the others are
// decoded whole, within the decode limit. Runs on a worker thread.
Reencoded reencode(const QString &picked, const QString &temp, bool png)
{
    Reencoded out;
    const ExifFacts exif = readExif(picked);
    out.exifDate = exif.dateTime;
    const bool jpeg = !png && startsLikeJpeg(picked);
    QImage image;
    if (jpeg && exif.orientation == 1)
        out.outcome = streamJpeg(picked, temp, kReencodeQuality, &out.reduced, &out.md5);
    else if (png && exif.orientation == 1 && startsLikePng(picked))
        out.outcome = streamPng(picked, temp, &out.reduced, &out.md5);
    else if (jpeg)
        image = decodeJpeg(picked, QSize(), &out.outcome);
    else
        out.outcome = Outcome::NotHandled;
    if (out.outcome == Outcome::WriteFailed)
        out.error = QStringLiteral("the copy cannot be written");
    if (out.outcome != Outcome::NotHandled && image.isNull())
        return out;

    if (image.isNull()) {
        QImageReader reader(picked);
        reader.setAutoTransform(false);
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (size.isValid() && beyondDecodeLimit(size.width(), size.height())) {
            out.outcome = Outcome::TooLarge;
            return out;
        }
        image = reader.read();
        if (image.isNull()) {
            out.outcome = Outcome::Unreadable;
            return out;
        }
    }
    if (exif.orientation != 1)
        image = upright(std::move(image), exif.orientation);
    // The thumbnail comes from this decode too.
    const auto [tw, th] = thumbnailSize(image.width(), image.height());
    out.reduced = image.scaled(int(qMax<qint64>(1, tw)), int(qMax<qint64>(1, th)), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    out.outcome =
        writeImage(image, temp, png ? "png" : "jpeg", png ? kPngQuality : kReencodeQuality, &out.error, &out.md5)
        ? Outcome::Written
        : Outcome::WriteFailed;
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
            writeImage(thumb, thumbPath, png ? "png" : "jpeg", png ? kPngQuality : kThumbnailQuality, &out.error);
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
        thumb = decodeJpeg(stored, target);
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
    writeImage(thumb, thumbPath, png ? "png" : "jpeg", png ? kPngQuality : kThumbnailQuality, &out.error);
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

FileResult leftOut(FileResult::Kind kind, const QString &storedName)
{
    FileResult result;
    result.kind = kind;
    result.storedName = storedName;
    return result;
}

// The files one import may write; on leaving, those not kept are removed.
class WrittenFiles {
public:
    // A path that is already taken was not written by this import.
    explicit WrittenFiles(const QStringList &paths)
    {
        for (const QString &path : paths)
            if (!QFileInfo::exists(path))
                m_paths << path;
    }
    WrittenFiles(const WrittenFiles &) = delete;
    WrittenFiles &operator=(const WrittenFiles &) = delete;
    ~WrittenFiles()
    {
        for (const QString &path : std::as_const(m_paths))
            if (!m_kept.contains(path) && QFileInfo(path).isFile())
                QFile::remove(path);
    }
    void keep(const QStringList &paths) { m_kept = paths; }

private:
    QStringList m_paths;
    QStringList m_kept;
};

// The base of the stored name cut, character by character, until the
// longest name the photo will have fits one file name: the thumbnail's
// (base, "_" and the number, the picked extension, "_TMB", the final
// extension) with room for the tag a rotation adds.
QString fittedBase(QString base, const QString &pickedExtension, const QString &finalExtension)
{
    const int fixed = int(QFile::encodeName(pickedExtension).size() + QFile::encodeName(finalExtension).size())
        + 5 /* "_" and the number */ + 4 /* "_TMB" */ + kRotationTagBytes;
    while (!base.isEmpty() && QFile::encodeName(base).size() + fixed > kMaxNameBytes) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base;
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
    const QString base = fittedBase(parts.base, extension, finalExtension);
    const QString storedName = uniqueStoredName(folder, base, finalExtension);
    const QString target = folder + storedName;
    // The thumbnail is named after the picked file's own extension, so a
    // converted "x._n.jpg" gets "x._n._TMB.jpg".
    const QString nameAsPicked = storedName.left(storedName.size() - finalExtension.size()) + extension;
    const QString thumbPath = folder + thumbnailName(nameAsPicked, finalExtension);
    const QString temp = co_await AppLocalStorage::getFullPathTemp();
    // Whatever does not end in a photo of the list leaves nothing behind:
    // no copy, thumbnail or temporary that no list names.
    WrittenFiles written(QStringList{temp, target, thumbPath});

    std::optional<QString> exifDate;
    QImage reduced;
    QString md5;
    if (heic) {
        const std::optional<QString> converted =
            co_await KvPlatform::heicConverter().toJpeg(pickedPath, temp, kHeicQuality);
        if (!converted || !QFileInfo::exists(temp))
            co_return leftOut(FileResult::Kind::NotConverted, storedName);
        moveInto(temp, target);
    } else if (tiff) {
        const std::optional<QString> converted =
            co_await QtConcurrent::run(KvImageThread::pool(), convertTifToJpg, pickedPath, temp);
        if (!converted)
            co_return leftOut(FileResult::Kind::NotConverted, storedName);
        moveInto(temp, target);
    } else {
        const bool png = extension == QStringLiteral(".png");
        const Reencoded encoded = co_await QtConcurrent::run(KvImageThread::pool(), reencode, pickedPath, temp, png);
        if (encoded.outcome == Outcome::TooLarge)
            co_return leftOut(FileResult::Kind::TooLarge, storedName);
        if (encoded.outcome != Outcome::Written && encoded.outcome != Outcome::WriteFailed)
            co_return leftOut(FileResult::Kind::Undecodable, storedName);
        if (encoded.outcome == Outcome::WriteFailed)
            throw KvException(QStringLiteral("cannot write ") + temp + QStringLiteral(": ") + encoded.error);
        exifDate = StaticClass::convertPhotoDateToDate(encoded.exifDate);
        reduced = encoded.reduced;
        md5 = encoded.md5;
        moveInto(temp, target);
    }
    extension = finalExtension;

    const Thumbnail thumb = co_await QtConcurrent::run(KvImageThread::pool(), makeThumbnail, target, thumbPath,
                                                       extension == QStringLiteral(".png"), reduced);
    if (!thumb.decoded)
        co_return leftOut(FileResult::Kind::Undecodable, storedName);
    if (!thumb.error.isEmpty())
        throw KvException(QStringLiteral("cannot write ") + thumbPath + QStringLiteral(": ") + thumb.error);
    // The upload sends the stored copy by its digest: known from its writing,
    // or (a converted HEIC or TIFF, written by the converter) from one read of
    // the copy now, while it is fresh, never again in a later run.
    if (md5.isEmpty()) {
        const auto hashCopy = [target] { return KvIds::md5OfFile(target).value_or(QString()); };
        QFuture<QString> hashing = QtConcurrent::run(KvImageThread::pool(), hashCopy);
        md5 = co_await hashing;
    }
    if (!md5.isEmpty())
        KvIds::rememberLastingMd5(target, md5);

    KvPhoto photo(KvIds::uuidV1(), target, thumb.width, thumb.height, thumbPath, thumb.thumbWidth, thumb.thumbHeight);
    photo.n_copy = 1;
    photo.dateByExif = exifDate.value_or(QString());
    photo.V_O_Q = orientationTag(thumb.width, thumb.height);
    photo.folderPhotoSource = sourceFolder;
    result.kind = FileResult::Kind::Imported;
    result.photo = std::move(photo);
    result.storedName = storedName;
    written.keep({target, thumbPath});
    co_return result;
}

QString undecodableMessage(const QString &failures)
{
    return QStringLiteral("Le seguenti foto non sono state caricate image=null: ") + failures;
}

} // namespace KvPhotoImport
