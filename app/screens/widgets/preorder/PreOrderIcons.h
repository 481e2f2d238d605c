#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The line icons of the cart, drawn from paths so they stay sharp at any
// size and take any colour.
namespace PreOrderIcons {

enum class Kind { Bin, Pencil, Eye, House, Plus, Cart, ArrowUp, ArrowDown, NoPhoto, BrokenImage };

QPixmap pixmap(Kind kind, int size, const QColor &color, qreal devicePixelRatio = 2.0);
QIcon icon(Kind kind, int size, const QColor &color);

} // namespace PreOrderIcons
