/*
 * Draws the styling icons in code, picking the strokes by name on a 24 by 24 grid that is scaled
 * to the requested size. One round-capped pen in the given colour serves nearly all of them, and
 * shapes stay unfilled unless a branch sets a brush. A name that matches no branch yields a fully
 * transparent icon of the same size.
 */
#include "composer/stylePanels/StyleIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace StyleIcons {

QIcon icon(const QString &name, const QColor &color, int size)
{
    // The pixmap has twice the logical size so that strokes stay sharp on dense screens: size 22
    // gives 44 by 44 pixels that still count as 22 by 22 for the painter.
    const qreal dpr = 2.0;
    QPixmap pm(int(size * dpr), int(size * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates and pen widths are grid units. At size 22 the factor is about 0.92,
    // so the 2-unit pen draws roughly 1.8 logical pixels wide.
    p.scale(size / 24.0, size / 24.0);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("plus")) {
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    } else if (name == QLatin1String("minus")) {
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
    } else if (name == QLatin1String("pencil")) {
        QPainterPath path;
        path.moveTo(5, 19);
        path.lineTo(6, 15);
        path.lineTo(16, 5);
        path.lineTo(19, 8);
        path.lineTo(9, 18);
        path.closeSubpath();
        p.drawPath(path);
    } else if (name == QLatin1String("heart")) {
        QPainterPath path;
        path.moveTo(12, 20);
        path.cubicTo(2, 13, 3, 4, 9, 5);
        path.cubicTo(11, 5.5, 12, 7, 12, 8);
        path.cubicTo(12, 7, 13, 5.5, 15, 5);
        path.cubicTo(21, 4, 22, 13, 12, 20);
        p.drawPath(path);
    } else if (name == QLatin1String("frame")) {
        p.drawRect(QRectF(4, 4, 16, 16));
        p.drawRect(QRectF(8, 8, 8, 8));
    } else if (name == QLatin1String("filter")) {
        p.drawEllipse(QPointF(9, 10), 5, 5);
        p.drawEllipse(QPointF(15, 10), 5, 5);
        p.drawEllipse(QPointF(12, 15), 5, 5);
    } else if (name == QLatin1String("shadow")) {
        // The translucent square goes first, without an outline, and the white one is painted over
        // it, so just its right and bottom edges remain visible as the shadow.
        p.setBrush(QColor(color.red(), color.green(), color.blue(), 90));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(8, 8, 13, 13), 2, 2);
        p.setPen(pen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4, 4, 13, 13), 2, 2);
    } else if (name == QLatin1String("border")) {
        p.setPen(QPen(color, 3));
        p.drawRect(QRectF(5, 5, 14, 14));
    } else if (name == QLatin1String("info")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7.5));
    } else if (name == QLatin1String("opacity")) {
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setBrush(color);
        QPainterPath half;
        half.moveTo(12, 4);
        // Qt measures arc angles anticlockwise from three o'clock, so this starts at the top and
        // sweeps down the left side: the left half is filled. The contrast icon uses -180 and
        // fills the right half.
        half.arcTo(QRectF(4, 4, 16, 16), 90, 180);
        half.closeSubpath();
        p.drawPath(half);
    } else if (name == QLatin1String("brightness")) {
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
            // Saving and restoring keeps the rotations from adding up; the eight rays stand at 0,
            // 45 and so on up to 315 degrees.
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 7), QPointF(0, 9));
            p.restore();
        }
    } else if (name == QLatin1String("contrast")) {
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setBrush(color);
        QPainterPath half;
        half.moveTo(12, 4);
        half.arcTo(QRectF(4, 4, 16, 16), 90, -180);
        half.closeSubpath();
        p.drawPath(half);
    } else if (name == QLatin1String("background") || name == QLatin1String("no-background")) {
        p.drawRect(QRectF(4, 5, 16, 14));
        QPainterPath hills;
        hills.moveTo(4, 17);
        hills.lineTo(10, 11);
        hills.lineTo(14, 15);
        hills.lineTo(16, 13);
        hills.lineTo(20, 17);
        p.drawPath(hills);
        if (name == QLatin1String("no-background"))
            p.drawLine(QPointF(3, 21), QPointF(21, 3));
    }
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

} // namespace StyleIcons
