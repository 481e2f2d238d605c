/*
 * Draws the editor's icons by name, without image files. Both public functions end in draw(), a
 * chain of name comparisons that works in a fixed 24-unit grid; pixmap() scales its painter so
 * that this grid fills the requested size, and icon() collects pixmaps of several sizes. Nothing
 * is cached here, so each call paints anew. A name that matches no branch raises no error and
 * leaves the pixmap transparent.
 */
#include "composer/canvas/ComposerIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Expects a painter already scaled to the grid. Pen and brush may be left changed on return, so a
// caller that goes on painting must set its own.
void draw(QPainter &p, const QString &n, const QColor &c)
{
    // Drawn in a 24 x 24 box.
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The pen width is in grid units and scales with the icon: 1.8 becomes 1.2 pixels at size 16
    // and 3.6 at size 48.
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
    // Fills without an outline, so a bar measures exactly w by h, then puts the line pen and empty
    // brush back for the strokes that follow.
    auto bar = [&](double x, double y, double w, double h) {
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(x, y, w, h), 1, 1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    if (n == QLatin1String("home")) {
        QPainterPath path;
        path.moveTo(3, 11);
        path.lineTo(12, 3.5);
        path.lineTo(21, 11);
        p.drawPath(path);
        p.drawRect(QRectF(6, 10, 12, 10.5));
        p.drawRect(QRectF(10.3, 14, 3.4, 6.5));
    } else if (n == QLatin1String("undo") || n == QLatin1String("redo")) {
        p.save();
        if (n == QLatin1String("redo")) {
            // Redo is undo mirrored: x becomes 24 - x, so the arrow tip at 7 lands at 17. The
            // enclosing save and restore keep the flip inside this branch.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(8, 9);
        path.lineTo(15, 9);
        path.cubicTo(22, 9, 22, 19, 15, 19);
        path.lineTo(9, 19);
        p.drawPath(path);
        QPainterPath head;
        head.moveTo(11, 5);
        head.lineTo(7, 9);
        head.lineTo(11, 13);
        p.drawPath(head);
        p.restore();
    } else if (n.startsWith(QLatin1String("align-"))) {
        if (n == QLatin1String("align-left") || n == QLatin1String("align-hcenter")
            || n == QLatin1String("align-right")) {
            const double x = n.endsWith(QLatin1String("left")) ? 4 : n.endsWith(QLatin1String("right")) ? 20 : 12;
            line(x, 3, x, 21);
            const double w1 = 12, w2 = 7;
            // Gives a bar's left edge from its width. The 12-wide bar spans 6 to 18 in all three
            // icons; the 7-wide one starts at 6 (left), 8.5 (centre) or 11 (right).
            auto at = [&](double w) {
                return n.endsWith(QLatin1String("left")) ? x + 2
                    : n.endsWith(QLatin1String("right")) ? x - 2 - w
                                                         : x - w / 2;
            };
            bar(at(w1), 6, w1, 4);
            bar(at(w2), 14, w2, 4);
        } else {
            const double y = n.endsWith(QLatin1String("top")) ? 4 : n.endsWith(QLatin1String("bottom")) ? 20 : 12;
            line(3, y, 21, y);
            const double h1 = 12, h2 = 7;
            // The same rule turned on its side: it gives a bar's top edge from its height, again 2
            // units off the guide line for top and bottom.
            auto at = [&](double h) {
                return n.endsWith(QLatin1String("top"))   ? y + 2
                    : n.endsWith(QLatin1String("bottom")) ? y - 2 - h
                                                          : y - h / 2;
            };
            bar(6, at(h1), 4, h1);
            bar(14, at(h2), 4, h2);
        }
    } else if (n == QLatin1String("same-height") || n == QLatin1String("same-width")) {
        p.save();
        if (n == QLatin1String("same-width")) {
            // rotate() turns about the origin, so the grid's centre is moved there first and back
            // afterwards. The stem's end at (12, 4) lands at (4, 12), which makes the upright
            // arrow a level one.
            p.translate(12, 12);
            p.rotate(-90);
            p.translate(-12, -12);
        }
        line(12, 4, 12, 20);
        line(8, 4, 16, 4);
        line(8, 20, 16, 20);
        line(9.5, 7.5, 12, 5);
        line(14.5, 7.5, 12, 5);
        line(9.5, 16.5, 12, 19);
        line(14.5, 16.5, 12, 19);
        p.restore();
    } else if (n == QLatin1String("blocks")) {
        p.drawRect(QRectF(3.5, 12.5, 8, 8));
        p.drawRect(QRectF(12.5, 12.5, 8, 8));
        p.drawRect(QRectF(8, 3.5, 8, 8));
    } else if (n == QLatin1String("eye")) {
        QPainterPath path;
        path.moveTo(2, 12);
        // A quadratic curve gets only halfway to its control point, so the lids peak at y 7 and 17
        // and leave room for the pupil, which has a radius of 3.2.
        path.quadTo(12, 2, 22, 12);
        path.quadTo(12, 22, 2, 12);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
    } else if (n == QLatin1String("arrow-down") || n == QLatin1String("prev") || n == QLatin1String("next")) {
        QPainterPath path;
        if (n == QLatin1String("arrow-down")) {
            path.moveTo(6, 9);
            path.lineTo(12, 15);
            path.lineTo(18, 9);
        } else if (n == QLatin1String("prev")) {
            path.moveTo(15, 5);
            path.lineTo(8, 12);
            path.lineTo(15, 19);
        } else {
            path.moveTo(9, 5);
            path.lineTo(16, 12);
            path.lineTo(9, 19);
        }
        p.drawPath(path);
    } else if (n == QLatin1String("photos") || n == QLatin1String("broken-image")) {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        QPainterPath hill;
        hill.moveTo(4, 17);
        hill.lineTo(9.5, 11);
        hill.lineTo(13, 14.5);
        hill.lineTo(15.5, 12);
        hill.lineTo(20, 17);
        p.drawPath(hill);
        p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
        if (n == QLatin1String("broken-image"))
            line(4, 20, 20, 4);
    } else if (n == QLatin1String("layout")) {
        p.drawRect(QRectF(3.5, 4.5, 17, 15));
        line(12, 4.5, 12, 19.5);
        line(12, 12, 20.5, 12);
    } else if (n == QLatin1String("backgrounds")) {
        p.drawRect(QRectF(3.5, 4.5, 17, 15));
        for (int i = 0; i < 4; ++i)
            line(3.5 + i * 5, 19.5, 8.5 + i * 5, 14.5 - 0.0);
        line(3.5, 14.5, 13.5, 4.5);
        line(8.5, 19.5, 20.5, 7.5);
    } else if (n == QLatin1String("text")) {
        line(5, 5, 19, 5);
        line(12, 5, 12, 20);
        line(9, 20, 15, 20);
    } else if (n == QLatin1String("quote")) {
        // The dots are filled and also stroked, so half the pen width adds to the radius: 2.6 +
        // 0.9 = 3.5.
        p.setBrush(c);
        p.drawEllipse(QPointF(7.5, 9), 2.6, 2.6);
        p.drawEllipse(QPointF(16, 9), 2.6, 2.6);
        p.setBrush(Qt::NoBrush);
        line(9.8, 9.5, 6.5, 15.5);
        line(18.3, 9.5, 15, 15.5);
    } else if (n == QLatin1String("design")) {
        QPainterPath star;
        // Ten corners, 36 degrees apart, alternate between radius 9 and 4.2, giving five points.
        // The y axis runs downwards, so the start angle of -90 degrees puts the first corner at
        // the top, at (12, 3.5).
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 4.2 : 9;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
    } else if (n == QLatin1String("trash")) {
        line(4, 6.5, 20, 6.5);
        p.drawRect(QRectF(9, 3.5, 6, 3));
        QPainterPath can;
        // The outline stays open at the top, where the lid line drawn above already closes it.
        can.moveTo(6, 6.5);
        can.lineTo(7.3, 20.5);
        can.lineTo(16.7, 20.5);
        can.lineTo(18, 6.5);
        p.drawPath(can);
        line(10, 10, 10, 17);
        line(14, 10, 14, 17);
    } else if (n == QLatin1String("thumb-down")) {
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(3, 4, 4, 11));
        QPainterPath hand;
        hand.moveTo(8, 4);
        hand.lineTo(18, 4);
        hand.quadTo(21, 4, 21, 7);
        hand.lineTo(20, 13);
        hand.quadTo(19.5, 15, 17, 15);
        hand.lineTo(13.5, 15);
        hand.lineTo(14, 19);
        hand.quadTo(14, 21, 12, 21);
        hand.lineTo(8, 15);
        hand.closeSubpath();
        p.drawPath(hand);
    } else if (n == QLatin1String("warning")) {
        QPainterPath tri;
        tri.moveTo(12, 3);
        tri.lineTo(22, 20.5);
        tri.lineTo(2, 20.5);
        tri.closeSubpath();
        p.drawPath(tri);
        line(12, 9, 12, 14.5);
        // With its stroke the dot reaches up to 15.8, while the round cap of the bar above ends at
        // 15.4, so a narrow gap keeps them apart.
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 17.5), 0.8, 0.8);
    } else if (n == QLatin1String("cart")) {
        QPainterPath cart;
        // Left open on purpose of shape: the path starts at the handle and ends at the basket's
        // rim, and closing it would add a line between the two.
        cart.moveTo(2.5, 4);
        cart.lineTo(5.5, 4);
        cart.lineTo(8, 15.5);
        cart.lineTo(19, 15.5);
        cart.lineTo(21, 7.5);
        cart.lineTo(6.5, 7.5);
        p.drawPath(cart);
        p.drawEllipse(QPointF(9.5, 19.5), 1.4, 1.4);
        p.drawEllipse(QPointF(17.5, 19.5), 1.4, 1.4);
    }
}

} // namespace

namespace ComposerIcons {

// Here size is in logical pixels: size 24 at dpr 2 gives a 48 by 48 pixmap that still draws as 24
// wide.
QPixmap pixmap(const QString &name, int size, const QColor &color, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    // Must come before the painter is opened, so that it works in logical units and the scale
    // below needs size alone, not dpr.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, and the icons cover only part of it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p, name, color);
    return pm;
}

// The pixmaps are made at dpr 1, so each is exactly s pixels wide. QIcon picks among them and
// scales down but not up; a 24-wide icon on a screen of ratio 2 can use the 48 one.
QIcon icon(const QString &name, const QColor &color)
{
    QIcon icon;
    for (int s : {16, 18, 22, 24, 32, 48})
        icon.addPixmap(pixmap(name, s, color));
    return icon;
}

} // namespace ComposerIcons
