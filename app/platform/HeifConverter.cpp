#include "platform/HeifConverter.h"

#include "platform/KvImageThread.h"
#include "utils/KvFiles.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <libheif/heif.h>

#include <memory>

namespace {

struct ContextFree {
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image *i) const { heif_image_release(i); }
};

QString heifText(const heif_error &e)
{
    return QString::fromUtf8(e.message ? e.message : "unknown error");
}

} // namespace

QString HeifConverter::convert(const QString &source, const QString &target, int quality)
{
    std::unique_ptr<heif_context, ContextFree> ctx(heif_context_alloc());
    if (!ctx)
        return QStringLiteral("out of memory");
    heif_error err = heif_context_read_from_file(ctx.get(), QFile::encodeName(source).constData(), nullptr);
    if (err.code != heif_error_Ok)
        return heifText(err);

    heif_image_handle *rawHandle = nullptr;
    err = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    if (err.code != heif_error_Ok)
        return heifText(err);
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);

    // Same ceiling as every other decode of the application (set once at
    // start), so a tiny file cannot claim gigabytes.
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    const qint64 limitMb = QImageReader::allocationLimit();
    if (width <= 0 || height <= 0)
        return QStringLiteral("the image has no size");
    if (limitMb > 0 && width * height * 4 > limitMb * 1024 * 1024)
        return QStringLiteral("the image is too large (%1 x %2)").arg(width).arg(height);

    // Decoding applies the file's rotation and mirroring, so the JPEG comes
    // out the right way up.
    heif_image *rawImage = nullptr;
    err = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    if (err.code != heif_error_Ok)
        return heifText(err);
    std::unique_ptr<heif_image, ImageFree> image(rawImage);

    int stride = 0;
    const uint8_t *data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || w <= 0 || h <= 0)
        return QStringLiteral("the decoded image has no pixels");
    // A view on libheif's buffer; the writer reads it before the buffer goes.
    const QImage view(data, w, h, stride, QImage::Format_RGB888);

    QString error;
    QString writerError;
    const bool written = KvFiles::writeAtomic(
        target,
        [&](QIODevice &file) {
            QImageWriter writer(&file, "jpeg");
            writer.setQuality(qBound(0, quality, 100));
            if (writer.write(view))
                return true;
            writerError = writer.errorString();
            return false;
        },
        &error);
    if (written)
        return QString();
    return writerError.isEmpty() ? error : writerError;
}

QCoro::Task<std::optional<QString>> HeifConverter::toJpeg(QString source, QString target, int quality)
{
    // A decoded HEIC holds the picture more than once while it is converted:
    // one conversion at a time, on the photo intake's thread.
    const QString error =
        co_await QtConcurrent::run(KvImageThread::pool(), &HeifConverter::convert, source, target, quality);
    if (!error.isEmpty()) {
        qWarning().noquote() << "HEIC conversion of" << source << "failed:" << error;
        co_return std::nullopt;
    }
    co_return target;
}
