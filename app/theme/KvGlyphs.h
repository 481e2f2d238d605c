#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The small line icons of the views (arrows, mail, account, cart, stars),
// drawn from paths so that they stay sharp at every size and take any colour.
namespace KvGlyphs {

enum class Glyph {
    ChevronDown,
    ChevronRight,
    ChevronLeft,
    ArrowBack,
    ArrowForward,
    Mail,
    AccountCircle,
    CartOutline,
    Exit,
    BrokenImage,
    StarFull,
    StarHalf,
    StarEmpty,
};

QPixmap pixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio = 2.0);
QIcon icon(Glyph glyph, int size, const QColor &color);

} // namespace KvGlyphs
