/*
 * Checks the import of picked pictures into a project folder, from name cleaning and thumbnail
 * sizes to the stored copy, its thumbnail and the record describing both. Two tests call the
 * naming and sizing helpers directly; the others write a source file into a temporary folder, run
 * the import to its end and look at the returned kind, the record and the files on disk. The
 * fixture sets up the storage root and project folder that the imports share. Sources are built to
 * take different routes: streamed, turned, converted, cut short or oversized. Failure cases also
 * compare the files under the documents root, because a refused import must leave none behind.
 */
#include "LabFixture.h"

#include "platform/HeifConverter.h"
#include "services/KvPhotoImport.h"
#include "support/KvImageFixtures.h"
#include "utils/KvError.h"
#include "utils/KvIds.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImageWriter>
#include <QImageReader>
#include <QRegularExpression>

namespace {

using Kind = KvPhotoImport::FileResult::Kind;

// Keeps sources and stored copies in separate folders, so that a listing of the project folder
// shows just what the imports wrote. SetUp must have run before import() is called, since folder
// is empty until then.
class PhotoImportTest : public LabTest {
protected:
    // Removed with its contents when the fixture is destroyed. Its own directory name is also what
    // a record's folderPhotoSource is compared with.
    QTemporaryDir picked;
    QString folder;

    void SetUp() override
    {
        // The base set-up and the storage root come first, because the project folder is created
        // beneath that root. The ASSERT macros end the set-up at the first failure.
        LabTest::SetUp();
        ASSERT_FALSE(runTask(AppLocalStorage::createFolderRoot()).isEmpty());
        // Capital letters in the project folder: a conversion must never
        // change the folder's case.
        folder = ConstantsKv::PathDocumentsStorage + QStringLiteral("Progetto Estate/");
        // The path ends in a slash, which must stay: projectFolderFor gives its folders back with
        // one, and a test compares the two as text.
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    QString pick(const QString &name) const { return picked.filePath(name); }

    // Runs the import task to completion, so a test can look at the disk straight afterwards. An
    // exception from the task comes out of this call, which the EXPECT_THROW checks rely on.
    KvPhotoImport::FileResult import(const QString &path) { return runTask(KvPhotoImport::importFile(path, folder)); }

    // Searches the raw bytes for the marker text instead of parsing the picture. A file that
    // cannot be opened also gives false, so the tests that expect no Exif read the stored picture
    // as well.
    static bool hasExif(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("Exif");
    }
};

// Follows a name through the same steps for each case: clean, split, add a four-digit number, then
// derive the thumbnail's name. An extension of four letters leaves a dot before the number, so
// scan.tiff becomes scan._N.jpg, while the three-letter .png gives 50 e più_N.png.
TEST(PhotoImportNames, CleanedLowerCaseNamesWithANumberAndTheirThumbnails)
{
    struct Case {
        QString picked;
        QString finalExtension; // after a conversion
        QString storedPattern;
        QString thumbPattern;
    };
    // N stands for the random-looking number. The cases also pin single characters: an exclamation
    // mark becomes a vertical bar, an ampersand becomes the letter e, a dollar sign becomes s, and
    // the percent sign and double quotes disappear.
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
        // The thumbnail's name is derived from the stored name with the picked extension put back.
        // The final extension is cut off by its length, five characters for .jpeg and four for
        // .jpg.
        const QString asPicked = stored.left(stored.size() - c.finalExtension.size()) + parts.extension;
        const QString thumb = KvPhotoImport::thumbnailName(asPicked, c.finalExtension);
        // Four digits without a leading zero, so 1000 to 9999. A later test depends on this range
        // to occupy each possible thumbnail name.
        const QString number = QStringLiteral("[1-9][0-9]{3}");
        // Every capital N in the pattern is replaced, so the literal parts must not contain one;
        // the cleaned names are lower case and _TMB has none. The anchors make the whole name
        // match, not a part of it.
        EXPECT_TRUE(
            QRegularExpression("^" + QString(c.storedPattern).replace("N", number) + "$").match(stored).hasMatch())
            << c.picked.toStdString() << " -> " << stored.toStdString();
        EXPECT_TRUE(
            QRegularExpression("^" + QString(c.thumbPattern).replace("N", number) + "$").match(thumb).hasMatch())
            << c.picked.toStdString() << " -> " << thumb.toStdString();
    }
    // An extension of one letter is too short to split off and is reported by an exception, not by
    // an empty part.
    EXPECT_THROW(KvPhotoImport::splitName(QStringLiteral("a.j")), KvException);
}

TEST(PhotoImportNames, ThumbnailSizeAndOrientationTag)
{
    struct Case {
        qint64 w, h, tw, th;
        const char *tag;
    };
    // The longer side is limited to 1200 and smaller pictures keep their size. The other side is
    // rounded down: 1201 x 100 gives 100 * 1200 / 1201 = 99.9, hence 99. The tag is O for wider
    // than high, V for higher than wide and Q for equal sides.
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
    // A bare name is placed under the root, and the folder is created by the same call, as the
    // next check shows.
    EXPECT_EQ(runTask(KvPhotoImport::projectFolderFor(QStringLiteral("202611"))), root + "202611/");
    EXPECT_TRUE(QFileInfo(root + "202611").isDir());
    // A full path under the root is kept as it is, whatever the root's case
    // in the text.
    EXPECT_EQ(runTask(KvPhotoImport::projectFolderFor(folder)), folder);
    // An empty name still yields a usable folder. Its name is not fixed here, only that it lies
    // under the root and exists.
    const QString fresh = runTask(KvPhotoImport::projectFolderFor(QString()));
    EXPECT_TRUE(fresh.startsWith(root));
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    // Nothing is written outside the documents root.
    EXPECT_THROW(runTask(KvPhotoImport::projectFolderFor(QStringLiteral("../escape"))), KvException);
    // This path begins with the root as text and leaves it through the dots, so a plain prefix
    // comparison would not be enough to refuse it.
    EXPECT_THROW(runTask(KvPhotoImport::projectFolderFor(root + QStringLiteral("../../elsewhere/"))), KvException);
}

TEST_F(PhotoImportTest, JpegIsStoredUprightWithoutExifAndKeepsItsDate)
{
    const QString source = pick("IMG_0042.JPG");
    // The pixels are written 4000 x 3000 and orientation 6 asks for a quarter turn, so width and
    // height must come out swapped. A copy that merely lost its tag would still be 4000 x 3000.
    ASSERT_TRUE(kvfixtures::writeJpeg(source, 4000, 3000, QStringLiteral("2023:05:07 10:11:12"), 6));

    const auto result = import(source);
    // The record is dereferenced only after the kind has been checked; ASSERT stops the test
    // before that if the import did not succeed.
    ASSERT_EQ(result.kind, Kind::Imported);
    const KvPhoto &photo = *result.photo;
    EXPECT_TRUE(photo.FullPath_ORIG.startsWith(folder));
    EXPECT_TRUE(photo.FullPath_ORIG.endsWith(".jpg"));
    // Orientation 6: turned a quarter clockwise, so the red half is on top.
    EXPECT_EQ(photo.WidthPhoto_ORIG, 3000);
    EXPECT_EQ(photo.HeightPhoto_ORIG, 4000);
    EXPECT_EQ(photo.V_O_Q, QString("V"));
    // The Exif date is year first with colons, the record's is day first with slashes, and the
    // time of day is dropped.
    EXPECT_EQ(photo.dateByExif, QString("07/05/2023"));
    EXPECT_EQ(photo.folderPhotoSource, QDir(picked.path()).dirName());
    EXPECT_EQ(photo.n_copy, 1);
    EXPECT_EQ(photo.photo_id, 0);
    EXPECT_EQ(photo.type_send, 0);
    EXPECT_FALSE(photo.Photo_Guid.isEmpty());
    EXPECT_FALSE(hasExif(photo.FullPath_ORIG));

    const QImage stored(photo.FullPath_ORIG);
    // Samples one point in the upper and one in the lower half. The threshold of 200 instead of
    // 255 leaves room for the loss of JPEG compression.
    EXPECT_GT(qRed(stored.pixel(1500, 500)), 200);
    EXPECT_GT(qBlue(stored.pixel(1500, 3500)), 200);

    // The height is now the longer side: 4000 becomes 1200 and 3000 * 1200 / 4000 gives 900. The
    // file itself is measured below, so record and disk must agree.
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
    // The source gets a real date on purpose. The empty dateByExif further down then shows that
    // conversion yields no date, not that there was none to find.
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
    // The stored name ends in .tif while its bytes are JPEG, so the reader has to go by the
    // content and ignore the extension.
    content.setDecideFormatFromContent(true);
    EXPECT_EQ(content.format(), "jpeg");
    EXPECT_EQ(general.photo->WidthPhoto_ORIG, 300);
}

TEST_F(PhotoImportTest, HeicBecomesJpegAndOnlyTheNameChanges)
{
    // The converter has to be installed before the import runs, since the import of a HEIC file
    // needs one.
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
    // PNG is lossless, so the half-transparent value must return exactly, with no tolerance as in
    // the JPEG checks.
    EXPECT_EQ(qAlpha(stored.pixel(10, 10)), 128);
    EXPECT_EQ(QImageReader(result.photo->FullPath_TMB).format(), "png");
    EXPECT_EQ(result.photo->V_O_Q, QString("Q"));
}

TEST_F(PhotoImportTest, CorruptVanishedAndTooShortFiles)
{
    const QString corrupt = pick("rotta.jpg");
    // The bytes open with the JPEG start marker and continue as plain text, so a look at the first
    // two bytes would accept the file and the decoder has to reject it. The result still carries
    // the stored name it would have had.
    ASSERT_TRUE(kvfixtures::writeBytes(corrupt, QByteArray("\xFF\xD8 not really a jpeg", 20)));
    const auto bad = import(corrupt);
    EXPECT_EQ(bad.kind, Kind::Undecodable);
    EXPECT_TRUE(bad.storedName.startsWith("rotta_"));

    // A picked file that no longer exists is a result of its own kind, not an exception.
    EXPECT_EQ(import(pick("gone.jpg")).kind, Kind::Vanished);

    const QString tiny = pick("a.j");
    // The picture is a valid JPEG; the import fails for its name alone.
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
    // Two stored copies and two thumbnails: the second import must not reuse or overwrite a file
    // of the first.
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
    // The width is the longer side here: 1000 * 1200 / 2500 = 480.
    EXPECT_EQ(result.photo->HeightPhoto_TMB, 480);
    const QImage thumb(result.photo->FullPath_TMB);
    ASSERT_EQ(thumb.size(), QSize(1200, 480));
    EXPECT_GT(qRed(thumb.pixel(300, 240)), 200);
    EXPECT_GT(qBlue(thumb.pixel(900, 240)), 200);
    // A white or grey area would also pass the check for blue, so low red is needed to show that
    // this half is really blue.
    EXPECT_LT(qRed(thumb.pixel(900, 240)), 60);
}

} // namespace

namespace {

// A photo-like picture (noise over a gradient), so that its compressed data
// is spread over the whole file and a cut shows.
QImage noisy(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run, so the cuts made in its compressed bytes
    // fall in the same places with the same encoder.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The unsigned arithmetic wraps at 32 bits, which is well defined. Colours are taken
            // from the upper bits because the low bits of such a generator repeat after short
            // periods.
            seed = seed * 1103515245u + 12345u;
            line[x] = qRgb((x * 255 / width + int(seed >> 24)) & 0xFF, (y * 255 / height) & 0xFF, int(seed >> 16) & 0xFF);
        }
    }
    return image;
}

// Encodes in memory so that a test can cut or alter the bytes before they reach the disk. A
// progressive file spreads the whole picture over several scans, so cutting it loses refinement
// instead of the lower rows.
QByteArray jpegBytes(const QImage &image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// The frame header's size replaced by another one.
QByteArray withClaimedSize(QByteArray jpeg, quint16 width, quint16 height)
{
    // Looks for the first baseline, extended or progressive frame header, starting after the
    // two-byte start marker. Counted from its 0xFF, the marker, two length bytes and one precision
    // byte come first, then height at 5 and 6 and width at 7 and 8. The loop's bound keeps all
    // these offsets inside the array.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)) {
            // The high byte goes first, as JPEG demands: 16000 is 0x3E80 and is written as 3E,
            // then 80. The array was passed by value, so the caller's bytes stay as they were.
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    // No frame header was found; the caller checks for this empty result before using it.
    return {};
}

// Lists files at every depth, hidden ones included, so a temporary file left by a failed import
// would show up. Folders are not listed.
QStringList filesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

TEST_F(PhotoImportTest, CutOrLyingJpegsAreLeftOutAndLeaveNothingBehind)
{
    const QByteArray whole = jpegBytes(noisy(2000, 1500));
    const QByteArray progressive = jpegBytes(noisy(2000, 1500), true);
    ASSERT_FALSE(whole.isEmpty());
    // The data holds 64 x 64 pixels but the header announces 16000 x 16000, so the file can only
    // be found out once its data runs dry.
    const QByteArray lying = withClaimedSize(jpegBytes(noisy(64, 64)), 16000, 16000);
    ASSERT_FALSE(lying.isEmpty());
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<int> orientation;
    };
    // Orientation 6 sends the same damaged bytes down the route for turned pictures, which must
    // refuse them just like the direct one.
    const Case cases[] = {
        {"cut at 40 percent.jpg", whole.left(whole.size() * 4 / 10), std::nullopt},
        {"cut and turned.jpg", whole.left(whole.size() * 4 / 10), 6},
        {"progressive cut.jpg", progressive.left(progressive.size() * 4 / 10), std::nullopt},
        {"claims 16000.jpg", lying, std::nullopt},
        {"claims 16000 turned.jpg", lying, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = pick(QString::fromLatin1(c.name));
        ASSERT_TRUE(kvfixtures::writeBytes(source, c.bytes));
        if (c.orientation)
            kvfixtures::addExif(source, std::nullopt, c.orientation);
        EXPECT_EQ(import(source).kind, Kind::Undecodable);
        // The list must be empty after each case, so a leftover is reported under the case that
        // caused it.
        EXPECT_EQ(filesUnder(ConstantsKv::PathDocumentsStorage), QStringList());
    }

    // A file whose data is all there but lacks the closing marker still
    // comes in whole.
    const QString unclosed = pick("senza fine.jpg");
    // Drops just the two bytes of the end marker; the picture data before them is complete.
    ASSERT_TRUE(kvfixtures::writeBytes(unclosed, whole.left(whole.size() - 2)));
    const auto result = import(unclosed);
    ASSERT_EQ(result.kind, Kind::Imported);
    EXPECT_EQ(QImageReader(result.photo->FullPath_ORIG).size(), QSize(2000, 1500));
}

TEST_F(PhotoImportTest, AHugePngIsStoredCompressedAndOneBeyondTheLimitIsRefused)
{
    // A real 16000 x 16000 black PNG of a few hundred kilobytes.
    const QString source = pick("nero.png");
    {
        // One bit a pixel keeps this source at 32 million bytes in memory. The inner block frees
        // it before the import starts.
        QImage black(16000, 16000, QImage::Format_Mono);
        // Fills with index 1, which the colour table set next defines as black.
        black.fill(1);
        black.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        ASSERT_TRUE(black.save(source, "png"));
    }
    const auto result = import(source);
    ASSERT_EQ(result.kind, Kind::Imported);
    const QFileInfo stored(result.photo->FullPath_ORIG);
    // At three bytes a pixel the picture comes to 768 million bytes, so a file this small can only
    // be a compressed one.
    EXPECT_LT(stored.size(), 8LL * 1024 * 1024) << "compressed, not 769 MB";
    EXPECT_EQ(QImageReader(stored.filePath()).format(), "png");
    EXPECT_EQ(QImageReader(stored.filePath()).size(), QSize(16000, 16000));
    EXPECT_EQ(result.photo->WidthPhoto_ORIG, 16000);
    EXPECT_EQ(result.photo->WidthPhoto_TMB, 1200);
    const QImage thumb(result.photo->FullPath_TMB);
    ASSERT_EQ(thumb.size(), QSize(1200, 1200));
    EXPECT_EQ(qGray(thumb.pixel(600, 600)), 0);
    EXPECT_LT(QFileInfo(result.photo->FullPath_TMB).size(), 256 * 1024);

    // Past the decode limit: refused from its header, nothing written.
    const QString huge = pick("enorme.png");
    {
        QImage black(17000, 17000, QImage::Format_Mono);
        black.fill(0);
        ASSERT_TRUE(black.save(huge, "png"));
    }
    // The first picture's copy and thumbnail are already there, so the refusal is checked against
    // this list and not against an empty folder.
    const QStringList before = filesUnder(ConstantsKv::PathDocumentsStorage);
    EXPECT_EQ(import(huge).kind, Kind::TooLarge);
    EXPECT_EQ(filesUnder(ConstantsKv::PathDocumentsStorage), before);
}

TEST_F(PhotoImportTest, PngRoadsKeepThePicture)
{
    struct Case {
        const char *name;
        QImage image;
    };
    QImage grey(300, 200, QImage::Format_Grayscale8);
    grey.fill(77);
    // Sixteen bits a channel, with transparency; the other two sources are greyscale and palette,
    // so each picture reaches the PNG code in a different pixel layout.
    QImage deep = kvfixtures::twoTone(300, 200, true).convertToFormat(QImage::Format_RGBA64);
    QImage palette = kvfixtures::twoTone(300, 200).convertToFormat(QImage::Format_Indexed8);
    const Case cases[] = {{"grigia.png", grey}, {"sedici bit.png", deep}, {"tavolozza.png", palette}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = pick(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.image.save(source, "png"));
        const auto result = import(source);
        ASSERT_EQ(result.kind, Kind::Imported);
        const QImage stored(result.photo->FullPath_ORIG, "png");
        ASSERT_EQ(stored.size(), c.image.size());
        // Compares one point near each of two opposite corners. The colours are compared at eight
        // bits a channel, so a 16-bit source is not required to keep its full depth.
        for (const QPoint p : {QPoint(10, 10), QPoint(290, 190)})
            EXPECT_EQ(stored.pixelColor(p).rgba(), c.image.pixelColor(p).rgba()) << p.x();
        const QImage thumb(result.photo->FullPath_TMB, "png");
        // At 300 x 200 the picture is below the 1200 limit, so its thumbnail keeps the full size.
        ASSERT_EQ(thumb.size(), c.image.size());
        EXPECT_EQ(qRed(thumb.pixel(10, 100)), qRed(c.image.pixel(10, 100)));
    }
    // A PNG cut short is a file that cannot be read.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(noisy(400, 300).save(&buffer, "png"));
    }
    const QString cut = pick("tagliata.png");
    ASSERT_TRUE(kvfixtures::writeBytes(cut, bytes.left(bytes.size() / 2)));
    const QStringList before = filesUnder(ConstantsKv::PathDocumentsStorage);
    EXPECT_EQ(import(cut).kind, Kind::Undecodable);
    EXPECT_EQ(filesUnder(ConstantsKv::PathDocumentsStorage), before);
}

TEST_F(PhotoImportTest, LongNamesFitAndAFailedImportLeavesNoOrphan)
{
    // 250 characters, and 125 two-byte characters: every name the photo gets
    // fits 255 bytes, cut on a whole character.
    for (const QString &name : {QString(246, QLatin1Char('a')) + ".jpg", QString(125, QChar(0xE8)) + ".png"}) {
        SCOPED_TRACE(name.size());
        const QString source = pick(name);
        ASSERT_TRUE(name.endsWith(".png") ? kvfixtures::writeImage(source, kvfixtures::twoTone(40, 30), "png")
                                          : kvfixtures::writeJpeg(source, 40, 30));
        const auto result = import(source);
        ASSERT_EQ(result.kind, Kind::Imported);
        for (const QString &path : {result.photo->FullPath_ORIG, result.photo->FullPath_TMB}) {
            const QByteArray bytes = QFile::encodeName(QFileInfo(path).fileName());
            EXPECT_LE(bytes.size() + 6, 255) << "room for a rotation's tag too";
            // A cut through the middle of a two-byte character would decode to a replacement
            // character and encode to different bytes.
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
            EXPECT_TRUE(QFileInfo(path).isFile());
        }
    }

    // The thumbnail cannot be written (every name it could take is a
    // folder): the import fails and takes its stored copy back.
    const QString source = pick("x.jpg");
    ASSERT_TRUE(kvfixtures::writeJpeg(source, 40, 30));
    const QDir dir(folder);
    // Takes all 9000 numbers the naming can choose from, so trying another one cannot help the
    // import.
    for (int n = 1000; n <= 9999; ++n)
        ASSERT_TRUE(dir.mkdir(QStringLiteral("x_%1_TMB.jpg").arg(n)));
    // Holds the files of the two imports above; the 9000 folders do not appear, as only files are
    // listed.
    const QStringList before = filesUnder(ConstantsKv::PathDocumentsStorage);
    EXPECT_THROW(import(source), KvException);
    EXPECT_EQ(filesUnder(ConstantsKv::PathDocumentsStorage), before);
}

// Every road of the import (streamed JPEG, streamed PNG, a turned JPEG
// decoded whole, a converted TIFF) leaves the stored copy's digest behind,
// known in a later run without reading the copy, and forgotten once the
// copy changes.
TEST_F(PhotoImportTest, TheStoredCopysDigestOutlivesTheRunUntilTheCopyChanges)
{
    const QString upright = pick("diritta.jpg");
    const QString turned = pick("girata.jpg");
    const QString png = pick("trasparente.png");
    const QString tiff = pick("scansione.tiff");
    ASSERT_TRUE(kvfixtures::writeJpeg(upright, 800, 600, std::nullopt, 1));
    ASSERT_TRUE(kvfixtures::writeJpeg(turned, 800, 600, std::nullopt, 6));
    ASSERT_TRUE(kvfixtures::twoTone(300, 200, true).save(png, "png"));
    ASSERT_TRUE(kvfixtures::writeImage(tiff, kvfixtures::twoTone(300, 200), "tiff"));
    QStringList stored;
    for (const QString &source : {upright, turned, png, tiff}) {
        const auto result = import(source);
        ASSERT_EQ(result.kind, Kind::Imported) << source.toStdString();
        stored << result.photo->FullPath_ORIG;
    }
    // Gives an empty string for a file that cannot be opened. An absent digest does not equal even
    // that, so the comparison below cannot pass for want of both.
    const auto digestOfBytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? KvIds::md5Hex(f.readAll()) : QString();
    };
    // Drops what this process remembers, as a restart would, so the digests must come from what
    // the imports left behind.
    KvIds::forgetDigestsForTests();
    for (const QString &path : stored)
        EXPECT_EQ(KvIds::knownMd5(path), digestOfBytes(path)) << path.toStdString();

    // A copy written over is not vouched for by its old digest, in this run
    // or the next.
    ASSERT_TRUE(kvfixtures::writeImage(stored[0], kvfixtures::twoTone(40, 30), "jpeg"));
    // Checked before the memory is cleared for the current run, and again after it for a later
    // one. The order matters, since clearing first would leave the current run untested.
    EXPECT_FALSE(KvIds::knownMd5(stored[0]).has_value());
    KvIds::forgetDigestsForTests();
    EXPECT_FALSE(KvIds::knownMd5(stored[0]).has_value());
    // Overwriting one copy must not cost the others their digests.
    EXPECT_EQ(KvIds::knownMd5(stored[1]), digestOfBytes(stored[1]));
}
