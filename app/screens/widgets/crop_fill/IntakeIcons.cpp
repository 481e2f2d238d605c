/*
 * Draws the icons as vector strokes and fills, so that one description serves each size and
 * colour. icon() asks pixmap() for a set of sizes; pixmap() prepares a transparent square, scales
 * the painter and lets draw() work in grid units. Nothing is cached, so each call paints again.
 */
#include "screens/widgets/crop_fill/IntakeIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace IntakeIcons {

namespace {

// Every icon is drawn on a 24 x 24 grid.
void draw(QPainter &p, Kind kind, const QColor &color)
{
    // The pen width is in grid units and scales with the icon: 2 units are 1.33 pixels at size 16
    // and 4 pixels at size 48. Coordinates stay between 2 and 22 so that half the stroke still
    // fits inside the grid.
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // There is no default branch, so a new Kind needs its own case here; without one its pixmap
    // stays transparent.
    switch (kind) {
    case Kind::Device:
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(9, 20), QPointF(15, 20));
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        p.drawEllipse(QPointF(9, 9), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(10, 11), QPointF(13, 13), QPointF(19, 8)}));
        break;
    case Kind::Crop:
        p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(6, 18), QPointF(22, 18)}));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(18, 6), QPointF(18, 22)}));
        break;
    case Kind::Rotate: {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 60 degrees and runs for 290, ending at 350, which leaves a 70 degree gap
        // on the right for the arrow head.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(20, 3);
        head.lineTo(20, 9);
        head.lineTo(14, 9);
        p.drawPath(head);
        break;
    }
    case Kind::Bin:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9, 6), QPointF(10, 3));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(14, 3), QPointF(15, 6));
        p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Kind::Plus:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Kind::Minus:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Kind::Cart:
        p.drawPolyline(QPolygonF(
            {QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 8), QPointF(6.5, 8)}));
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        break;
    case Kind::Warning: {
        QPainterPath t;
        t.moveTo(12, 3);
        t.lineTo(22, 20);
        t.lineTo(2, 20);
        t.closeSubpath();
        // The triangle is filled and outlined in the icon's colour first; the white pen comes
        // after it, so that the exclamation mark lies on top.
        p.setBrush(color);
        p.drawPath(t);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        // A single point becomes a round dot as wide as the pen, because of the round cap.
        p.drawPoint(QPointF(12, 17.2));
        break;
    }
    case Kind::ThumbDown: {
        // Set before both shapes, so that the cuff and the hand are filled alike.
        p.setBrush(color);
        p.drawRect(QRectF(3, 3, 4, 11));
        QPainterPath hand;
        hand.moveTo(9, 3);
        hand.lineTo(18, 3);
        hand.lineTo(21, 12);
        hand.lineTo(21, 14);
        hand.lineTo(14, 14);
        hand.lineTo(15, 20);
        hand.lineTo(13, 21);
        hand.lineTo(9, 14);
        hand.closeSubpath();
        p.drawPath(hand);
        break;
    }
    case Kind::Error:
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        // White replaces the icon's colour only after the disc is drawn, otherwise the disc would
        // get a white rim.
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 6.5), QPointF(12, 13.5));
        p.drawPoint(QPointF(12, 17.5));
        break;
    case Kind::Swap:
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(12, 3), QPointF(16, 7)}));
        p.drawPolyline(QPolygonF({QPointF(8, 17), QPointF(12, 21), QPointF(16, 17)}));
        break;
    case Kind::Page:
        p.drawRect(QRectF(5, 3, 14, 18));
        // The brush changes between the two rectangles: the page stays an outline and only the
        // inner square is filled.
        p.setBrush(color);
        p.drawRect(QRectF(8, 8, 8, 8));
        break;
    case Kind::Cancel:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
        break;
    case Kind::Back:
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
        break;
    }
}

} // namespace

QPixmap pixmap(Kind kind, int size, const QColor &color)
{
    QPixmap pm(size, size);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24 unit grid onto the requested size; draw() relies on this and knows nothing of
    // pixels.
    p.scale(size / 24.0, size / 24.0);
    draw(p, kind, color);
    return pm;
}

QIcon icon(Kind kind, const QColor &color)
{
    QIcon out;
    // Several sizes are stored so that QIcon can pick a close one instead of enlarging a small
    // pixmap.
    for (int size : {16, 24, 32, 48, 96})
        out.addPixmap(pixmap(kind, size, color));
    return out;
}

} // namespace IntakeIcons
