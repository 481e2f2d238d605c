/*
 * Checks the date, size and file helpers of StaticClass, with fixed inputs for the conversions and
 * real files for the moves and copies. The file helpers are asynchronous, so each call goes
 * through runTask, which hands back the result or lets the exception through to the test. Both
 * file tests work in a QTemporaryDir of their own, which is removed with its contents when the
 * test ends.
 */
#include "utils/StaticClass.h"

#include "services/models/ProductVariationsModel.h"
#include "support/KvTestFiles.h"
#include "support/KvTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(StaticClassDatesTest, Conversions)
{
    EXPECT_EQ(StaticClass::convertPhotoDateToDate(QStringLiteral("2023:05:07 10:11:12")), "07/05/2023");
    EXPECT_EQ(StaticClass::convertPhotoDateToDate(QStringLiteral("2023:05")), "");
    EXPECT_EQ(StaticClass::convertPhotoDateToDate(QString()), "");
    EXPECT_EQ(StaticClass::convertPhotoDateToDate(std::nullopt), "");

    EXPECT_EQ(StaticClass::convert_DateIT_to_DateEN("7/5/2023"), "2023-05-07");
    EXPECT_EQ(StaticClass::convert_DateIT_to_DateEN("17/12/2023"), "2023-12-17");
    // Two parts instead of three throw here, while convertPhotoDateToDate answers an incomplete
    // date with an empty string.
    EXPECT_ANY_THROW(StaticClass::convert_DateIT_to_DateEN("17/12"));

    EXPECT_EQ(StaticClass::monthTag(5, 2023), "Maggio 2023");
    EXPECT_EQ(StaticClass::monthTag(13, 2023), "");
    EXPECT_EQ(StaticClass::monthTag(0, 2023), "");
}

TEST(StaticClassSizesTest, ThumbnailSize)
{
    // The longer side becomes 300 and the other keeps the ratio: 3000 * 300 / 4000 = 225.
    EXPECT_EQ(StaticClass::getSizeTMB(4000, 3000, 300), std::make_pair(300.0, 225.0));
    EXPECT_EQ(StaticClass::getSizeTMB(3000, 4000, 300), std::make_pair(225.0, 300.0));
    EXPECT_EQ(StaticClass::getSizeTMB(500, 500, 300), std::make_pair(300.0, 300.0));
}

TEST(StaticClassSizesTest, PrintSizeFromMillimetres)
{
    struct Case {
        std::optional<qint64> w, h, budget;
        double outW, outH;
    };
    // Millimetres become pixels as side * resolution / 25.4. Budget 1 ends at resolution 254, so
    // 100 mm gives 100 * 254 / 25.4 = 1000. Without a height the width comes back unconverted and
    // the height is 0.
    const Case cases[] = {
        {200, 300, std::nullopt, 200 * 179 / 25.4, 300 * 179 / 25.4},
        {100, 150, std::nullopt, 100 * 359 / 25.4, 150 * 359 / 25.4},
        {100, 100, 1, 1000, 1000}, // resolution truncates to 0, then 254
        {200, std::nullopt, std::nullopt, 200, 0},
    };
    for (const Case &c : cases) {
        ProductVariationsModel v;
        v.pageWidth = c.w;
        v.pageHeight = c.h;
        v.pixResize = c.budget;
        const auto [w, h] = StaticClass::KvGetSizePhotoFromMM(v);
        EXPECT_NEAR(w, c.outW, 1e-9);
        EXPECT_NEAR(h, c.outH, 1e-9);
    }
    ProductVariationsModel v;
    v.pageWidth = 200;
    v.pageHeight = 300;
    EXPECT_NEAR(StaticClass::KvGetSizePhotoFromMM(v).first, 1409.448, 1e-3);
}

TEST(StaticClassFilesTest, MoveFile)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath("a/IMG_1.jpg");
    writeFile(src, "photo");
    writeFile(tmp.filePath("b/IMG_1.jpg"), "older");

    // An empty source or target is answered with an empty path and leaves the source where it is;
    // a named source that is missing throws, as checked at the end.
    EXPECT_EQ(runTask(StaticClass::kvMoveFile(QString(), tmp.filePath("b/"))), "");
    EXPECT_EQ(runTask(StaticClass::kvMoveFile(src, QString())), "");
    EXPECT_TRUE(QFileInfo::exists(src));

    const QString moved = runTask(StaticClass::kvMoveFile(src, tmp.filePath("b/")));
    EXPECT_EQ(moved, tmp.filePath("b/IMG_1.jpg"));
    EXPECT_EQ(readFile(moved), "photo");
    EXPECT_FALSE(QFileInfo::exists(src));

    // Onto its own folder: the file must survive.
    EXPECT_EQ(runTask(StaticClass::kvMoveFile(moved, tmp.filePath("b/"))), moved);
    EXPECT_EQ(readFile(moved), "photo");

    EXPECT_ANY_THROW(runTask(StaticClass::kvMoveFile(tmp.filePath("missing.jpg"), tmp.filePath("b/"))));
}

TEST(StaticClassFilesTest, CopyDirectoryRecursesReplacesAndSkipsLinks)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("src/x.jpg"), "x");
    writeFile(tmp.filePath("src/preview/p.png"), "p");
    QFile::link(tmp.filePath("src/x.jpg"), tmp.filePath("src/link.jpg"));
    writeFile(tmp.filePath("dst/x.jpg"), "old");

    runTask(StaticClass::kvCopyDirectory(tmp.filePath("src"), tmp.filePath("dst")));
    EXPECT_EQ(readFile(tmp.filePath("dst/x.jpg")), "x");
    EXPECT_EQ(readFile(tmp.filePath("dst/preview/p.png")), "p");
    // exists() follows links and src/x.jpg is still there, so a link copied along would be found
    // here.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("dst/link.jpg")));
}

} // namespace
