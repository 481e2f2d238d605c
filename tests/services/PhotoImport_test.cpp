#include "LabFixture.h"

#include "platform/HeifConverter.h"
#include "services/KvPhotoImport.h"
#include "support/KvImageFixtures.h"
#include "utils/KvError.h"

#include <QDir>
#include <QImageReader>
#include <QRegularExpression>

namespace {

using Kind = KvPhotoImport::FileResult::Kind;

class PhotoImportTest : public LabTest {
protected:
    QTemporaryDir picked;
    QString folder;

    void SetUp() override
    {
        LabTest::SetUp();
        ASSERT_FALSE(runTask(AppLocalStorage::createFolderRoot()).isEmpty());
        // Capital letters in the project folder: a conversion must never
        // change the folder's case.
        folder = ConstantsKv::PathDocumentsStorage + QStringLiteral("Progetto Estate/");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QString pick(const QString &name) const { return picked.filePath(name); }

    KvPhotoImport::FileResult import(const QString &path) { return runTask(KvPhotoImport::importFile(path, folder)); }

    static bool hasExif(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("Exif");
    }
};

TEST(PhotoImportNames, CleanedLowerCaseNamesWithANumberAndTheirThumbnails)
{
    struct Case {
        QString picked;
        QString finalExtension; // after a conversion
        QString storedPattern;
        QString thumbPattern;
    };
    const QList<Case> cases = {
        {"Mia foto d'estate!.JPG", ".jpg", "mia foto d estate\\|_N.jpg", "mia foto d estate\\|_N_TMB.jpg"},
        {"50% & più.png", ".png", "50 e più_N.png", "50 e più_N_TMB.png"},
        {"IMG_1.HEIC", ".jpg", "img_1\\._N.jpg", "img_1\\._N\\._TMB.jpg"},
        {"scan.tiff", ".jpg", "scan\\._N.jpg", "scan\\._N\\._TMB.jpg"},
        {"foto.jpeg", ".jpeg", "foto\\._N.jpeg", "foto\\._N\\._TMB.jpeg"},
        {"Say \"$hi\"\\.jpg", ".jpg", "say shi _N.jpg", "say shi _N_TMB.jpg"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const auto parts = KvPhotoImport::splitName(KvPhotoImport::cleanName(c.picked));
        const QString stored = KvPhotoImport::uniqueStoredName(dir.path(), parts.base, c.finalExtension);
        const QString asPicked = stored.left(stored.size() - c.finalExtension.size()) + parts.extension;
        const QString thumb = KvPhotoImport::thumbnailName(asPicked, c.finalExtension);
        const QString number = QStringLiteral("[1-9][0-9]{3}");
        EXPECT_TRUE(
            QRegularExpression("^" + QString(c.storedPattern).replace("N", number) + "$").match(stored).hasMatch())
            << c.picked.toStdString() << " -> " << stored.toStdString();
        EXPECT_TRUE(
            QRegularExpression("^" + QString(c.thumbPattern).replace("N", number) + "$").match(thumb).hasMatch())
            << c.picked.toStdString() << " -> " << thumb.toStdString();
    }
    EXPECT_THROW(KvPhotoImport::splitName(QStringLiteral("a.j")), KvException);
}

TEST(PhotoImportNames, ThumbnailSizeAndOrientationTag)
{
    struct Case {
        qint64 w, h, tw, th;
        const char *tag;
    };
    for (const Case &c :
         {Case{4000, 3000, 1200, 900, "O"}, Case{800, 1000, 800, 1000, "V"}, Case{1000, 1000, 1000, 1000, "Q"},
          Case{3000, 4000, 900, 1200, "V"}, Case{1201, 100, 1200, 99, "O"}}) {
        EXPECT_EQ(KvPhotoImport::thumbnailSize(c.w, c.h), std::make_pair(c.tw, c.th)) << c.w << "x" << c.h;
        EXPECT_EQ(KvPhotoImport::orientationTag(c.w, c.h), QString::fromLatin1(c.tag));
    }
}

TEST_F(PhotoImportTest, ProjectFolderFromANameAPathOrNothing)
{
    const QString root = ConstantsKv::PathDocumentsStorage;
    EXPECT_EQ(runTask(KvPhotoImport::projectFolderFor(QStringLiteral("202611"))), root + "202611/");
    EXPECT_TRUE(QFileInfo(root + "202611").isDir());
    // A full path under the root is kept as it is, whatever the root's case
    // in the text.
    EXPECT_EQ(runTask(KvPhotoImport::projectFolderFor(folder)), folder);
    const QString fresh = runTask(KvPhotoImport::projectFolderFor(QString()));
    EXPECT_TRUE(fresh.startsWith(root));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    // Nothing is written outside the documents root.
    EXPECT_THROW(runTask(KvPhotoImport::projectFolderFor(QStringLiteral("../escape"))), KvException);
    EXPECT_THROW(runTask(KvPhotoImport::projectFolderFor(root + QStringLiteral("../../elsewhere/"))), KvException);
}

TEST_F(PhotoImportTest, JpegIsStoredUprightWithoutExifAndKeepsItsDate)
{
    const QString source = pick("IMG_0042.JPG");
    ASSERT_TRUE(kvfixtures::writeJpeg(source, 4000, 3000, QStringLiteral("2023:05:07 10:11:12"), 6));

    const auto result = import(source);
    ASSERT_EQ(result.kind, Kind::Imported);
    const KvPhoto &photo = *result.photo;
    EXPECT_TRUE(photo.FullPath_ORIG.startsWith(folder));
    EXPECT_TRUE(photo.FullPath_ORIG.endsWith(".jpg"));
    // Orientation 6: turned a quarter clockwise, so the red half is on top.
    EXPECT_EQ(photo.WidthPhoto_ORIG, 3000);
    EXPECT_EQ(photo.HeightPhoto_ORIG, 4000);
    EXPECT_EQ(photo.V_O_Q, QString("V"));
    EXPECT_EQ(photo.dateByExif, QString("07/05/2023"));
    EXPECT_EQ(photo.folderPhotoSource, QDir(picked.path()).dirName());
    EXPECT_EQ(photo.n_copy, 1);
    EXPECT_EQ(photo.photo_id, 0);
    EXPECT_EQ(photo.type_send, 0);
    EXPECT_FALSE(photo.Photo_Guid.isEmpty());
    EXPECT_FALSE(hasExif(photo.FullPath_ORIG));

    const QImage stored(photo.FullPath_ORIG);
    EXPECT_GT(qRed(stored.pixel(1500, 500)), 200);
    EXPECT_GT(qBlue(stored.pixel(1500, 3500)), 200);

    EXPECT_EQ(photo.WidthPhoto_TMB, 900);
    EXPECT_EQ(photo.HeightPhoto_TMB, 1200);
    EXPECT_EQ(QImageReader(photo.FullPath_TMB).size(), QSize(900, 1200));
    EXPECT_TRUE(photo.FullPath_TMB.endsWith("_TMB.jpg"));
}

TEST_F(PhotoImportTest, TiffAndTifTakeTheirTwoRoadsAndConversionsHaveNoDate)
{
    const QString tiff = pick("scan.tiff");
    const QString tif = pick("scan2.tif");
    ASSERT_TRUE(kvfixtures::writeImage(tiff, kvfixtures::twoTone(300, 200), "tiff"));
    ASSERT_TRUE(kvfixtures::addExif(tiff, QStringLiteral("2020:01:02 03:04:05"), std::nullopt));
    ASSERT_TRUE(kvfixtures::writeImage(tif, kvfixtures::twoTone(300, 200), "tiff"));

    const auto converted = import(tiff);
    ASSERT_EQ(converted.kind, Kind::Imported);
    EXPECT_TRUE(converted.storedName.startsWith("scan._"));
    EXPECT_TRUE(converted.storedName.endsWith(".jpg"));
    EXPECT_EQ(QImageReader(converted.photo->FullPath_ORIG).format(), "jpeg");
    EXPECT_EQ(converted.photo->dateByExif, QString());
    EXPECT_TRUE(converted.photo->FullPath_TMB.endsWith("._TMB.jpg"));

    const auto general = import(tif);
    ASSERT_EQ(general.kind, Kind::Imported);
    EXPECT_TRUE(general.storedName.endsWith(".tif"));
    QImageReader content(general.photo->FullPath_ORIG);
    content.setDecideFormatFromContent(true);
    EXPECT_EQ(content.format(), "jpeg");
    EXPECT_EQ(general.photo->WidthPhoto_ORIG, 300);
}

TEST_F(PhotoImportTest, HeicBecomesJpegAndOnlyTheNameChanges)
{
    KvPlatform::install(std::make_unique<HeifConverter>());
    const QString source = pick("IMG_1.HEIC");
    if (!kvfixtures::writeHeic(source, 64, 48, qRgb(20, 160, 40)))
        GTEST_SKIP() << "this libheif cannot encode HEVC";

    const auto result = import(source);
    ASSERT_EQ(result.kind, Kind::Imported);
    EXPECT_TRUE(result.photo->FullPath_ORIG.startsWith(folder)) << result.photo->FullPath_ORIG.toStdString();
    EXPECT_TRUE(result.storedName.startsWith("img_1._"));
    EXPECT_TRUE(result.storedName.endsWith(".jpg"));
    EXPECT_TRUE(QFileInfo::exists(result.photo->FullPath_ORIG));
    EXPECT_EQ(result.photo->WidthPhoto_ORIG, 64);
    EXPECT_EQ(result.photo->dateByExif, QString());
    EXPECT_EQ(result.photo->V_O_Q, QString("O"));
}

TEST_F(PhotoImportTest, PngKeepsItsFormatAndAlpha)
{
    const QString source = pick("50% & più.png");
    ASSERT_TRUE(kvfixtures::writeImage(source, kvfixtures::twoTone(200, 200, true), "png"));
    const auto result = import(source);
    ASSERT_EQ(result.kind, Kind::Imported);
    EXPECT_TRUE(result.storedName.startsWith("50 e più_"));
    const QImage stored(result.photo->FullPath_ORIG, "png");
    ASSERT_FALSE(stored.isNull());
    EXPECT_TRUE(stored.hasAlphaChannel());
    EXPECT_EQ(qAlpha(stored.pixel(10, 10)), 128);
    EXPECT_EQ(QImageReader(result.photo->FullPath_TMB).format(), "png");
    EXPECT_EQ(result.photo->V_O_Q, QString("Q"));
}

TEST_F(PhotoImportTest, CorruptVanishedAndTooShortFiles)
{
    const QString corrupt = pick("rotta.jpg");
    ASSERT_TRUE(kvfixtures::writeBytes(corrupt, QByteArray("\xFF\xD8 not really a jpeg", 20)));
    const auto bad = import(corrupt);
    EXPECT_EQ(bad.kind, Kind::Undecodable);
    EXPECT_TRUE(bad.storedName.startsWith("rotta_"));

    EXPECT_EQ(import(pick("gone.jpg")).kind, Kind::Skipped);

    const QString tiny = pick("a.j");
    ASSERT_TRUE(kvfixtures::writeJpeg(tiny, 10, 10));
    EXPECT_THROW(import(tiny), KvException);
    // Nothing half-written is left in the project folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(PhotoImportTest, TheSamePictureTwiceGivesTwoFiles)
{
    const QString source = pick("doppia.jpg");
    ASSERT_TRUE(kvfixtures::writeJpeg(source, 120, 80));
    const auto first = import(source);
    const auto second = import(source);
    ASSERT_EQ(first.kind, Kind::Imported);
    ASSERT_EQ(second.kind, Kind::Imported);
    EXPECT_NE(first.photo->FullPath_ORIG, second.photo->FullPath_ORIG);
    EXPECT_NE(first.photo->Photo_Guid, second.photo->Photo_Guid);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
}

} // namespace

namespace {

TEST_F(PhotoImportTest, UprightJpegThumbnailShowsThePicture)
{
    // No orientation: the lines go straight from decoder to encoder, and the
    // thumbnail comes from the same pass.
    const QString source = pick("panorama.jpg");
    ASSERT_TRUE(kvfixtures::writeJpeg(source, 2500, 1000, QStringLiteral("2021:12:24 18:00:00")));
    const auto result = import(source);
    ASSERT_EQ(result.kind, Kind::Imported);
    EXPECT_EQ(result.photo->dateByExif, QString("24/12/2021"));
    EXPECT_FALSE(hasExif(result.photo->FullPath_ORIG));
    EXPECT_EQ(QImageReader(result.photo->FullPath_ORIG).size(), QSize(2500, 1000));
    EXPECT_EQ(result.photo->WidthPhoto_TMB, 1200);
    EXPECT_EQ(result.photo->HeightPhoto_TMB, 480);
    const QImage thumb(result.photo->FullPath_TMB);
    ASSERT_EQ(thumb.size(), QSize(1200, 480));
    EXPECT_GT(qRed(thumb.pixel(300, 240)), 200);
    EXPECT_GT(qBlue(thumb.pixel(900, 240)), 200);
    EXPECT_LT(qRed(thumb.pixel(900, 240)), 60);
}

} // namespace
