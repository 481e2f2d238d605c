/*
 * Decides how a photo fits a print variant: whether its shape matches the page, how it is cropped,
 * how large its sheet is drawn, and which copy counts are accepted. The functions keep no state;
 * they read the variant and either return a value or change the photo passed in. Page shape comes
 * from millimetreRatio(), where 0 means unknown, so callers test for it before dividing. Each
 * replaced or removed crop also sets photo_id to 0, which is what sends the photo up again.
 */
#include "screens/widgets/crop_fill/CropFillRules.h"

#include <cmath>

namespace CropFillRules {

namespace {

constexpr double kSheetLongSide = 190;

double millimetreRatio(const ProductVariationsModel &variant)
{
    // An absent or zero page height gives 0 instead of a division by zero, and an absent width
    // also ends as 0.
    const double height = double(variant.pageHeight.value_or(0));
    return height == 0 ? 0 : double(variant.pageWidth.value_or(0)) / height;
}

} // namespace

bool tileNotRatio(const KvPhoto &photo, const ProductVariationsModel &variant)
{
    if (photo.AreaCrop)
        return false;
    return KvPrintRules::isOutOfRatio(millimetreRatio(variant), double(photo.WidthPhoto_TMB),
                                      double(photo.HeightPhoto_TMB));
}

Counts count(const KvPhotoList &photos, const ProductVariationsModel &variant)
{
    Counts counts;
    for (const auto &photo : photos) {
        // Null entries are skipped and add nothing to the four counts.
        if (!photo)
            continue;
        counts.totalCopies += photo->n_copy;
        if (KvPrintRules::isLowQuality(*photo, variant))
            ++counts.lowQuality;
        // This test also counts cropped photos; the inner check separates those still without a
        // crop, so uncroppedOutOfRatio never exceeds outOfRatio.
        if (KvPrintRules::isOutOfRatio(*photo, variant)) {
            ++counts.outOfRatio;
            if (!photo->AreaCrop)
                ++counts.uncroppedOutOfRatio;
        }
    }
    return counts;
}

KvAreaCrop automaticCrop(qint64 width, qint64 height, const ProductVariationsModel &variant)
{
    KvAreaCrop crop(0, 0, 1, 1);
    const double r = millimetreRatio(variant);
    // Without usable sizes the crop stays the whole picture.
    if (width <= 0 || height <= 0 || r <= 0)
        return crop;
    const double p = double(width) / double(height);
    // With a 150 x 100 page r is 1.5, so t is 1.5 for a landscape photo and 0.667 for a portrait
    // one. A 4000 x 3000 photo has p = 1.333, below t, so top becomes (1 - 0.889) / 2 = 0.056 and
    // height 0.889: 4000 x 2667 pixels remain, again 1.5.
    const double t = width >= height ? r : 1 / r;
    if (p > t)
        crop.left = (1 - t / p) / 2;
    else if (p < t)
        crop.top = (1 - p / t) / 2;
    crop.width = 1 - 2 * crop.left;
    crop.height = 1 - 2 * crop.top;
    return crop;
}

void applyAutomaticCrop(KvPhoto &photo, const ProductVariationsModel &variant)
{
    // Set before the early return, so a photo that keeps its crop changes send type too, but not
    // its photo_id.
    photo.type_send = 41;
    if (photo.AreaCrop)
        return;
    photo.AreaCrop = automaticCrop(photo.WidthPhoto_ORIG, photo.HeightPhoto_ORIG, variant);
    photo.photo_id = 0;
}

void removeCrop(KvPhoto &photo)
{
    photo.AreaCrop.reset();
    photo.photo_id = 0;
}

void setImageCropped(KvPhoto &photo, const std::optional<QRectF> &area)
{
    if (area) {
        // KvAreaCrop takes top before left, then width and height, so the edges of the rectangle
        // are turned into sizes here.
        photo.AreaCrop =
            KvAreaCrop(area->top(), area->left(), area->right() - area->left(), area->bottom() - area->top());
        photo.type_send = 41;
    } else {
        photo.AreaCrop.reset();
        photo.type_send = 40;
    }
    photo.photo_id = 0;
}

std::pair<double, double> sheetSize(const KvPhoto &photo, const ProductVariationsModel &variant)
{
    const double r = millimetreRatio(variant);
    if (r <= 0)
        return {kSheetLongSide, kSheetLongSide};
    // A 150 x 100 page gives 190 x 126.7, or 126.7 x 190 for an upright thumbnail; a square
    // thumbnail takes the lying sheet.
    if (photo.HeightPhoto_TMB > photo.WidthPhoto_TMB)
        return {kSheetLongSide / r, kSheetLongSide};
    return {kSheetLongSide, kSheetLongSide / r};
}

double cropDialogRatio(const KvPhoto &photo, const ProductVariationsModel &variant)
{
    double ratio = variant.aspectRatio.value_or(0);
    if (ratio <= 0 || photo.HeightPhoto_TMB <= 0)
        return 0;
    const double a = double(photo.WidthPhoto_TMB) / double(photo.HeightPhoto_TMB);
    // The ratio is inverted only when photo and page lie in opposite directions: 1.5 with a 300 x
    // 400 thumbnail becomes 0.667. A square thumbnail leaves it as it is.
    if ((a < 1 && ratio > 1) || (a > 1 && ratio < 1))
        ratio = 1 / ratio;
    return ratio;
}

std::optional<qint64> copiesFromText(const QString &text)
{
    bool ok = false;
    // Empty text, "2.5" and a number too large for 64 bits all fail the conversion, while " 12 "
    // gives 12.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

std::optional<QString> copiesRefusal(qint64 totalCopies, const ProductVariationsModel &variant)
{
    const qint64 min = variant.minCopy.value_or(0);
    const qint64 max = variant.maxCopy.value_or(100);
    // Both bounds are inclusive: with the defaults, 100 copies pass and 101 are refused.
    if (totalCopies < min)
        return QStringLiteral("Per il formato selezionato il numero minimo di foto da selezionare è ")
            + QString::number(min);
    if (totalCopies > max)
        return QStringLiteral("Per il formato selezionato il numero massimo di foto da selezionare è ")
            + QString::number(max);
    return std::nullopt;
}

} // namespace CropFillRules
