/*
 * Converts real files in a temporary directory and inspects what lands on disk. The converter's
 * task yields the target path on success and an empty optional on failure, and a failed conversion
 * must not touch a file already at the target.
 */
#include "platform/HeifConverter.h"

#include "support/KvImageFixtures.h"
#include "support/KvTestUtil.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvfixtures::writeHeic;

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
    // Both encodings may shift colours slightly, so each channel has a tolerance of 12: red passes
    // from 188 to 212.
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
        // The target gets content beforehand, so that a converter which truncates it before
        // decoding the source would be noticed.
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
