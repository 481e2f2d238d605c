#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;

// Line icons of the customer's history screens (projects, orders,
// promotions), drawn in code on the same 24 by 24 grid as KvGlyphs.
namespace KvHistoryGlyphs {

enum class Glyph {
    Cart,
    Pencil,
    Bin,
    Copy,
    Download,
    Upload,
    Home,
    Search,
    BrokenImage,
    ArrowBack,
};

// Draws the glyph into `box` (square or not: it is centred at the box's
// smaller side).
void paint(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color);
QPixmap pixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio = 2.0);
QIcon icon(Glyph glyph, int size, const QColor &color);

} // namespace KvHistoryGlyphs
