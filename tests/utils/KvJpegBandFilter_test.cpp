/*
 * Checks that filtering a JPEG in bands gives the same picture as filtering it whole, and that
 * sources bands cannot handle still come out right. The tests write synthetic images into a
 * temporary folder, ask whether each source is suitable, then run applyCustomFilterToFile by its
 * default route and, for comparison, with the whole-image route forced. Results are judged by
 * decoding the written files.
 */
#include "utils/KvJpegBandFilter.h"

#include "support/KvTestReset.h"
#include "utils/KvFilter.h"
#include "utils/KvIds.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <random>

namespace {

class KvJpegBandFilterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // The folder must be valid before its path is handed to the reset. TearDown resets again while
    // the folder still exists, because gtest destroys the fixture's members only afterwards.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kvResetForTests(dir.filePath("docs"));
    }
    void TearDown() override { kvResetForTests(); }

    // Gradients with grain, in a size no band or block divides.
    static QImage photo(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        std::mt19937 rng(9);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int grain = int(rng() % 31) - 15;
                // The grain lies between -15 and 15, and qRgb keeps only the low eight bits: at x
                // = 0 with a grain of -15, red would wrap to 241 without the clamp.
                img.setPixel(x, y,
                             qRgb(std::clamp(x * 255 / w + grain, 0, 255), std::clamp(y * 255 / h - grain, 0, 255),
                                  std::clamp((x + y) % 256 + grain, 0, 255)));
            }
        return img;
    }

    QString save(const QImage &img, const QString &name, int quality = 92)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, "JPEG", quality));
        return path;
    }

    // A copy of a JPEG with an EXIF block that carries `orientation`.
    QString withOrientation(const QString &path, quint16 orientation)
    {
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray jpeg = in.readAll();
        // "Exif\0\0", little-endian TIFF header, one IFD with one SHORT entry.
        QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
        // The TIFF data is little-endian, so the low byte goes first. A SHORT fills two bytes of
        // the four-byte value field and zeros fill the rest: orientation 6 becomes 06 00 00 00.
        exif.append(char(orientation & 0xFF)).append(char(orientation >> 8)).append(QByteArray(2, '\0'));
        exif.append(QByteArray(4, '\0')); // no next IFD
        // The segment length counts its own two bytes but not the marker: 24 + 4 + 4 bytes of EXIF
        // plus 2 make 34. Unlike the TIFF data, it is written high byte first.
        const int length = int(exif.size()) + 2;
        QByteArray segment("\xFF\xE1", 2);
        segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
        const QString out = path + QStringLiteral(".rotated.jpg");
        QFile f(out);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The new segment goes straight after the two-byte start marker. The file is closed when f
        // leaves scope, before the caller opens it.
        f.write(jpeg.left(2) + segment + jpeg.mid(2));
        return out;
    }

    QString folder() const { return dir.filePath("out"); }
};

TEST_F(KvJpegBandFilterTest, BandsGiveTheWholeImagePixels)
{
    QImage colour = photo(1001, 703);
    // A colour profile travels with the copy on both paths.
    colour.setColorSpace(QColorSpace::AdobeRgb);
    const QImage grey = photo(517, 333).convertToFormat(QImage::Format_Grayscale8);
    const QString sources[] = {save(colour, "colour.jpg"), save(grey, "grey.jpg", 75)};
    for (const QString &source : sources) {
        SCOPED_TRACE(source.toStdString());
        // Without this the default route might take the whole image too, and the comparison below
        // would prove nothing.
        ASSERT_TRUE(KvJpegBandFilter(source).suitable());
        for (const QString tag : {"sepia", "vivido", "NO"}) {
            SCOPED_TRACE(tag.toStdString());
            const KvFilter::Matrix m = KvFilter::toMatrix(KvFilter::GetFilterMatrix(tag));
            const auto bands = KvFilter::applyCustomFilterToFile(source, m, folder());
            const auto whole = KvFilter::applyCustomFilterToFile(source, m, folder(), KvFilter::FileRoute::WholeImage);
            ASSERT_TRUE(bands && whole);
            const QImage a(*bands);
            const QImage b(*whole);
            // Two null images compare equal, so two unreadable outputs would pass the comparison
            // without this check.
            ASSERT_FALSE(a.isNull());
            // Measured against the source, since two outputs cropped alike would still equal each
            // other.
            EXPECT_EQ(a.size(), QImage(source).size());
            EXPECT_TRUE(a == b);
            EXPECT_EQ(a.colorSpace(), b.colorSpace());
            // The digest taken on the way out is the file's.
            QFile f(*bands);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(KvIds::knownMd5(*bands), KvIds::md5Hex(f.readAll()));
        }
    }
}

TEST_F(KvJpegBandFilterTest, WhatBandsCannotDoGoesTheWholeImageWay)
{
    const QString plain = save(photo(64, 32), "wide.jpg");
    const QString turned = withOrientation(plain, 6);
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(qRgba(0, 0, 255, 128));
    const QString pngPath = dir.filePath("sticker.png");
    ASSERT_TRUE(png.save(pngPath, "PNG"));

    EXPECT_TRUE(KvJpegBandFilter(plain).suitable());
    EXPECT_FALSE(KvJpegBandFilter(turned).suitable());
    EXPECT_FALSE(KvJpegBandFilter(pngPath).suitable());
    EXPECT_FALSE(KvJpegBandFilter(dir.filePath("missing.jpg")).suitable());

    // The turned photo comes out upright, as before.
    const auto out =
        KvFilter::applyCustomFilterToFile(turned, KvFilter::toMatrix(KvFilter::GetFilterMatrix("sepia")), folder());
    ASSERT_TRUE(out.has_value());
    // QImageReader::size gives the stored dimensions without applying any orientation, so 32 by 64
    // shows that the 64 by 32 pixels themselves were turned.
    EXPECT_EQ(QImageReader(*out).size(), QSize(32, 64));

    // A JPEG cut short still filters (the decoder fills what is missing, on
    // either path) and a broken one is reported by the whole-image path.
    QFile full(plain);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    const QString cut = dir.filePath("cut.jpg");
    QFile c(cut);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(bytes.left(bytes.size() * 2 / 3));
    c.close();
    const KvFilter::Matrix m = KvFilter::toMatrix(KvFilter::GetFilterMatrix("lark"));
    const auto cutBands = KvFilter::applyCustomFilterToFile(cut, m, folder());
    const auto cutWhole = KvFilter::applyCustomFilterToFile(cut, m, folder(), KvFilter::FileRoute::WholeImage);
    ASSERT_TRUE(cutBands && cutWhole);
    EXPECT_TRUE(QImage(*cutBands) == QImage(*cutWhole));

    const QString broken = dir.filePath("broken.jpg");
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(bytes.left(200) + QByteArray(300, '\x07'));
    b.close();
    // Only agreement is asked for: both routes give a file or neither does.
    EXPECT_EQ(KvFilter::applyCustomFilterToFile(broken, m, folder()).has_value(),
              KvFilter::applyCustomFilterToFile(broken, m, folder(), KvFilter::FileRoute::WholeImage).has_value());
}

} // namespace
