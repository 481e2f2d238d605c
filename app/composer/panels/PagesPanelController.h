#pragma once

#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

// The product and variant the pages panel describes. The editor makes it
// once when it opens; the panel shows the variant's format, not the size of
// the page on show.
class PagesPanelController {
public:
    ProductVariationsModel productVariation;
    ProductDetailsModel productDetails;

    struct Format {
        qint64 dpi = 300;
        qint64 widthPx = 0;
        qint64 heightPx = 0;
        qint64 widthCm = 0;
        qint64 heightCm = 0;
    };
    // Pixels / dpi x 2.54, rounded half away from zero; a variant without
    // (or with a non-positive) dpi is taken at 300 dpi.
    Format format() const;
};
