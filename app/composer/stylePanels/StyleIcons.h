#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Line icons of the styling panels and header bars: "plus", "minus",
// "pencil", "heart", "frame", "filter", "shadow", "border", "info",
// "opacity", "brightness", "contrast", "background", "no-background".
namespace StyleIcons {
QIcon icon(const QString &name, const QColor &color = QColor(0x44, 0x44, 0x44), int size = 22);
} // namespace StyleIcons
