#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class KvPhoto;
struct ProductVariationsModel;

// The quality rules of photo prints: the page size of a format in pixels,
// the pixel count below which a print is of low quality, and when a photo's
// shape differs from the format's. The prints screen counts with them, and
// the cart recounts a prints line with them when two orders of one format
// are joined.
namespace KvPrintRules {

// Page width and height in pixels: millimetres x dpi (254 when absent) / 25.4,
// fraction dropped; 0 for a side the format does not give.
std::pair<qint64, qint64> pagePixels(const ProductVariationsModel &variant);
// The format's "pix_yellow" when present, else the page's pixel area.
qint64 qualityThreshold(const ProductVariationsModel &variant);
// Pixels of the photo that get printed (the crop's share when it has one).
qint64 printedPixels(const KvPhoto &photo);
// A count equal to the threshold is not low.
bool isLowQuality(const KvPhoto &photo, const ProductVariationsModel &variant);
// The count form: page ratio from the page's pixel size, photo ratio from the
// full-size image; a difference of 0.03 or less is in ratio.
bool isOutOfRatio(const KvPhoto &photo, const ProductVariationsModel &variant);

struct Counts {
    qint64 whiteBands = 0; // out of ratio and not cropped
    qint64 lowQuality = 0;
};
Counts count(const std::vector<std::shared_ptr<KvPhoto>> &photos, const ProductVariationsModel &variant);

} // namespace KvPrintRules
