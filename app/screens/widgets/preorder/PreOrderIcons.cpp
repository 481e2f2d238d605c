/*
 * Paints the cart's icons from strokes on a small fixed grid. pixmap prepares a transparent
 * square, scales the painter so the grid fills it, and lets draw stroke the shape of the asked
 * kind; icon wraps one such pixmap. Nothing is kept between calls, so each call paints anew.
 */
#include "screens/widgets/preorder/PreOrderIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace PreOrderIcons {

namespace {

// Every glyph is drawn on a 24 x 24 grid.
void draw(QPainter &p, Kind kind, const QColor &color)
{
    // The width is in grid units and grows with the icon: 2 at size 24, 4 at size 48. Round caps
    // let lines drawn separately meet cleanly at a shared end.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A kind without a case here would come out as an empty, transparent picture.
    switch (kind) {
    case Kind::Bin:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9, 6), QPointF(10, 3));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(14, 3), QPointF(15, 6));
        // The body is left open at the top, where the wider lid line at y = 6 closes it.
        p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Kind::Pencil: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(5, 15);
        path.lineTo(16, 4);
        path.lineTo(20, 8);
        path.lineTo(9, 19);
        path.closeSubpath();
        p.drawPath(path);
        // Runs parallel to the pencil's blunt end, with both ends exactly on the long sides.
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
        break;
    }
    case Kind::Eye: {
        QPainterPath path;
        path.moveTo(2, 12);
        // A quadratic curve goes only halfway to its control point, so the lids reach y = 7 and y
        // = 17 and clear the circle, which spans 9 to 15.
        path.quadTo(12, 2, 22, 12);
        path.quadTo(12, 22, 2, 12);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case Kind::House:
        p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(12, 3), QPointF(21, 11)}));
        p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(5, 21), QPointF(19, 21), QPointF(19, 9)}));
        p.drawRect(QRectF(10, 14, 4, 7));
        break;
    case Kind::Plus:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Kind::Cart:
        p.drawPolyline(
            QPolygonF({QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 7), QPointF(6, 7)}));
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        break;
    case Kind::ArrowUp:
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(12, 8), QPointF(19, 15)}));
        break;
    case Kind::ArrowDown:
        p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(12, 16), QPointF(19, 9)}));
        break;
    case Kind::NoPhoto:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawLine(QPointF(8, 7), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(16, 7));
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Kind::BrokenImage:
        // The two halves of the frame leave gaps at the sides, and the zigzag below joins the ends
        // of the upper half.
        p.drawPolyline(QPolygonF({QPointF(4, 12), QPointF(4, 4), QPointF(20, 4), QPointF(20, 10)}));
        p.drawPolyline(QPolygonF({QPointF(20, 14), QPointF(20, 20), QPointF(4, 20), QPointF(4, 16)}));
        p.drawPolyline(QPolygonF({QPointF(4, 12), QPointF(9, 15), QPointF(13, 11), QPointF(17, 13), QPointF(20, 10)}));
        break;
    }
}

} // namespace

QPixmap pixmap(Kind kind, int size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap out(QSize(size, size) * devicePixelRatio);
    // Set before the painter opens, so that it works in logical units: size 12 at ratio 2 has 24
    // pixels, yet the scale below is 12 / 24 = 0.5.
    out.setDevicePixelRatio(devicePixelRatio);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p, kind, color);
    return out;
}

QIcon icon(Kind kind, int size, const QColor &color)
{
    return QIcon(pixmap(kind, size, color));
}

} // namespace PreOrderIcons
