/*
 * Works out the format in pixels and whole centimetres from the product variant.
 */
#include "composer/panels/PagesPanelController.h"

#include <cmath>

PagesPanelController::Format PagesPanelController::format() const
{
    Format f;
    const qint64 dpi = productVariation.dpi.value_or(300);
    // A zero dpi from the backend would divide by zero.
    f.dpi = dpi > 0 ? dpi : 300;
    f.widthPx = productVariation.pageWidth.value_or(0);
    f.heightPx = productVariation.pageHeight.value_or(0);
    // At 300 dpi, 2480 px / 300 x 2.54 = 20.997, shown as 21.
    f.widthCm = qint64(std::round(double(f.widthPx) / double(f.dpi) * 2.54));
    f.heightCm = qint64(std::round(double(f.heightPx) / double(f.dpi) * 2.54));
    return f;
}
