#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Image assets are named by their path in the asset tree
// ("assets/images/imgLoader.gif"); the bundled ones live in the resources.
namespace KvAssets {

// The path a file API can open: the bundled resource when there is one,
// else the path as given.
QString resolve(const QString &assetPath);
QPixmap pixmap(const QString &assetPath);
// `icon` drawn in one colour at `size` (its alpha kept).
QPixmap tinted(const QIcon &icon, int size, const QColor &color);

} // namespace KvAssets
