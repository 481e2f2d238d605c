/*
 * Judges photos against a print format by pixel count and by shape. count() runs both tests on
 * each photo: one compares printedPixels() with qualityThreshold(), the other reduces page and
 * photo to ratios for ratiosDiffer(). Both can rest on pagePixels(), so a change to its rounding
 * can move either verdict.
 */
#include "utils/KvPrintRules.h"

#include "composer/models/KvPhoto.h"
#include "services/models/ProductVariationsModel.h"

#include <algorithm>
#include <cmath>

namespace KvPrintRules {

std::pair<qint64, qint64> pagePixels(const ProductVariationsModel &variant)
{
    const qint64 dpi = variant.dpi.value_or(254);
    const auto side = [dpi](const std::optional<qint64> &mm) -> qint64 {
        // The fraction is dropped per side, before an area or ratio is taken: 100 mm at 300 dpi is
        // 1181.1, so 1181.
        return qint64(std::floor(double(mm.value_or(0) * dpi) / 25.4));
    };
    return {side(variant.pageWidth), side(variant.pageHeight)};
}

qint64 qualityThreshold(const ProductVariationsModel &variant)
{
    if (variant.pixYellow)
        return *variant.pixYellow;
    const auto [w, h] = pagePixels(variant);
    return w * h;
}

qint64 printedPixels(const KvPhoto &photo)
{
    const qint64 w = photo.WidthPhoto_ORIG;
    const qint64 h = photo.HeightPhoto_ORIG;
    if (!photo.AreaCrop)
        return w * h;
    // The crop's width and height are fractions of the full image: 0.5 by 0.5 of 4000 x 3000
    // leaves 3,000,000 pixels.
    return qint64(std::floor((double(w) * photo.AreaCrop->width) * (double(h) * photo.AreaCrop->height)));
}

bool isLowQuality(const KvPhoto &photo, const ProductVariationsModel &variant)
{
    return printedPixels(photo) < qualityThreshold(variant);
}

bool ratiosDiffer(double ratio1, double ratio2)
{
    constexpr double tolerance = 0.03;
    // The quotients carry rounding errors of about 1e-16 each; whole pixel
    // and millimetre sizes never come closer than about 1e-8 to the bound
    // without reaching it, so this slack only absorbs the rounding.
    constexpr double slack = 1e-9;
    return std::abs(ratio1 - ratio2) > tolerance + slack;
}

bool isOutOfRatio(double pageRatio, double side1, double side2)
{
    // Ordering the sides makes the photo's orientation irrelevant: 3000 x 4000 and 4000 x 3000
    // both give 1.333.
    const double longSide = std::max(side1, side2);
    const double shortSide = std::min(side1, side2);
    if (shortSide <= 0)
        return false;
    return ratiosDiffer(pageRatio, longSide / shortSide);
}

bool isOutOfRatio(const KvPhoto &photo, const ProductVariationsModel &variant)
{
    const auto [pw, ph] = pagePixels(variant);
    const double pageRatio = ph == 0 ? 0 : double(pw) / double(ph);
    return isOutOfRatio(pageRatio, double(photo.WidthPhoto_ORIG), double(photo.HeightPhoto_ORIG));
}

Counts count(const std::vector<std::shared_ptr<KvPhoto>> &photos, const ProductVariationsModel &variant)
{
    Counts out;
    for (const auto &photo : photos) {
        if (!photo)
            continue;
        if (isLowQuality(*photo, variant))
            ++out.lowQuality;
        // A cropped photo is left out here but can still count as low quality above; an uncropped
        // one can count in both.
        if (!photo->AreaCrop && isOutOfRatio(*photo, variant))
            ++out.whiteBands;
    }
    return out;
}

} // namespace KvPrintRules
