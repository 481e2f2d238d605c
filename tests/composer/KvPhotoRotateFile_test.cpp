/*
 * Turns photos through RotateFile and checks the files it writes to disk together with the record
 * that points to them. The fixture gives each test a fresh temporary project folder, and helpers
 * write real JPEG pairs into it, so sizes, formats and pixels are read back from the files
 * themselves. One test follows a single record through four turns; others try unusual names and
 * the direction of the turn. The last two check that a refused rotation leaves the folders as they
 * were. A call gives an optional that holds the new thumbnail path, or nothing on failure.
 */
#include "composer/models/KvPhoto.h"
#include "support/KvTestReset.h"
#include "support/KvTestUtil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A 40 x 20 photo whose top-left quarter is red and the rest blue, so the
// direction of a rotation shows in the pixels.
void writePhoto(const QString &path, int width = 40, int height = 20, const char *format = "jpg")
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill has to come before the red quarter is
    // painted.
    image.fill(Qt::blue);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    // The format is given by name, so a path ending in .png, or with no extension, still receives
    // JPEG data.
    ASSERT_TRUE(image.save(path, format, 95));
}

QSize sizeOf(const QString &path)
{
    // An unreadable file gives an invalid size, which matches none of the sizes the tests expect.
    return QImageReader(path).size();
}

QByteArray bytesOf(const QString &path)
{
    // A file that cannot be opened reads as empty, so a lost original would differ from the bytes
    // saved earlier.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    // The fixed name order lets a list taken before a call be compared directly with one taken
    // after it.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class RotateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvResetForTests();
        ASSERT_TRUE(tmp.isValid());
        // The project is a subfolder, so a test can put a sibling folder beside it and still stay
        // inside the temporary tree.
        project = tmp.filePath(QStringLiteral("2026121410305"));
        ASSERT_TRUE(QDir().mkpath(project));
    }

    // Writes both files first, then builds a record whose sizes match them: 40 x 20 for the photo
    // and 8 x 4 for the thumbnail.
    KvPhoto photoAt(const QString &name, const QString &thumbName)
    {
        writePhoto(project + QLatin1Char('/') + name);
        writePhoto(project + QLatin1Char('/') + thumbName, 8, 4);
        return KvPhoto(QStringLiteral("p1"), project + QLatin1Char('/') + name, 40, 20,
                       project + QLatin1Char('/') + thumbName, 8, 4);
    }

    QTemporaryDir tmp;
    QString project;
};

} // namespace

// Three turns add the tags 01 to 03; the fourth returns to the bare names and to the starting
// size.
TEST_F(RotateFileTest, FourRotationsCycleTheNamesAndSwapTheSizes)
{
    KvPhoto photo = photoAt(QStringLiteral("IMG_1234.jpg"), QStringLiteral("IMG_1234_TMB.jpg"));
    // The crop and its thumbnail path must be gone after the turns, while the remaining fields set
    // here must come through unchanged.
    photo.AreaCrop = KvAreaCrop(0.1, 0.1, 0.5, 0.5);
    photo.FullPathCrop_TMB = project + QStringLiteral("/IMG_1234_CROP.jpg");
    photo.photo_id = 77;
    photo.type_send = 41;
    photo.n_copy = 2;
    photo.brightness = 0.2;
    photo.filterModel = FilterModel{QStringLiteral("Seppia"), QStringLiteral("sepia"), std::nullopt};

    const char *expected[][2] = {
        {"IMG_1234_KVR01.jpg", "IMG_1234_TMB_KVR01.jpg"},
        {"IMG_1234_KVR02.jpg", "IMG_1234_TMB_KVR02.jpg"},
        {"IMG_1234_KVR03.jpg", "IMG_1234_TMB_KVR03.jpg"},
        {"IMG_1234.jpg", "IMG_1234_TMB.jpg"},
    };
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        const std::optional<QString> thumb = runTask(photo.RotateFile(project));
        ASSERT_TRUE(thumb);
        EXPECT_EQ(*thumb, project + QLatin1Char('/') + QString::fromLatin1(expected[turn][1]));
        EXPECT_EQ(photo.FullPath_ORIG, project + QLatin1Char('/') + QString::fromLatin1(expected[turn][0]));
        // The counter starts at 0, so this is true for the first and third rotations, where 40 x
        // 20 has become 20 x 40.
        const bool odd = turn % 2 == 0;
        EXPECT_EQ(photo.WidthPhoto_ORIG, odd ? 20 : 40);
        EXPECT_EQ(photo.HeightPhoto_ORIG, odd ? 40 : 20);
        EXPECT_EQ(photo.WidthPhoto_TMB, odd ? 4 : 8);
        EXPECT_EQ(sizeOf(photo.FullPath_ORIG), QSize(int(photo.WidthPhoto_ORIG), int(photo.HeightPhoto_ORIG)));
        EXPECT_EQ(sizeOf(*thumb), QSize(int(photo.WidthPhoto_TMB), int(photo.HeightPhoto_TMB)));
        EXPECT_EQ(QImageReader(photo.FullPath_ORIG).format(), "jpeg");
        // The caller fills the thumbnail path in again.
        EXPECT_TRUE(photo.FullPath_TMB.isEmpty());
        photo.FullPath_TMB = *thumb;
    }
    EXPECT_FALSE(photo.AreaCrop);
    // The field is an optional, so this asks for a present but empty string; an optional without a
    // value would not compare equal.
    EXPECT_EQ(photo.FullPathCrop_TMB, QString());
    EXPECT_EQ(photo.photo_id, 77);
    EXPECT_EQ(photo.type_send, 41);
    EXPECT_EQ(photo.n_copy, 2);
    EXPECT_EQ(photo.brightness, 0.2);
    EXPECT_TRUE(photo.filterModel);
    // Earlier rotations stay on disk.
    EXPECT_EQ(filesIn(project).size(), 8);
}

TEST_F(RotateFileTest, RotatesClockwise)
{
    KvPhoto photo = photoAt(QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_1_TMB.jpg"));
    ASSERT_TRUE(runTask(photo.RotateFile(project)));
    const QImage rotated(photo.FullPath_ORIG);
    // The red area of 20 x 10 becomes 10 wide and 20 high, at x 10 to 19 and y 0 to 19. A turn the
    // other way would put it at the bottom left, and pixel (15, 5) would be blue.
    ASSERT_EQ(rotated.size(), QSize(20, 40));
    // The red top-left quarter is now the top-right quarter.
    EXPECT_GT(qRed(rotated.pixel(15, 5)), 200);
    // JPEG is lossy, so the colours are checked against limits instead of exact values.
    EXPECT_LT(qRed(rotated.pixel(5, 5)), 60);
}

TEST_F(RotateFileTest, ShortAndUntaggedNames)
{
    // The xKVR02 row shows that the number is still read where the tag is not removed: 02 leads to
    // 03 and the old name stays whole in front. Its thumbnail takes the same number as the photo.
    const struct {
        const char *name;
        const char *thumb;
        const char *rotated;
        const char *rotatedThumb;
    } cases[] = {
        // Too short to carry a tag; the extension stays while the data is JPEG.
        {"a.png", "a_TMB.png", "a_KVR01.png", "a_TMB_KVR01.png"},
        // Tagged without the underscore: nothing is removed.
        {"xKVR02.jpg", "xKVR02_TMB.jpg", "xKVR02_KVR03.jpg", "xKVR02_TMB_KVR03.jpg"},
        {"no_extension", "no_extension_TMB", "no_extension_KVR01", "no_extension_TMB_KVR01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvPhoto photo = photoAt(QString::fromLatin1(c.name), QString::fromLatin1(c.thumb));
        const auto thumb = runTask(photo.RotateFile(project));
        ASSERT_TRUE(thumb);
        EXPECT_EQ(photo.FullPath_ORIG, project + QLatin1Char('/') + QString::fromLatin1(c.rotated));
        EXPECT_EQ(*thumb, project + QLatin1Char('/') + QString::fromLatin1(c.rotatedThumb));
        EXPECT_EQ(QImageReader(photo.FullPath_ORIG).format(), "jpeg");
    }
}

TEST_F(RotateFileTest, AFailingDecodeChangesNothingOnDisk)
{
    // The fourth rotation of this photo targets the untagged name, where an
    // earlier file still lies: it must survive a source that cannot be read.
    writePhoto(project + QStringLiteral("/IMG_9.jpg"));
    writePhoto(project + QStringLiteral("/IMG_9_TMB.jpg"), 8, 4);
    QFile broken(project + QStringLiteral("/IMG_9_KVR03.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is not a jpeg");
    // Closing flushes the text to disk, so the rotation meets the broken content and not an empty
    // file.
    broken.close();

    const QStringList before = filesIn(project);
    // The file list compares names alone, so the contents of the two files at risk are kept as
    // bytes too.
    const QByteArray original = bytesOf(project + QStringLiteral("/IMG_9.jpg"));
    const QByteArray originalThumb = bytesOf(project + QStringLiteral("/IMG_9_TMB.jpg"));

    KvPhoto photo(QStringLiteral("p9"), project + QStringLiteral("/IMG_9_KVR03.jpg"), 20, 40,
                  project + QStringLiteral("/IMG_9_TMB_KVR03.jpg"), 4, 8);
    photo.AreaCrop = KvAreaCrop(0, 0, 1, 1);
    // The crop set above is part of this snapshot, so a failed rotation that dropped it would
    // show.
    const Json recordBefore = photo.toJson();

    EXPECT_FALSE(runTask(photo.RotateFile(project)));
    EXPECT_EQ(filesIn(project), before);
    EXPECT_EQ(bytesOf(project + QStringLiteral("/IMG_9.jpg")), original);
    EXPECT_EQ(bytesOf(project + QStringLiteral("/IMG_9_TMB.jpg")), originalThumb);
    EXPECT_EQ(photo.toJson(), recordBefore);

    // A missing source fails the same way.
    photo.FullPath_ORIG = project + QStringLiteral("/missing.jpg");
    EXPECT_FALSE(runTask(photo.RotateFile(project)));
    EXPECT_EQ(filesIn(project), before);
}

TEST_F(RotateFileTest, TouchesNothingOutsideTheProjectFolder)
{
    const QString outside = tmp.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(outside));
    writePhoto(outside + QStringLiteral("/IMG_5.jpg"));
    KvPhoto photo(QStringLiteral("p5"), outside + QStringLiteral("/IMG_5.jpg"), 40, 20,
                  outside + QStringLiteral("/IMG_5_TMB.jpg"), 8, 4);
    EXPECT_FALSE(runTask(photo.RotateFile(project)));
    EXPECT_EQ(filesIn(outside), QStringList{QStringLiteral("IMG_5.jpg")});
    EXPECT_EQ(photo.FullPath_ORIG, outside + QStringLiteral("/IMG_5.jpg"));

    KvPhoto traversal = photo;
    // The text of this path starts with the project folder but resolves to the sibling, so
    // comparing prefixes without resolving ".." would accept it.
    traversal.FullPath_ORIG = project + QStringLiteral("/../elsewhere/IMG_5.jpg");
    EXPECT_FALSE(runTask(traversal.RotateFile(project)));
    EXPECT_EQ(filesIn(outside), QStringList{QStringLiteral("IMG_5.jpg")});
    // An empty folder must be refused as well, although an empty string is a prefix of any path.
    EXPECT_FALSE(runTask(photo.RotateFile(QString())));
}
