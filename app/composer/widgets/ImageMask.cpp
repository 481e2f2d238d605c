/*
 * Paints the photo first and the scaled mask second, because the composition mode works on what
 * the image already holds.
 */
#include "composer/widgets/ImageMask.h"

#include <QPainter>

namespace ImageMask {

QSize maskPixels(const QSizeF &area)
{
    // Conversion to int drops the fraction and the clamp turns a negative side into 0: 99.8 by -3
    // gives 99 by 0, which apply() treats as empty.
    return QSize(std::max(0, int(area.width())), std::max(0, int(area.height())));
}

QImage apply(const QImage &child, const QImage &mask, const QSizeF &area, qreal dpr)
{
    QImage out(child.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    const QSize pixels = maskPixels(area);
    if (mask.isNull() || pixels.isEmpty())
        return out;
    const QImage resolved = mask.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage(0, 0, child);
    p.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), area), resolved);
    return out;
}

} // namespace ImageMask
