/*
 * Checks how StaticClass crops photos, derives their sort tags, orders them by date and flattens
 * cart lines. Cropping works on real images that the fixture writes to a temporary folder, and the
 * results are read back from disk. The tag, sort and cart tests write no images; their paths are
 * plain text. The fixture resets the application state before and after each test, first with the
 * temporary folder and then without it.
 */
#include "support/KvTestReset.h"
#include "utils/StaticClass.h"

#include "composer/models/KvPhoto.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "support/KvTestUtil.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StaticClassPhotosTest : public ::testing::Test {
protected:
    QTemporaryDir docs;
    void SetUp() override { kvResetForTests(docs.path()); }
    void TearDown() override { kvResetForTests(); }
    QString image(const QString &name, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = docs.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    static QSize sizeOf(const QString &path) { return QImageReader(path).size(); }
    static QByteArray formatOf(const QString &path) { return QImageReader(path).format(); }
};

TEST_F(StaticClassPhotosTest, CropThenScaleDown)
{
    // Landscape 600x400, crop the middle half, target 100x200: the cut is
    // 300x400, the target turns to 200x100 and is fitted to 75x100.
    KvPhoto photo("g", image("a.jpg", 600, 400), 600, 400, QString(), 0, 0);
    // Top, left, width and height as fractions of the photo: columns 150 to 450 of 600, over all
    // 400 rows.
    photo.AreaCrop = KvAreaCrop(0, 0.25, 0.5, 1);
    const auto path = runTask(StaticClass::KvCropPhoto(photo, false, 100, 200));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(sizeOf(*path), QSize(75, 100));
    EXPECT_EQ(formatOf(*path), "jpeg");

    // A target larger than the cut keeps the cut at its own size.
    const auto whole = runTask(StaticClass::KvCropPhoto(photo, false, 1000, 2000));
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(sizeOf(*whole), QSize(300, 400));
    // Two sizes of the same crop need two files, or the second call would overwrite the first
    // result.
    EXPECT_NE(*whole, *path);
}

TEST_F(StaticClassPhotosTest, PngThumbnailsAndRefusals)
{
    KvPhoto photo("g", image("b.png", 400, 400), 400, 400, image("b_tmb.png", 100, 50), 100, 50);
    photo.AreaCrop = KvAreaCrop(0.5, 0.5, 0.9, 0.9); // runs past the border
    // The cut starts at half and ends at the border, 50x25 of 100x50, and the thumbnail is not
    // fitted to the 10x10 target.
    const auto thumb = runTask(StaticClass::KvCropPhoto(photo, true, 10, 10));
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(formatOf(*thumb), "png");
    EXPECT_EQ(sizeOf(*thumb), QSize(50, 25));

    // A thumbnail without a width gives no result, while an original that cannot be found throws.
    photo.WidthPhoto_TMB = 0;
    EXPECT_FALSE(runTask(StaticClass::KvCropPhoto(photo, true, 10, 10)).has_value());
    photo.FullPath_ORIG = docs.filePath("missing.jpg");
    EXPECT_ANY_THROW(runTask(StaticClass::KvCropPhoto(photo, false, 10, 10)));
}

TEST_F(StaticClassPhotosTest, AreaCropClearedOnlyWithSizes)
{
    KvPhoto photo("g", "/x.jpg", 10, 10, "/t.jpg", 5, 5);
    photo.AreaCrop = KvAreaCrop(0, 0, 1, 1);
    StaticClass::GetAreaCrop(photo, 0, 10);
    EXPECT_TRUE(photo.AreaCrop.has_value());
    StaticClass::GetAreaCrop(photo, 10, 10);
    EXPECT_FALSE(photo.AreaCrop.has_value());
}

TEST_F(StaticClassPhotosTest, SortTags)
{
    struct Case {
        std::optional<QString> date, voq, folder;
        QString path;
        QString tagDate, tagVoq, tagName, tagFolder;
    };
    // The name tag is the file name's first letter in upper case. A missing or empty date gives
    // "senza data", but a date with month 13 gives an empty tag. An empty V_O_Q leaves the tag as
    // it was set before, here "kept".
    const Case cases[] = {
        {QString("17/05/2023"), QString("q"), QString("Vacanze"), "/a/img_001.jpg", "Maggio 2023", "Quadrate", "I",
         "Vacanze"},
        {QString(""), QString("V"), std::nullopt, "/a/b.jpg", "senza data", "Verticali", "B", "senza cartella"},
        {QString("1/13/2023"), QString("o"), QString(""), "/a/c.jpg", "", "Orizzontali", "C", "senza cartella"},
        {std::nullopt, QString(""), QString("F"), "/a/d.jpg", "senza data", "kept", "D", "F"},
    };
    for (const Case &c : cases) {
        KvPhoto p;
        p.dateByExif = c.date;
        p.V_O_Q = c.voq;
        p.folderPhotoSource = c.folder;
        p.FullPath_ORIG = c.path;
        p.tagSortOption_VOQ = QString("kept");
        StaticClass::getTagSortOption(p);
        EXPECT_EQ(p.tagSortOption_Date, c.tagDate);
        EXPECT_EQ(p.tagSortOption_VOQ, c.tagVoq);
        EXPECT_EQ(p.tagSortOption_Name, c.tagName);
        EXPECT_EQ(p.tagSortOption_Folder, c.tagFolder);
    }
}

TEST_F(StaticClassPhotosTest, SortByDate)
{
    std::vector<std::shared_ptr<KvPhoto>> photos;
    // As text 03/01/2024 would come before 1/1/2024 and 31/12/2023, so this input tells date order
    // from string order; a photo without a date goes last.
    for (const char *d : {"03/01/2024", "", "1/1/2024", "31/12/2023"}) {
        auto p = std::make_shared<KvPhoto>();
        p->dateByExif = QString(d);
        p->Photo_Guid = d;
        photos.push_back(p);
    }
    StaticClass::sortPhotos(photos);
    QStringList order;
    for (const auto &p : photos)
        order << p->Photo_Guid;
    EXPECT_EQ(order, (QStringList{"31/12/2023", "1/1/2024", "03/01/2024", ""}));
}

TEST_F(StaticClassPhotosTest, CartLinesFlattenAndFilter)
{
    auto parent = std::make_shared<ModelItemPreOrder>();
    for (const char *p : {"/a/x.jpg", "/a/book.WXML"})
        parent->kv_photos->push_back(std::make_shared<KvPhoto>("g", p, 1, 1, "", 0, 0));
    std::vector<ModelItemPreOrderPtr> children;
    for (int i = 0; i < 2; ++i) {
        auto c = std::make_shared<ModelItemPreOrder>();
        c->product.guidParentInPreOrder = "parent";
        c->kv_photos->push_back(std::make_shared<KvPhoto>("g", "/a/c.wxml", 1, 1, "", 0, 0));
        children.push_back(c);
    }
    parent->items_child_order = children;
    // The result holds the parent and its two children, the parent first. One of the parent's two
    // photos is dropped from the parent itself, as flat[0] is the same object, while the child's
    // .wxml photo stays.
    const auto flat = runTask(StaticClass::exportChildsOfParent({parent}));
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0], parent);
    EXPECT_EQ(parent->kv_photos->size(), 1u);
    EXPECT_EQ(flat[1]->kv_photos->size(), 1u);
    // The lines with guidParentInPreOrder set are left out, which undoes the flattening: three
    // lines in, the parent out.
    const auto top = runTask(StaticClass::importChildsOfParent(flat));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0], parent);
}

} // namespace
