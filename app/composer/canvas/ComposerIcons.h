#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The editor's small line icons, drawn from vector shapes so they stay sharp
// at any size: "home", "undo", "redo", "align-left", "align-hcenter",
// "align-right", "align-top", "align-vcenter", "align-bottom", "same-width",
// "same-height", "blocks", "eye", "arrow-down", "photos", "layout",
// "backgrounds", "text", "quote", "design", "trash", "thumb-down", "warning",
// "broken-image", "prev", "next", "cart".
namespace ComposerIcons {
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal dpr = 1.0);
QIcon icon(const QString &name, const QColor &color = QColor(0x44, 0x44, 0x44));
} // namespace ComposerIcons
