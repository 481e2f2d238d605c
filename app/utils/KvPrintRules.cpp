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
    return qint64(std::floor((double(w) * photo.AreaCrop->width) * (double(h) * photo.AreaCrop->height)));
}

bool isLowQuality(const KvPhoto &photo, const ProductVariationsModel &variant)
{
    return printedPixels(photo) < qualityThreshold(variant);
}

bool isOutOfRatio(const KvPhoto &photo, const ProductVariationsModel &variant)
{
    const auto [pw, ph] = pagePixels(variant);
    const qint64 w = photo.WidthPhoto_ORIG;
    const qint64 h = photo.HeightPhoto_ORIG;
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0)
        return false;
    const double pageRatio = double(pw) / double(ph);
    const double photoRatio = double(std::max(w, h)) / double(std::min(w, h));
    // A tiny slack keeps a difference of exactly 0.03 in ratio despite the
    // binary form of the two quotients.
    return std::abs(pageRatio - photoRatio) > 0.03 + 1e-9;
}

Counts count(const std::vector<std::shared_ptr<KvPhoto>> &photos, const ProductVariationsModel &variant)
{
    Counts out;
    for (const auto &photo : photos) {
        if (!photo)
            continue;
        if (isLowQuality(*photo, variant))
            ++out.lowQuality;
        if (!photo->AreaCrop && isOutOfRatio(*photo, variant))
            ++out.whiteBands;
    }
    return out;
}

} // namespace KvPrintRules
