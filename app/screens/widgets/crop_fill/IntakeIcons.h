#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The small line icons of the photo screens, drawn in one colour so that a
// button can tint them like its text.
namespace IntakeIcons {

enum class Kind { Device, Crop, Rotate, Bin, Plus, Minus, Cart, Warning, ThumbDown, Error, Swap, Page, Cancel, Back };

QPixmap pixmap(Kind kind, int size, const QColor &color);
QIcon icon(Kind kind, const QColor &color = Qt::black);

} // namespace IntakeIcons
