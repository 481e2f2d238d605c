#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvElementComposer.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

// Geometry the editor cannot draw: a page without a width or a height, and
// elements or layout boxes whose picture would be far larger than any
// screen. Such pictures would take gigabytes and minutes to fill, so the
// canvas leaves them out and the editor says so when it opens; the project
// itself is kept as it is.
namespace geometrycheck {

// The largest side, in device pixels, of the picture one canvas item renders.
constexpr double kMaxPictureSide = 8192;

bool pageHasSize(const ComposerPageModel &page);
// Whether a box of this on-screen size (logical pixels, with the room the
// canvas keeps around it) can be painted at `dpr`.
bool fitsPicture(double width, double height, double dpr);

// The pages the editor cannot show whole: each page without a size, and
// each page holding a photo, text or design element or a layout box too
// large to paint. Labels as the editor names pages, in page order.
QStringList pagesWithBadGeometry(const QSizeF &window, double dpr);

} // namespace geometrycheck
