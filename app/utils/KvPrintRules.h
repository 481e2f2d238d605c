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
// Two shapes differ when their ratios lie more than 0.03 apart; a difference
// that is 0.03 as written (1.28 against 1.25) is in ratio, whatever the
// binary form of the two quotients makes of it. The prints screen, its
// tiles, the crop dialog and the cart all judge a shape by this one rule.
bool ratiosDiffer(double ratio1, double ratio2);
// The page ratio against long side / short side; a side of 0 is never out of
// ratio.
bool isOutOfRatio(double pageRatio, double side1, double side2);
// The count form: page ratio from the page's pixel size, photo ratio from the
// full-size image.
bool isOutOfRatio(const KvPhoto &photo, const ProductVariationsModel &variant);

struct Counts {
    qint64 whiteBands = 0; // out of ratio and not cropped
    qint64 lowQuality = 0;
};
Counts count(const std::vector<std::shared_ptr<KvPhoto>> &photos, const ProductVariationsModel &variant);

} // namespace KvPrintRules
