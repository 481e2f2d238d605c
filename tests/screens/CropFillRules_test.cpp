#include "screens/widgets/crop_fill/CropFillRules.h"

#include <gtest/gtest.h>

namespace {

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
    KvPhoto p(QStringLiteral("g"), QStringLiteral("/p.jpg"), w, h, QStringLiteral("/t.jpg"), w / 4, h / 4);
    p.AreaCrop = crop;
    p.n_copy = 1;
    return p;
}

TEST(CropFillRules, PageSizeThresholdAndQuality)
{
    EXPECT_EQ(CropFillRules::pageSizePixels(page(152, 102)), std::make_pair(qint64(1520), qint64(1020)));
    EXPECT_EQ(CropFillRules::pageSizePixels(page(152, 102, 300)), std::make_pair(qint64(1795), qint64(1204)));
    EXPECT_EQ(CropFillRules::qualityThreshold(page(152, 102)), 1520 * 1020);
    EXPECT_EQ(CropFillRules::qualityThreshold(page(152, 102, 300, 42)), 42);

    const qint64 threshold = CropFillRules::qualityThreshold(page(152, 102));
    EXPECT_FALSE(CropFillRules::isLowQuality(photo(1520, 1020), threshold));
    EXPECT_TRUE(CropFillRules::isLowQuality(photo(1519, 1020), threshold));
    EXPECT_EQ(CropFillRules::pixelCount(photo(4000, 3000, KvAreaCrop(0, 0, 0.5, 0.5))), 3000000);
}

TEST(CropFillRules, RatioTestInBothForms)
{
    const auto print = page(152, 102); // 1.4902
    EXPECT_FALSE(CropFillRules::tileNotRatio(photo(3000, 2000), print));
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(4000, 3000), print));
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(3000, 4000), print)) << "the long side over the short";
    EXPECT_FALSE(CropFillRules::tileNotRatio(photo(4000, 3000, KvAreaCrop(0, 0, 1, 0.9)), print));
    EXPECT_TRUE(CropFillRules::countNotRatio(photo(4000, 3000, KvAreaCrop(0, 0, 1, 0.9)), print))
        << "the count looks at the full-size image, cropped or not";
    // A portrait page is never turned: every photo is out of ratio.
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(3000, 2000), page(102, 152)));
    EXPECT_TRUE(CropFillRules::tileNotRatio(photo(2000, 3000), page(102, 152)));
}

TEST(CropFillRules, CountsAsAWhole)
{
    KvPhotoList photos = {std::make_shared<KvPhoto>(photo(3000, 2000)), std::make_shared<KvPhoto>(photo(4000, 3000)),
                          std::make_shared<KvPhoto>(photo(400, 300, KvAreaCrop(0.05, 0, 1, 0.9)))};
    photos[0]->n_copy = 3;
    const auto counts = CropFillRules::count(photos, page(152, 102));
    EXPECT_EQ(counts, (CropFillRules::Counts{1, 2, 5, 1}));
}

TEST(CropFillRules, AutomaticCropTurnsThePrintLikeThePhoto)
{
    const auto print = page(152, 102);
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
    CropFillRules::setImageCropped(p, QRectF(QPointF(0.1, 0.2), QPointF(0.7, 0.9)));
    ASSERT_TRUE(p.AreaCrop.has_value());
    EXPECT_NEAR(p.AreaCrop->left, 0.1, 1e-12);
    EXPECT_NEAR(p.AreaCrop->top, 0.2, 1e-12);
    EXPECT_NEAR(p.AreaCrop->width, 0.6, 1e-12);
    EXPECT_NEAR(p.AreaCrop->height, 0.7, 1e-12);
    EXPECT_EQ(p.type_send, 41);
    EXPECT_EQ(p.photo_id, 0);
    p.photo_id = 6;
    CropFillRules::setImageCropped(p, std::nullopt);
    EXPECT_FALSE(p.AreaCrop.has_value());
    EXPECT_EQ(p.type_send, 40);
    EXPECT_EQ(p.photo_id, 0);
}

TEST(CropFillRules, DialogRatioSheetAndCopies)
{
    ProductVariationsModel v = page(152, 102);
    v.aspectRatio = 1.5;
    EXPECT_NEAR(CropFillRules::cropDialogRatio(photo(3000, 4000), v), 0.6667, 1e-4);
    EXPECT_EQ(CropFillRules::cropDialogRatio(photo(4000, 4000), v), 1.5);
    EXPECT_EQ(CropFillRules::cropDialogRatio(photo(4000, 3000), page(152, 102)), 0) << "no ratio: a free shape";

    const auto [w, h] = CropFillRules::sheetSize(photo(3000, 4000), v);
    EXPECT_NEAR(w, 190 / (152.0 / 102.0), 1e-9);
    EXPECT_EQ(h, 190);

    for (const char *refused : {"0", "-2", "abc", "1.5", ""})
        EXPECT_FALSE(CropFillRules::copiesFromText(QString::fromLatin1(refused)).has_value()) << refused;
    EXPECT_EQ(CropFillRules::copiesFromText(QStringLiteral("12")), 12);

    const ProductVariationsModel open;
    EXPECT_FALSE(CropFillRules::copiesRefusal(0, open));
    EXPECT_FALSE(CropFillRules::copiesRefusal(100, open));
    EXPECT_EQ(CropFillRules::copiesRefusal(101, open),
              QString("Per il formato selezionato il numero massimo di foto da selezionare è 100"));
    ProductVariationsModel bounded;
    bounded.minCopy = 10;
    EXPECT_EQ(CropFillRules::copiesRefusal(9, bounded),
              QString("Per il formato selezionato il numero minimo di foto da selezionare è 10"));
}

} // namespace
