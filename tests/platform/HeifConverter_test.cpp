#include "platform/HeifConverter.h"

#include "support/KvTestUtil.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

namespace {

// Writes a solid-colour HEIC of the given size; false when this libheif
// cannot encode HEVC.
bool writeHeic(const QString &path, int width, int height, QRgb colour)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return false;
    heif_image *image = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code != heif_error_Ok)
        return false;
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t *p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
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
        ok = heif_context_encode_image(ctx, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write_to_file(ctx, QFile::encodeName(path).constData()).code == heif_error_Ok;
        heif_encoder_release(encoder);
    }
    heif_context_free(ctx);
    heif_image_release(image);
    return ok;
}

} // namespace

TEST(HeifConverter, ConvertsHeicToJpegOffTheUiThread)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("photo.heic");
    if (!writeHeic(source, 96, 64, qRgb(200, 30, 40)))
        GTEST_SKIP() << "this libheif cannot encode HEVC";

    HeifConverter converter;
    const QString target = dir.filePath("photo.jpg");
    const auto result = runTask(converter.toJpeg(source, target, 90));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, target);

    QImage jpeg;
    ASSERT_TRUE(jpeg.load(target, "JPEG"));
    EXPECT_EQ(jpeg.size(), QSize(96, 64));
    const QColor centre = jpeg.pixelColor(48, 32);
    EXPECT_NEAR(centre.red(), 200, 12);
    EXPECT_NEAR(centre.green(), 30, 12);
    EXPECT_NEAR(centre.blue(), 40, 12);
}

TEST(HeifConverter, AFileThatIsNotHeicFailsAndLeavesTheTargetAlone)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("fake.heic");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an image at all");
    }
    const QString target = dir.filePath("out.jpg");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous");
    }
    HeifConverter converter;
    EXPECT_FALSE(runTask(converter.toJpeg(source, target, 90)).has_value());
    EXPECT_FALSE(runTask(converter.toJpeg(dir.filePath("missing.heic"), dir.filePath("none.jpg"), 90)).has_value());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "previous");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.jpg")));
}
