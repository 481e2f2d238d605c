#pragma once

#include "composer/models/KvPhoto.h"
#include "services/models/ProductVariationsModel.h"
#include "utils/KvPrintRules.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

// The rules of the prints screen: the tile's ratio test, the counts, the
// automatic crop and the sheet the tile draws, and the one way a crop changes
// (which always makes the photo go up again).
namespace CropFillRules {

// The page size, the quality threshold, the low-quality test and the ratio
// rule are the prints rules of KvPrintRules, shared with the cart.

// The tile's test: millimetre page ratio against the thumbnail; a cropped
// photo never counts.
bool tileNotRatio(const KvPhoto &photo, const ProductVariationsModel &variant);

struct Counts {
    qint64 uncroppedOutOfRatio = 0;
    qint64 outOfRatio = 0;
    qint64 totalCopies = 0;
    qint64 lowQuality = 0;
    bool operator==(const Counts &) const = default;
};
Counts count(const KvPhotoList &photos, const ProductVariationsModel &variant);

// The centred crop that gives the photo the print's shape, the print turned
// like the photo.
KvAreaCrop automaticCrop(qint64 width, qint64 height, const ProductVariationsModel &variant);
// "Ritaglio automatico" on one photo: send type 41; a photo without crop
// gets the automatic one and goes up again, a cropped one keeps its crop.
void applyAutomaticCrop(KvPhoto &photo, const ProductVariationsModel &variant);
// "Applica bande bianche" on one photo: no crop, goes up again; the send
// type stays.
void removeCrop(KvPhoto &photo);
// The crop dialog's answer: an area (fractions left, top, right, bottom)
// crops with send type 41, none gives white bands with send type 40.
void setImageCropped(KvPhoto &photo, const std::optional<QRectF> &area);

// The print sheet the tile draws (long side 190), turned like the thumbnail.
std::pair<double, double> sheetSize(const KvPhoto &photo, const ProductVariationsModel &variant);
// The ratio the crop dialog holds: "aspect_ratio" turned like the thumbnail
// (0, a free shape, when the variant has none).
double cropDialogRatio(const KvPhoto &photo, const ProductVariationsModel &variant);

// A typed copy count that is taken: a whole number of 1 or more.
std::optional<qint64> copiesFromText(const QString &text);
// The refusal of the cart for a total outside the variant's bounds
// ("min_copy" 0, "max_copy" 100 when absent); none within them.
std::optional<QString> copiesRefusal(qint64 totalCopies, const ProductVariationsModel &variant);

} // namespace CropFillRules
