/*
 * Creates picture files for tests. JPEGs start as a two-colour image drawn in memory and saved
 * through Qt; EXIF tags are added in a second pass that reopens the saved file, so the file has to
 * exist first. HEIC files skip Qt's writers and go from a libheif pixel buffer through its
 * encoder. The writers report failure through their return value.
 */
#pragma once

// Pictures made at test time: JPEGs with EXIF date and orientation, HEIC
// through libheif's encoder, and plain Qt-written files.

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <libheif/heif.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <optional>

namespace kvfixtures {

// A picture whose left half is red and right half blue, so that a turn or a
// mirror shows in the pixels.
inline QImage twoTone(int width, int height, bool alpha = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels. Clearing to transparent also lets the half-opaque
    // red below keep its alpha instead of blending with leftovers.
    image.fill(alpha ? QColor(0, 0, 0, 0) : QColor(Qt::white));
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, alpha ? QColor(255, 0, 0, 128) : QColor(Qt::red));
    // The right half takes the odd column: a width of 5 gives 2 red and 3 blue.
    p.fillRect(width / 2, 0, width - width / 2, height, QColor(Qt::blue));
    return image;
}

inline bool writeImage(const QString &path, const QImage &image, const char *format, int quality = 90)
{
    return image.save(path, format, quality);
}

// Adds EXIF DateTime and Orientation to an existing JPEG or TIFF.
inline bool addExif(const QString &path, std::optional<QString> dateTime, std::optional<int> orientation)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // The existing metadata is loaded first, because the tags are added to a copy of it and
        // the whole set is then put back.
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        if (dateTime)
            exif["Exif.Image.DateTime"] = dateTime->toStdString();
        // The 16-bit type makes Exiv2 store an unsigned short, the type EXIF defines for this tag.
        if (orientation)
            exif["Exif.Image.Orientation"] = uint16_t(*orientation);
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const std::exception &) {
        return false;
    }
#pragma GCC diagnostic pop
}

inline bool writeJpeg(const QString &path, int width, int height, std::optional<QString> dateTime = std::nullopt,
                      std::optional<int> orientation = std::nullopt)
{
    if (!writeImage(path, twoTone(width, height), "jpeg"))
        return false;
    return (!dateTime && !orientation) || addExif(path, dateTime, orientation);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes a solid-colour HEIC of the given size; false when this libheif
// cannot encode HEVC.
inline bool writeHeic(const QString &path, int width, int height, QRgb colour)
{
    // Checked before anything is allocated, so this return has nothing to free.
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return false;
    heif_image *image = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
        != heif_error_Ok)
        return false;
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t *p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows may be padded, so the row step is the stride, not width * 3; pixel 2 of row 1
            // starts at byte stride + 6.
            uint8_t *px = p + y * stride + x * 3;
            px[0] = qRed(colour);
            px[1] = qGreen(colour);
            px[2] = qBlue(colour);
        }
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    bool ok = heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        // The file is written only once encoding has succeeded.
        ok = heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
        heif_encoder_release(encoder);
    }
    heif_context_free(ctx);
    heif_image_release(image);
    return ok;
}

} // namespace kvfixtures
