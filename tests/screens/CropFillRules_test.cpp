/*
 * Checks the print rules on bare photo and page values, without a screen: pixel sizes, low
 * quality, the ratio test, the counts, automatic and hand-made crops, and the limits on copies.
 * Crops are fractions of the image between 0 and 1, so one crop fits a photo of any size. The
 * ratio rule can be reached through several entry points, and one table holds them to the same
 * verdict. The crop tests also follow type_send and photo_id, which tell how a photo is sent and
 * whether it has to be sent again.
 */
#include "screens/widgets/crop_fill/CropFillRules.h"
#include "screens/widgets/crop_fill/KvCropFill.h"
#include "utils/KvPrintRules.h"

#include <gtest/gtest.h>

namespace {

// Sizes are in millimetres. With no dpi the rules take ten pixels per millimetre, and with no
// pixYellow the page's own pixel count is the quality bound.
ProductVariationsModel page(qint64 w, qint64 h, std::optional<qint64> dpi = std::nullopt,
                            std::optional<qint64> pixYellow = std::nullopt)
{
    ProductVariationsModel v;
    v.pageWidth = w;
    v.pageHeight = h;
    v.dpi = dpi;
    v.pixYellow = pixYellow;
    return v;
}

KvPhoto photo(qint64 w, qint64 h, std::optional<KvAreaCrop> crop = std::nullopt)
{
    // The thumbnail has a quarter of each side, so a rule that measured it instead of the photo
    // would see a sixteenth of the pixels.
    KvPhoto p(QStringLiteral("g"), QStringLiteral("/p.jpg"), w, h, QStringLiteral("/t.jpg"), w / 4, h / 4);
    p.AreaCrop = crop;
    p.n_copy = 1;
    return p;
}

TEST(CropFillRules, PageSizeThresholdAndQuality)
{
    EXPECT_EQ(KvPrintRules::pagePixels(page(152, 102)), std::make_pair(qint64(1520), qint64(1020)));
    // 152 / 25.4 * 300 is 1795.3 and 102 / 25.4 * 300 is 1204.7: the fraction is dropped, not
    // rounded, or the second side would be 1205.
    EXPECT_EQ(KvPrintRules::pagePixels(page(152, 102, 300)), std::make_pair(qint64(1795), qint64(1204)));
    EXPECT_EQ(KvPrintRules::qualityThreshold(page(152, 102)), 1520 * 1020);
    EXPECT_EQ(KvPrintRules::qualityThreshold(page(152, 102, 300, 42)), 42);

    // The bound itself still passes: 1520 x 1020 is 1550400 pixels, and one column less gives
    // 1549380, which is low.
    EXPECT_FALSE(KvPrintRules::isLowQuality(photo(1520, 1020), page(152, 102)));
    EXPECT_TRUE(KvPrintRules::isLowQuality(photo(1519, 1020), page(152, 102)));
    EXPECT_EQ(KvPrintRules::printedPixels(photo(4000, 3000, KvAreaCrop(0, 0, 0.5, 0.5))), 3000000);
}

TEST(CropFillRules, RatioTestInBothForms)
{
    const auto print = page(152, 102); // 1.4902
    // 3000 / 2000 is 1.5, only 0.01 from the page's 1.4902, while 4000 / 3000 is 1.3333 and 0.157
    // away, well past the 0.03 allowed.
    EXPECT_FALSE(CropFillRules::tileNotRatio(photo(3000, 2000), print));
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(4000, 3000), print));
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(3000, 4000), print)) << "the long side over the short";
    EXPECT_FALSE(CropFillRules::tileNotRatio(photo(4000, 3000, KvAreaCrop(0, 0, 1, 0.9)), print));
    EXPECT_TRUE(KvPrintRules::isOutOfRatio(photo(4000, 3000, KvAreaCrop(0, 0, 1, 0.9)), print))
        << "the count looks at the full-size image, cropped or not";
    // A portrait page is never turned: every photo is out of ratio.
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(3000, 2000), page(102, 152)));
    // The page's ratio is width over height, here 0.671, but the photo's is long side over short
    // and so at least 1: the gap cannot come down to 0.03.
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(2000, 3000), page(102, 152)));
}

// The tile's badge, the screen's counts, the crop dialog's white bands and the
// cart's recount must agree on every photo, above all at the 0.03 bound,
// where the two quotients carry rounding errors (1.28 - 1.25 is
// 0.030000000000000027 in binary).
TEST(CropFillRules, EveryPlaceJudgesTheRatioBoundaryAlike)
{
    struct Case {
        qint64 pageW, pageH; // millimetres, 254 dpi: pixels are ten times these
        qint64 photoW, photoH;
        bool out;
    };
    // The bound is inclusive on both sides. For the 1.5 page, 1.47 and 1.53 are still in ratio,
    // and a single pixel of width beyond that, 1.469 or 1.531, is out.
    const Case cases[] = {
        {125, 100, 1250, 1000, false}, // the same shape
        {125, 100, 1280, 1000, false}, // 1.28: exactly 0.03 above
        {125, 100, 1220, 1000, false}, // 1.22: exactly 0.03 below
        {125, 100, 1000, 1280, false}, // turned: long side over short side
        {125, 100, 1281, 1000, true},  {125, 100, 1219, 1000, true}, {150, 100, 1530, 1000, false},
        {150, 100, 1470, 1000, false}, {150, 100, 1531, 1000, true}, {150, 100, 1469, 1000, true},
    };
    for (const Case &c : cases) {
        const ProductVariationsModel v = page(c.pageW, c.pageH);
        KvPhoto p(QStringLiteral("g"), QStringLiteral("/p.jpg"), c.photoW, c.photoH, QStringLiteral("/t.jpg"), c.photoW,
                  c.photoH);
        const auto where = testing::Message() << c.pageW << "x" << c.pageH << " " << c.photoW << "x" << c.photoH;
        EXPECT_EQ(CropFillRules::tileNotRatio(p, v), c.out) << where;
        EXPECT_EQ(CropFillRules::count({std::make_shared<KvPhoto>(p)}, v).uncroppedOutOfRatio, c.out ? 1 : 0) << where;
        EXPECT_EQ(KvPrintRules::count({std::make_shared<KvPhoto>(p)}, v).whiteBands, c.out ? 1 : 0) << where;
        const double pageRatio = double(c.pageW) / double(c.pageH);
        // This test takes the two sides already sorted, long one first; the calls above get the
        // photo as it is and must turn it themselves.
        EXPECT_EQ(KvCropFill::showsWhiteBands(double(std::max(c.photoW, c.photoH)),
                                              double(std::min(c.photoW, c.photoH)), pageRatio, false),
                  c.out)
            << where;
    }
}

TEST(CropFillRules, CountsAsAWhole)
{
    KvPhotoList photos = {std::make_shared<KvPhoto>(photo(3000, 2000)), std::make_shared<KvPhoto>(photo(4000, 3000)),
                          std::make_shared<KvPhoto>(photo(400, 300, KvAreaCrop(0.05, 0, 1, 0.9)))};
    photos[0]->n_copy = 3;
    const auto counts = CropFillRules::count(photos, page(152, 102));
    // Only the second photo is both out of ratio and uncropped; the cropped third joins it in the
    // out-of-ratio count of 2. The copies are 3 + 1 + 1 = 5, and the 400 x 300 photo is the one of
    // low quality.
    EXPECT_EQ(counts, (CropFillRules::Counts{1, 2, 5, 1}));
}

TEST(CropFillRules, AutomaticCropTurnsThePrintLikeThePhoto)
{
    const auto print = page(152, 102);
    // The full width is kept: 4000 / 1.4902 is 2684 rows out of 3000, a height of 0.8947, and half
    // of the remaining 0.1053 goes above the crop to centre it.
    const KvAreaCrop landscape = CropFillRules::automaticCrop(4000, 3000, print);
    EXPECT_NEAR(landscape.top, 0.0526, 1e-4);
    EXPECT_EQ(landscape.left, 0);
    EXPECT_EQ(landscape.width, 1);
    EXPECT_NEAR(landscape.height, 0.8947, 1e-4);
    const KvAreaCrop portrait = CropFillRules::automaticCrop(3000, 4000, print);
    EXPECT_NEAR(portrait.left, 0.0526, 1e-4);
    EXPECT_NEAR(portrait.width, 0.8947, 1e-4);
    EXPECT_EQ(portrait.height, 1);
    EXPECT_EQ(CropFillRules::automaticCrop(1520, 1020, page(152, 102)), KvAreaCrop(0, 0, 1, 1));

    // Both photos carry a photo_id, as if already uploaded. Only the one without a crop gets a new
    // one, so only its id falls back to 0.
    KvPhoto fresh = photo(4000, 3000);
    fresh.photo_id = 77;
    KvPhoto cropped = photo(4000, 3000, KvAreaCrop(0.1, 0.1, 0.5, 0.5));
    cropped.photo_id = 88;
    CropFillRules::applyAutomaticCrop(fresh, print);
    CropFillRules::applyAutomaticCrop(cropped, print);
    EXPECT_EQ(fresh.type_send, 41);
    EXPECT_EQ(fresh.photo_id, 0);
    EXPECT_TRUE(fresh.AreaCrop.has_value());
    EXPECT_EQ(cropped.type_send, 41);
    EXPECT_EQ(cropped.photo_id, 88) << "a crop the user made stays, and so does the upload";
    EXPECT_EQ(cropped.AreaCrop, KvAreaCrop(0.1, 0.1, 0.5, 0.5));

    cropped.type_send = 41;
    CropFillRules::removeCrop(cropped);
    EXPECT_FALSE(cropped.AreaCrop.has_value());
    EXPECT_EQ(cropped.photo_id, 0);
    EXPECT_EQ(cropped.type_send, 41) << "white bands in bulk leave the send type";
}

TEST(CropFillRules, EveryCropChangeSetsTheSendTypeAndSendsAgain)
{
    KvPhoto p = photo(4000, 3000);
    p.photo_id = 5;
    // Built from two corners, so 0.7 and 0.9 are the right and bottom edges; the stored crop must
    // hold the differences, 0.6 and 0.7, as width and height.
    CropFillRules::setImageCropped(p, QRectF(QPointF(0.1, 0.2), QPointF(0.7, 0.9)));
    ASSERT_TRUE(p.AreaCrop.has_value());
    EXPECT_NEAR(p.AreaCrop->left, 0.1, 1e-12);
    EXPECT_NEAR(p.AreaCrop->top, 0.2, 1e-12);
    EXPECT_NEAR(p.AreaCrop->width, 0.6, 1e-12);
    EXPECT_NEAR(p.AreaCrop->height, 0.7, 1e-12);
    EXPECT_EQ(p.type_send, 41);
    EXPECT_EQ(p.photo_id, 0);
    p.photo_id = 6;
    // Unlike removeCrop(), clearing the crop this way also changes the send type, to 40.
    CropFillRules::setImageCropped(p, std::nullopt);
    EXPECT_FALSE(p.AreaCrop.has_value());
    EXPECT_EQ(p.type_send, 40);
    EXPECT_EQ(p.photo_id, 0);
}

TEST(CropFillRules, DialogRatioSheetAndCopies)
{
    ProductVariationsModel v = page(152, 102);
    v.aspectRatio = 1.5;
    // The ratio comes from aspectRatio and is turned for an upright photo: 1 / 1.5 is 0.6667. A
    // square photo does not count as upright and keeps 1.5.
    EXPECT_NEAR(CropFillRules::cropDialogRatio(photo(3000, 4000), v), 0.6667, 1e-4);
    EXPECT_EQ(CropFillRules::cropDialogRatio(photo(4000, 4000), v), 1.5);
    EXPECT_EQ(CropFillRules::cropDialogRatio(photo(4000, 3000), page(152, 102)), 0) << "no ratio: a free shape";

    // The sheet follows the page's millimetres instead, although aspectRatio is set: 190 on the
    // long side and about 127.5 on the short one, standing upright like the photo.
    const auto [w, h] = CropFillRules::sheetSize(photo(3000, 4000), v);
    EXPECT_NEAR(w, 190 / (152.0 / 102.0), 1e-9);
    EXPECT_EQ(h, 190);

    for (const char *refused : {"0", "-2", "abc", "1.5", ""})
        EXPECT_FALSE(CropFillRules::copiesFromText(QString::fromLatin1(refused)).has_value()) << refused;
    EXPECT_EQ(CropFillRules::copiesFromText(QStringLiteral("12")), 12);

    // A default model has no minimum, so even 0 copies pass, and its maximum of 100 is inclusive.
    const ProductVariationsModel open;
    EXPECT_FALSE(CropFillRules::copiesRefusal(0, open));
    EXPECT_FALSE(CropFillRules::copiesRefusal(100, open));
    EXPECT_EQ(CropFillRules::copiesRefusal(101, open),
              QString("Per il formato selezionato il numero massimo di foto da selezionare è 100"));
    // As the backend sends them: a format without "max_copy" takes 100
    // photos, one that says 0 takes none.
    const auto fromBackend = [](const char *json) { return ProductVariationsModel::fromJson(Json::parse(json)); };
    const auto unbounded = fromBackend(R"({"id_product": 7, "photo_type": 1})");
    EXPECT_FALSE(CropFillRules::copiesRefusal(100, unbounded));
    EXPECT_EQ(CropFillRules::copiesRefusal(101, unbounded),
              QString("Per il formato selezionato il numero massimo di foto da selezionare è 100"));
    EXPECT_EQ(CropFillRules::copiesRefusal(1, fromBackend(R"({"id_product": 7, "max_copy": 0})")),
              QString("Per il formato selezionato il numero massimo di foto da selezionare è 0"));

    ProductVariationsModel bounded;
    bounded.minCopy = 10;
    EXPECT_EQ(CropFillRules::copiesRefusal(9, bounded),
              QString("Per il formato selezionato il numero minimo di foto da selezionare è 10"));
}

} // namespace
