/*
 * Tests the photo filters in three layers that build on each other. Worked values first pin the
 * matrices and applyColorMatrixToPixel; that function then serves as the formula against which the
 * fast kernel is compared pixel by pixel; last, the file functions run from a picture on disk to a
 * JPEG in the TEMP folder. A mistake in the formula would therefore pass the kernel tests and show
 * in the first layer. The file tests share a fixture with its own docs folder and a fake crash
 * reporter, which shows which failures are logged.
 */
#include "support/KvTestReset.h"
#include "utils/KvFilter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <random>

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "support/KvTestUtil.h"

namespace {

// The whole RGB cube takes minutes under the sanitizers; the default run
// checks a dense sample of it and the "exhaustive" ctest label runs it all.
bool fullColourSweep()
{
    // An unset variable reads as 0, so the full sweep has to be asked for with exactly 1.
    return qEnvironmentVariableIntValue("KV_FULL_COLOUR_SWEEP") == 1;
}

// Runs the way from tag to matrix to pixel for one opaque colour, with alpha handling off.
std::array<int, 3> rgbThrough(const QString &tag, int r, int g, int b)
{
    const QRgb px =
        KvFilter::applyColorMatrixToPixel(qRgb(r, g, b), KvFilter::toMatrix(KvFilter::GetFilterMatrix(tag)), false);
    return {qRed(px), qGreen(px), qBlue(px)};
}

TEST(KvFilterMatrices, EachMatrixOnChosenColours)
{
    struct Case {
        const char *tag;
        // Results are cut to whole numbers, not rounded: grays_cale on (100,150,200) gives 21.26 +
        // 107.28 + 14.44 = 142.98, listed as 142.
        std::array<int, 3> white, c1, c2; // from (255,255,255), (100,150,200), (30,200,90)
    };
    const Case cases[] = {
        // 0.2126*255 + 0.7152*255 + 0.0722*255 is 254.99999999999997 in doubles.
        {"grays_cale", {254, 254, 254}, {142, 142, 142}, {155, 155, 155}},
        {"sepia", {255, 255, 255}, {148, 140, 152}, {144, 135, 124}},
        {"clarendon", {255, 255, 255}, {100, 155, 210}, {23, 210, 89}},
        {"juno", {255, 255, 255}, {150, 195, 215}, {71, 239, 110}},
        {"gingham", {255, 255, 255}, {140, 180, 205}, {94, 214, 111}},
        {"ludwig", {255, 194, 194}, {115, 110, 150}, {57, 150, 62}},
        {"lark", {250, 255, 255}, {115, 150, 230}, {37, 200, 102}},
        {"lo-fi", {255, 255, 255}, {135, 190, 245}, {45, 232, 111}},
        {"vivido", {255, 254, 255}, {57, 157, 255}, {0, 244, 24}},
        {"NO", {255, 255, 255}, {100, 150, 200}, {30, 200, 90}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rgbThrough(c.tag, 255, 255, 255), c.white) << c.tag;
        EXPECT_EQ(rgbThrough(c.tag, 100, 150, 200), c.c1) << c.tag;
        EXPECT_EQ(rgbThrough(c.tag, 30, 200, 90), c.c2) << c.tag;
    }
}

TEST(KvFilterMatrices, BrightnessAndContrast)
{
    const auto m = KvFilter::GetBrightnessContrastMatrix(0.2, 1.5);
    // c = 1.5, o = 51 + 255 * (-0.5) / 2 = -12.75
    EXPECT_EQ(m[0], 1.5);
    EXPECT_EQ(m[4], 255 * 0.2 + 255 * (1 - 1.5) / 2);
    // The matrix is stored by rows of five, so index 18 is 5 * 3 + 3, the alpha row's factor for
    // alpha, and 19 is its offset. Together they leave alpha unchanged.
    EXPECT_EQ(m[18], 1.0);
    EXPECT_EQ(m[19], 0.0);
    const QRgb px = KvFilter::applyColorMatrixToPixel(qRgb(100, 10, 200), KvFilter::toMatrix(m), false);
    EXPECT_EQ(qRed(px), 137); // 150 - 12.75
    EXPECT_EQ(qGreen(px), 2); // 15 - 12.75
    EXPECT_EQ(qBlue(px), 255); // 287.25 clamped
}

// The fast kernel against the defining formula, pixel by pixel.
void expectKernelMatchesFormula(const QImage &source, const KvFilter::Matrix &m, const std::string &what)
{
    // Copies of a QImage share their pixels until one is written to, so source still holds the
    // input colours for the comparison.
    QImage fast = source;
    ASSERT_TRUE(KvFilter::applyColorMatrixFilter(fast, m, 4));
    const bool alpha = source.hasAlphaChannel();
    qint64 mismatches = 0;
    for (int y = 0; y < source.height(); ++y) {
        // Reading lines as QRgb needs a format with 32 bits per pixel; the callers pass RGB32 and
        // ARGB32. Another format would be misread here.
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const auto *out = reinterpret_cast<const QRgb *>(fast.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb want = KvFilter::applyColorMatrixToPixel(in[x], m, alpha);
            // Every mismatch is counted but just the first five are printed, because the count
            // goes up before it is compared with 5.
            if (out[x] != want && mismatches++ < 5)
                ADD_FAILURE() << what << ": colour " << std::hex << in[x] << " gives " << out[x] << " instead of "
                              << want;
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

// Every colour of the RGB cube, or a sample of it: every red and green
// value with every seventeenth blue, the lowest and the top values.
QImage colourCube()
{
    // The sample has 20 blues: the 16 multiples of 17 from 0 to 255, plus 1, 2, 253 and 254. That
    // makes about 1.3 million pixels in place of 16.8 million.
    std::vector<int> blues;
    for (int b = 0; b < 256; ++b)
        if (fullColourSweep() || b % 17 == 0 || b <= 2 || b >= 253)
            blues.push_back(b);
    // One row per blue; the column number holds red in its high byte and green in its low one.
    // Column 25750 is 100 * 256 + 150, so red is 100 and green 150.
    QImage img(256 * 256, static_cast<int>(blues.size()), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb(x >> 8, x & 0xFF, blues[static_cast<size_t>(y)]);
    }
    return img;
}

TEST(KvFilterKernel, FastPathIsBitIdenticalToTheFormula)
{
    const QImage cube = colourCube();
    std::vector<std::pair<std::string, QList<double>>> matrices;
    // Taken from the list itself, so a filter added there is tested without a change here.
    for (const auto &f : KvFilter::GetFilterList())
        matrices.emplace_back(f.filterTag.toStdString(), KvFilter::GetFilterMatrix(f.filterTag));
    matrices.emplace_back("identity", KvFilter::GetFilterMatrix("NO"));
    matrices.emplace_back("bright", KvFilter::GetBrightnessContrastMatrix(0.37, 1.31));
    matrices.emplace_back("dark", KvFilter::GetBrightnessContrastMatrix(-0.5, 0.33));
    for (const auto &[name, m] : matrices)
        expectKernelMatchesFormula(cube, KvFilter::toMatrix(m), name);
}

TEST(KvFilterKernel, FastPathWithAlphaAndArbitraryMatrices)
{
    // The fixed seed gives the same pictures and matrices on every run, so a failure can be
    // repeated.
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> byte(0, 255);
    QImage img(1024, 512, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgba(byte(rng), byte(rng), byte(rng), byte(rng));
    }
    std::uniform_real_distribution<double> coef(-1.5, 1.5);
    for (int round = 0; round < 6; ++round) {
        KvFilter::Matrix m{};
        // Odd rounds set about a third of the factors to exactly 0, a value that the random range
        // would practically never hit by itself.
        for (double &v : m)
            v = (round % 2 && std::uniform_int_distribution<int>(0, 2)(rng) == 0) ? 0.0 : coef(rng);
        // Indexes 4, 9, 14 and 19 are the offsets. Scaled to between -150 and 150 they move
        // colours of 0 to 255 far enough to reach both clamps; 1.5 would hardly show.
        for (int c = 0; c < 4; ++c)
            m[5 * c + 4] *= 100;
        expectKernelMatchesFormula(img, m, "random " + std::to_string(round));
    }
    // A matrix that passes alpha through keeps it, whatever the filter.
    QImage kept = img;
    ASSERT_TRUE(KvFilter::applyColorMatrixFilter(kept, KvFilter::toMatrix(KvFilter::GetFilterMatrix("sepia"))));
    EXPECT_EQ(qAlpha(kept.pixel(3, 3)), qAlpha(img.pixel(3, 3)));
}

TEST(KvFilterKernel, RefusesMatricesItCannotEvaluate)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    KvFilter::Matrix m = KvFilter::toMatrix(KvFilter::GetFilterMatrix("NO"));
    // A NaN has no whole number to be cut to, so the filter must refuse the matrix instead of
    // writing pixels.
    m[4] = std::nan("");
    EXPECT_FALSE(KvFilter::applyColorMatrixFilter(img, m));
    // A matrix needs 20 values. A wrong length throws, while a value that cannot be used makes the
    // filter return false.
    EXPECT_THROW(KvFilter::toMatrix(QList<double>{1, 2, 3}), std::invalid_argument);
}

// The plain loop and every level of the kernel this processor runs, besides
// the best one the tests above use, against the formula: all colours without
// alpha, random colours with alpha, each filter and some arbitrary matrices.
TEST(KvFilterKernel, EveryLevelIsBitIdenticalToTheFormula)
{
    // Levels this processor lacks are left out, since their instructions could not run. The list
    // may end up empty; the plain loop is still checked below.
    std::vector<KvColorKernel::Level> levels;
    for (auto level : {KvColorKernel::Level::Tables, KvColorKernel::Level::Avx2, KvColorKernel::Level::Avx512})
        if (KvColorKernel::supported(level) && level != KvColorKernel::best())
            levels.push_back(level);

    std::vector<std::pair<std::string, KvFilter::Matrix>> matrices;
    for (const auto &f : KvFilter::GetFilterList())
        matrices.emplace_back(f.filterTag.toStdString(), KvFilter::toMatrix(KvFilter::GetFilterMatrix(f.filterTag)));
    matrices.emplace_back("bright", KvFilter::toMatrix(KvFilter::GetBrightnessContrastMatrix(0.37, 1.31)));
    // A constant alpha term without alpha, and offsets that push sums out of
    // range both ways.
    matrices.emplace_back("alpha term", KvFilter::Matrix{0.5, 0.2, 0.1, 0.3, -7,   0.1, 0.9, 0, -0.2, 3,
                                                         0,   0.1, 1.1, 0.1, -300, 0,   0,   0, 1,    0});

    std::mt19937 rng(5);
    // 1027 leaves 3 pixels over after steps of 8 or of 16, so the code for the end of a line runs
    // too.
    QImage withAlpha(1027, 64, QImage::Format_ARGB32); // a width no vector step divides
    for (int y = 0; y < withAlpha.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(withAlpha.scanLine(y));
        // One 32-bit random number fills all four channels, alpha included.
        for (int x = 0; x < withAlpha.width(); ++x)
            line[x] = rng();
    }
    const QImage cube = colourCube();
    for (const auto &[name, m] : matrices) {
        // Pointers, not copies, because the failure text below tells the two pictures apart by
        // address.
        for (const QImage *source : std::vector<const QImage *>{&cube, &withAlpha}) {
            QImage want = *source;
            // The plain loop's result is first proved against the formula pixel by pixel, and then
            // serves as the expected picture for each level, so the slow formula runs once per
            // source.
            ASSERT_TRUE(KvFilter::applyColorMatrixReference(want, m));
            const bool hasAlpha = source->hasAlphaChannel();
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    ASSERT_EQ(want.pixel(x, y), KvFilter::applyColorMatrixToPixel(source->pixel(x, y), m, hasAlpha))
                        << name << " plain loop at " << x << "," << y;
            for (const auto level : levels) {
                QImage got = *source;
                ASSERT_TRUE(KvFilter::applyColorMatrixFilter(got, m, 2, level));
                EXPECT_TRUE(got == want) << name << " at level " << KvColorKernel::name(level)
                                         << (source == &cube ? " (colour cube)" : " (with alpha)");
            }
        }
    }
}

// Gives each test a docs folder of its own and a crash reporter whose lines it can read, so files
// and log records do not leak from one test to the next.
class KvFilterFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Not owned: the platform holds the object after SetUp, so the pointer must not be used once
    // another reporter is installed or the state is reset.
    FakeCrashReporter *crash = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kvResetForTests(dir.filePath("docs"));
        auto fake = std::make_unique<FakeCrashReporter>();
        // Taken before the move, after which fake is null.
        crash = fake.get();
        KvPlatform::install(std::move(fake));
    }
    void TearDown() override { kvResetForTests(); }

    // Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. A quality of
    // -1 leaves the choice to Qt.
    QString write(const QImage &img, const QString &name, const char *format, int quality = -1)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, format, quality));
        return path;
    }
    QStringList tempFiles() const
    {
        // A missing folder lists as empty, so a test that expects no files passes whether or not
        // TEMP was made.
        return QDir(dir.filePath("docs/KelvoraSoftwareStorage/TEMP")).entryList(QDir::Files);
    }
};

TEST_F(KvFilterFiles, UnknownTagWritesTheSourceReencoded)
{
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    const QString src = write(img, "photo.png", "PNG");

    const auto out = runTask(KvFilter::ApplyFilter(src, "NO"));
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->endsWith(".jpg"));
    EXPECT_EQ(QFileInfo(*out).absolutePath(), QDir(dir.filePath("docs/KelvoraSoftwareStorage/TEMP")).absolutePath());

    QByteArray expected;
    QBuffer buf(&expected);
    buf.open(QIODevice::WriteOnly);
    // Encodes the saved source once more with the same library, so the comparison byte by byte
    // fixes the quality at 90 and shows that the pixels were not touched.
    ASSERT_TRUE(QImage(src).save(&buf, "JPEG", 90));
    QFile f(*out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);

    // A second copy never reuses the first one's file.
    const auto again = runTask(KvFilter::ApplyFilter(src, "NO"));
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *out);
    EXPECT_TRUE(crash->lines.isEmpty());
}

TEST_F(KvFilterFiles, BrightnessAndContrastOnAFile)
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(qRgb(20, 90, 160));
    const QString src = write(img, "photo.jpg", "JPEG", 95);
    // Contrast 1 keeps the factor at 1 and brightness 1 adds 255, so any colour is clamped to
    // white.
    const auto white = runTask(KvFilter::ApplyBrightnessContrast(src, 1, 1));
    ASSERT_TRUE(white.has_value());
    EXPECT_EQ(QImage(*white).pixel(10, 10), qRgb(255, 255, 255));
    // Contrast 0 makes the factor 0 and the offset 255 * (1 - 0) / 2 = 127.5, so every pixel turns
    // the same grey whatever it was. The tolerance is for the JPEG step.
    const auto grey = runTask(KvFilter::ApplyBrightnessContrast(src, 0, 0));
    ASSERT_TRUE(grey.has_value());
    const QRgb g = QImage(*grey).pixel(10, 10);
    EXPECT_NEAR(qRed(g), 127, 1);
    EXPECT_NEAR(qGreen(g), 127, 1);
    EXPECT_NEAR(qBlue(g), 127, 1);
}

TEST_F(KvFilterFiles, TransparencyIsFlattenedOnWhite)
{
    // Left half: transparent, hiding black; right half: opaque blue.
    QImage img(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, x < 32 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 255, 255));
    const QString src = write(img, "sticker.png", "PNG");
    const auto out = runTask(KvFilter::ApplyFilter(src, "clarendon"));
    ASSERT_TRUE(out.has_value());
    const QImage result(*out);
    ASSERT_FALSE(result.hasAlphaChannel());
    // If alpha were just dropped, the hidden black would show here. Both samples lie in the middle
    // of their half, away from the edge, where JPEG mixes the colours.
    const QRgb hidden = result.pixel(8, 32);
    EXPECT_GE(qRed(hidden), 250);
    EXPECT_GE(qGreen(hidden), 250);
    EXPECT_GE(qBlue(hidden), 250);
    const QRgb blue = result.pixel(56, 32);
    // Red starts at 0 and 0 * 1.1 - 10 is clamped to 0; the room up to 8 is for JPEG loss.
    EXPECT_LE(qRed(blue), 8);
    EXPECT_GE(qBlue(blue), 245); // 255 * 1.1 - 10, clamped
}

TEST_F(KvFilterFiles, MissingFileGivesNoneQuietly)
{
    EXPECT_FALSE(runTask(KvFilter::ApplyFilter(dir.filePath("nope.jpg"), "sepia")).has_value());
    EXPECT_FALSE(runTask(KvFilter::ApplyBrightnessContrast(dir.filePath("nope.jpg"), 0.1, 1.2)).has_value());
    // A missing file is no reason for a log record, unlike the undecodable one in the next test.
    EXPECT_TRUE(crash->lines.isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(KvFilterFiles, UndecodableFileGivesNoneWithALogRecord)
{
    const QString path = dir.filePath("broken.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not an image at all");
    // Closed by hand because f stays in scope: the bytes must be on disk before the filter opens
    // the file.
    f.close();
    EXPECT_FALSE(runTask(KvFilter::ApplyFilter(path, "sepia")).has_value());
    ASSERT_EQ(crash->lines.size(), 1);
    EXPECT_TRUE(crash->lines[0].contains("Impossibile decodificare l'immagine: " + path))
        << crash->lines[0].toStdString();
    // The failure comes before any output, so no empty or partial picture may stay behind.
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(KvFilterFiles, ALargePhotoFilters)
{
    QImage img(8000, 6000, QImage::Format_RGB32);
    img.fill(qRgb(100, 150, 200));
    const QString src = write(img, "big.jpg", "JPEG", 80);
    // Frees about 192 MB (8000 * 6000 pixels of 4 bytes) before the filter loads its own copy.
    img = QImage();
    const auto out = runTask(KvFilter::ApplyFilter(src, "sepia"));
    ASSERT_TRUE(out.has_value());
    QImageReader reader(*out);
    ASSERT_EQ(reader.size(), QSize(8000, 6000));
    reader.setScaledSize(QSize(800, 600)); // enough to read the colour back
    const QImage result = reader.read();
    ASSERT_FALSE(result.isNull());
    const QRgb px = result.pixel(400, 300);
    // The sepia row of the matrix test gives (148,140,152) for this colour. The tolerance of 2
    // covers two lossy JPEG passes, one for the source and one for the result.
    EXPECT_NEAR(qRed(px), 148, 2);
    EXPECT_NEAR(qGreen(px), 140, 2);
    EXPECT_NEAR(qBlue(px), 152, 2);
}

} // namespace
