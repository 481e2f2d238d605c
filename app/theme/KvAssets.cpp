/*
 * Finds image assets, preferring the bundled resource over a plain path, and recolours icons.
 */
#include "theme/KvAssets.h"

#include <QFile>
#include <QPainter>

namespace KvAssets {

QString resolve(const QString &assetPath)
{
    // Already a resource path; another ":/" in front would break it.
    if (assetPath.startsWith(QLatin1Char(':')))
        return assetPath;
    const QString bundled = QStringLiteral(":/") + assetPath;
    return QFile::exists(bundled) ? bundled : assetPath;
}

QPixmap pixmap(const QString &assetPath)
{
    return QPixmap(resolve(assetPath));
}

QPixmap tinted(const QIcon &icon, int size, const QColor &color)
{
    QPixmap pm = icon.pixmap(size, size);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    // SourceIn takes the colour from the fill and scales its alpha by the icon's, so transparent
    // parts stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    return pm;
}

} // namespace KvAssets
