#pragma once

#include <QImage>
#include <QSizeF>

// Shows a photo only through the shape of a mask picture: where the mask is
// opaque the photo shows with the mask's alpha, and where the photo is
// transparent the mask's own colour shows (destination-atop, the photo being
// the destination).
namespace ImageMask {

// The size the mask picture is resolved at: each side truncated to whole
// pixels (the masked area keeps its fractional size).
QSize maskPixels(const QSizeF &area);
// `child` (already the size of `area` at `dpr`) masked by `mask`; a null mask
// (still loading, or failed) gives a transparent image: nothing of the
// photo shows.
QImage apply(const QImage &child, const QImage &mask, const QSizeF &area, qreal dpr = 1.0);

} // namespace ImageMask
