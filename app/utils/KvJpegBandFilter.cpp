#include "utils/KvJpegBandFilter.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QtMath>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

// Rows per band: the tallest block a colour JPEG is coded in (16 rows with
// halved chroma), so every band is a whole number of blocks.
constexpr int kBandRows = 16;
constexpr size_t kOutputBufferSize = 64 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void kvJpegErrorExit(j_common_ptr info)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

extern "C" void kvJpegOutputMessage(j_common_ptr info)
{
    // Warnings about damaged data: the decoder goes on, as Qt's does, and
    // says so in the same way.
    char buffer[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, buffer);
    qWarning("%s", buffer);
}

struct Destination {
    jpeg_destination_mgr pub;
    QIODevice *device = nullptr;
    std::vector<JOCTET> buffer;
    bool failed = false;
    // The copy's digest, taken as its bytes go out: the upload needs it and
    // need not read the file again.
    QCryptographicHash *hash = nullptr;

    bool write(const JOCTET *data, qint64 size)
    {
        hash->addData(QByteArrayView(reinterpret_cast<const char *>(data), size));
        return device->write(reinterpret_cast<const char *>(data), size) == size;
    }
};

extern "C" void kvJpegInitDestination(j_compress_ptr info)
{
    auto *dest = reinterpret_cast<Destination *>(info->dest);
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
}

[[noreturn]] void failWrite(j_compress_ptr info, Destination *dest)
{
    dest->failed = true;
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    const QByteArray why = dest->device->errorString().toUtf8();
    std::snprintf(err->message, sizeof(err->message), "%s", why.constData());
    std::longjmp(err->jump, 1);
}

extern "C" boolean kvJpegEmptyOutputBuffer(j_compress_ptr info)
{
    auto *dest = reinterpret_cast<Destination *>(info->dest);
    const qint64 size = static_cast<qint64>(dest->buffer.size());
    if (!dest->write(dest->buffer.data(), size))
        failWrite(info, dest);
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
    return TRUE;
}

extern "C" void kvJpegTermDestination(j_compress_ptr info)
{
    auto *dest = reinterpret_cast<Destination *>(info->dest);
    const qint64 size = static_cast<qint64>(dest->buffer.size() - dest->pub.free_in_buffer);
    if (size > 0 && !dest->write(dest->buffer.data(), size))
        failWrite(info, dest);
}

// The JFIF density Qt's writer would give the decoded image: the source's
// own density when it has one in dots per inch or per centimetre, the
// default of a new image otherwise; then chosen in whichever unit rounds
// better, as Qt's writer does.
void setDensity(jpeg_compress_struct &out, const jpeg_decompress_struct &in)
{
    int dpmX = 0;
    int dpmY = 0;
    if (in.density_unit == 1) {
        dpmX = int(100. * in.X_density / 2.54);
        dpmY = int(100. * in.Y_density / 2.54);
    } else if (in.density_unit == 2) {
        dpmX = int(100. * in.X_density);
        dpmY = int(100. * in.Y_density);
    } else {
        const QImage fresh(1, 1, QImage::Format_RGB32);
        dpmX = fresh.dotsPerMeterX();
        dpmY = fresh.dotsPerMeterY();
    }
    const qreal diffInch =
        qAbs(dpmX * 2.54 / 100. - qRound(dpmX * 2.54 / 100.)) + qAbs(dpmY * 2.54 / 100. - qRound(dpmY * 2.54 / 100.));
    const qreal diffCm = (qAbs(dpmX / 100. - qRound(dpmX / 100.)) + qAbs(dpmY / 100. - qRound(dpmY / 100.))) * 2.54;
    if (diffInch < diffCm) {
        out.density_unit = 1;
        out.X_density = static_cast<UINT16>(qRound(dpmX * 2.54 / 100.));
        out.Y_density = static_cast<UINT16>(qRound(dpmY * 2.54 / 100.));
    } else {
        out.density_unit = 2;
        out.X_density = static_cast<UINT16>((dpmX + 50) / 100);
        out.Y_density = static_cast<UINT16>((dpmY + 50) / 100);
    }
}

} // namespace

struct KvJpegBandFilter::Impl {
    QString path;
    std::FILE *file = nullptr;
    ErrorManager err{};
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    bool inCreated = false;
    bool outCreated = false;
    bool suitable = false;
    bool ran = false;
    QByteArray icc;
    QString error;
    QCryptographicHash hash{QCryptographicHash::Md5};
    QString md5;

    ~Impl()
    {
        if (outCreated)
            jpeg_destroy_compress(&out);
        if (inCreated)
            jpeg_destroy_decompress(&in);
        if (file)
            std::fclose(file);
    }

    // The colour profile Qt would carry from the source to the copy: the
    // APP2 profile chunks in file order, kept when Qt can read them.
    void collectProfile()
    {
        QByteArray chunks;
        for (jpeg_saved_marker_ptr marker = in.marker_list; marker; marker = marker->next) {
            if (marker->marker == JPEG_APP0 + 2 && marker->data_length > 128 + 4 + 14
                && std::memcmp(marker->data, "ICC_PROFILE", 12) == 0)
                chunks.append(reinterpret_cast<const char *>(marker->data) + 14,
                              static_cast<qsizetype>(marker->data_length) - 14);
        }
        if (chunks.isEmpty())
            return;
        const QColorSpace space = QColorSpace::fromIccProfile(chunks);
        if (space.isValid())
            icc = space.iccProfile();
    }
};

KvJpegBandFilter::KvJpegBandFilter(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
    // What Qt would do with the file decides: a JPEG it would not turn, of a
    // size it would allocate.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "jpeg" || reader.transformation() != QImageIOHandler::TransformationNone)
        return;
    const QSize size = reader.size();
    const int limitMb = QImageReader::allocationLimit();
    if (!size.isValid() || (limitMb > 0 && qint64(size.width()) * size.height() * 4 > qint64(limitMb) << 20))
        return;

    d->file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!d->file)
        return;
    Impl &s = *d;
    s.in.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = kvJpegErrorExit;
    s.err.pub.output_message = kvJpegOutputMessage;
    if (setjmp(s.err.jump))
        return; // not suitable: the whole-image path reports what is wrong
    jpeg_create_decompress(&s.in);
    s.inCreated = true;
    jpeg_stdio_src(&s.in, s.file);
    jpeg_save_markers(&s.in, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&s.in, TRUE) != JPEG_HEADER_OK)
        return;
    const bool colour =
        s.in.num_components == 3 && (s.in.jpeg_color_space == JCS_YCbCr || s.in.jpeg_color_space == JCS_RGB);
    const bool grey = s.in.num_components == 1 && s.in.jpeg_color_space == JCS_GRAYSCALE;
    if (!colour && !grey)
        return;
    // Qt decodes with these (its defaults at the quality it reads with).
    s.in.dct_method = JDCT_ISLOW;
    s.in.do_fancy_upsampling = TRUE;
    // Pixels straight in QRgb order, alpha byte 0xFF.
    s.in.out_color_space = JCS_EXT_BGRA;
    s.collectProfile();
    s.suitable = true;
}

KvJpegBandFilter::~KvJpegBandFilter() = default;

bool KvJpegBandFilter::suitable() const
{
    return d->suitable;
}

QString KvJpegBandFilter::error() const
{
    return d->error;
}

QString KvJpegBandFilter::md5() const
{
    return d->md5;
}

bool KvJpegBandFilter::run(const KvColorKernel::Matrix &m, int quality, QIODevice &device)
{
    Impl &s = *d;
    if (!s.suitable || s.ran) {
        s.error = QStringLiteral("not a JPEG for band filtering: ") + s.path;
        return false;
    }
    s.ran = true;
    if (!KvColorKernel::usable(m)) {
        s.error = QStringLiteral("colour matrix not usable");
        return false;
    }
    // Everything with a destructor exists before the jump point and lives
    // past it; the jump only comes back here.
    const KvColorKernel kernel(m, false);
    Destination dest;
    dest.device = &device;
    dest.hash = &s.hash;
    dest.buffer.resize(kOutputBufferSize);
    dest.pub.init_destination = kvJpegInitDestination;
    dest.pub.empty_output_buffer = kvJpegEmptyOutputBuffer;
    dest.pub.term_destination = kvJpegTermDestination;
    // No scaling: the output size is the image size, known from the header.
    const int width = static_cast<int>(s.in.image_width);
    const int height = static_cast<int>(s.in.image_height);
    const qsizetype stride = qsizetype(width) * 4;
    std::vector<uchar> band(static_cast<size_t>(stride) * kBandRows);
    std::vector<JSAMPROW> rows(kBandRows);
    for (int i = 0; i < kBandRows; ++i)
        rows[static_cast<size_t>(i)] = band.data() + stride * i;

    if (setjmp(s.err.jump)) {
        s.error = QString::fromLocal8Bit(s.err.message);
        return false;
    }
    jpeg_start_decompress(&s.in);
    if (static_cast<int>(s.in.output_width) != width || static_cast<int>(s.in.output_height) != height) {
        s.error = QStringLiteral("unexpected output size");
        return false;
    }

    s.out.err = &s.err.pub;
    jpeg_create_compress(&s.out);
    s.outCreated = true;
    s.out.dest = &dest.pub;
    s.out.image_width = s.in.output_width;
    s.out.image_height = s.in.output_height;
    s.out.input_components = 4;
    s.out.in_color_space = JCS_EXT_BGRX;
    // The settings of Qt's JPEG writer: defaults, baseline quality tables.
    jpeg_set_defaults(&s.out);
    setDensity(s.out, s.in);
    jpeg_set_quality(&s.out, quality, TRUE);
    jpeg_start_compress(&s.out, TRUE);
    if (!s.icc.isEmpty())
        jpeg_write_icc_profile(&s.out, reinterpret_cast<const JOCTET *>(s.icc.constData()),
                               static_cast<unsigned>(s.icc.size()));

    while (static_cast<int>(s.in.output_scanline) < height) {
        int n = 0;
        while (n < kBandRows && static_cast<int>(s.in.output_scanline) < height) {
            const int got =
                static_cast<int>(jpeg_read_scanlines(&s.in, rows.data() + n, static_cast<JDIMENSION>(kBandRows - n)));
            if (got <= 0)
                break;
            n += got;
        }
        if (n == 0) {
            s.error = QStringLiteral("the decoder gave no rows");
            return false;
        }
        kernel.run(band.data(), stride, width, 0, n);
        jpeg_write_scanlines(&s.out, rows.data(), static_cast<JDIMENSION>(n));
    }
    jpeg_finish_compress(&s.out);
    jpeg_finish_decompress(&s.in);
    s.md5 = QString::fromLatin1(s.hash.result().toHex());
    return true;
}
