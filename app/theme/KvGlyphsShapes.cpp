/*
 * Draws each icon as strokes and fills on a 24 by 24 grid, leaving size and place to the transform
 * already set on the painter. Control enters through draw(), which sets the style's pen and an
 * empty brush and then calls the drawing; drawings count on that state and change it where they
 * need a fill or another stroke. Many branch on the style to pick a variant, and related ones
 * share a helper or call each other and add a line. Pen and brush are left as the drawing last set
 * them, so the caller saves the painter or discards it.
 */
#include "theme/KvGlyphsShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace KvGlyphs::shapes {

namespace {

// Widths are in grid units and grow with the painter's scale: 1.8 on a picture 48 pixels wide is
// 3.6 pixels. There is no default case, so a style added to the enum without a case here gets 2.0.
double strokeWidth(Style style)
{
    switch (style) {
    case Style::Shop:
    case Style::History:
        return 2.2;
    case Style::Editor:
    case Style::Panel:
        return 1.8;
    case Style::Photo:
    case Style::Order:
    case Style::Styling:
        break;
    }
    return 2.0;
}

// The round cap matters beyond looks: drawPoint() with this pen gives a round dot as wide as the
// stroke, which info() relies on.
QPen stroke(Style style, const QColor &color)
{
    return QPen(color, strokeWidth(style), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void line(QPainter &p, double x1, double y1, double x2, double y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Open or closed outlines through the given points.
void polyline(QPainter &p, std::initializer_list<QPointF> points)
{
    // Neither closes the outline nor fills it, whatever the brush, unlike drawPath(), which fills
    // even an open path when a brush is set.
    p.drawPolyline(QPolygonF(points));
}

// Returns the path open, so callers can close it or go on with moveTo() for a separate piece. One
// path is stroked in one go, so a half-transparent colour does not get darker where its pieces
// cross. An empty list gives an empty path.
QPainterPath pathThrough(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    return path;
}

// The rating star: five points of radius 10.5 around (12, 12.8).
QPainterPath ratingStar()
{
    QPainterPath s;
    for (int i = 0; i < 10; ++i) {
        // Even steps are the tips and odd ones the notches, 36 degrees apart. The angle starts at
        // -90 degrees, which is up because y grows downwards: step 0 lands on (12, 2.3), step 5 on
        // the lower notch at (12, 17.4).
        const double r = (i % 2 == 0) ? 10.5 : 4.6;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(12 + r * std::cos(a), 12.8 + r * std::sin(a));
        if (i == 0)
            s.moveTo(pt);
        else
            s.lineTo(pt);
    }
    s.closeSubpath();
    return s;
}

// The editor's filled bar of the align tools, drawn without a stroke.
void bar(QPainter &p, const QColor &c, const QRectF &r)
{
    // The pen is put back because the callers go on drawing with it. Without NoPen, the editor's
    // stroke of 1.8 would make a bar of 4 come out 5.8 thick.
    const QPen pen = p.pen();
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, 1, 1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

// A line at x with two bars, of 12 and 7, against it: at its right (+1), centred
// on it (0) or at its left (-1).
void alignColumn(QPainter &p, const QColor &c, double x, int side)
{
    line(p, x, 3, x, 21);
    // Gives a bar's left edge from its width. With x 4 and side 1 both bars start at 6; with x 12
    // and side 0 they start at 6 and 8.5; with x 20 and side -1 they start at 6 and 11, so both
    // end at 18, 2 short of the line.
    auto at = [&](double w) { return side > 0 ? x + 2 : side < 0 ? x - 2 - w : x - w / 2; };
    bar(p, c, QRectF(at(12), 6, 12, 4));
    bar(p, c, QRectF(at(7), 14, 7, 4));
}

// The same as alignColumn() with the axes exchanged: a line across at y, and two upright bars of
// heights 12 and 7 placed below it (+1), centred on it (0) or above it (-1).
void alignRow(QPainter &p, const QColor &c, double y, int side)
{
    line(p, 3, y, 21, y);
    auto at = [&](double h) { return side > 0 ? y + 2 : side < 0 ? y - 2 - h : y - h / 2; };
    bar(p, c, QRectF(6, at(12), 4, 12));
    bar(p, c, QRectF(14, at(7), 4, 7));
}

// The editor's undo arrow; redo is its mirror.
void undoArrow(QPainter &p)
{
    QPainterPath path;
    path.moveTo(8, 9);
    path.lineTo(15, 9);
    // The bend runs from (15, 9) to (15, 19). Its control points lie at x 22, but the curve itself
    // reaches only 20.25.
    path.cubicTo(22, 9, 22, 19, 15, 19);
    path.lineTo(9, 19);
    p.drawPath(path);
    p.drawPath(pathThrough({{11, 5}, {7, 9}, {11, 13}}));
}

// The editor's height measure; the width measure is it turned.
void heightMeasure(QPainter &p)
{
    line(p, 12, 4, 12, 20);
    line(p, 8, 4, 16, 4);
    line(p, 8, 20, 16, 20);
    // The arrow tips stop at 5 and 19, one unit inside the end strokes at 4 and 20, so that the
    // heads stay apart from them.
    line(p, 9.5, 7.5, 12, 5);
    line(p, 14.5, 7.5, 12, 5);
    line(p, 9.5, 16.5, 12, 19);
    line(p, 14.5, 16.5, 12, 19);
}

// The content panels' sheet with a folded corner.
void sheet(QPainter &p)
{
    // The outline already has the slanted edge from (14, 3) to (19, 8); the two lines after it add
    // the folded flap. The sheet runs from 6 to 19, so its middle is at x 12.5, where the page
    // drawings put their signs.
    QPainterPath page;
    page.moveTo(6, 3);
    page.lineTo(14, 3);
    page.lineTo(19, 8);
    page.lineTo(19, 21);
    page.lineTo(6, 21);
    page.closeSubpath();
    p.drawPath(page);
    line(p, 14, 3, 14, 8);
    line(p, 14, 8, 19, 8);
}

// The styling panels' picture with hills.
void landscape(QPainter &p)
{
    p.drawRect(QRectF(4, 5, 16, 14));
    // The ridge starts and ends on the frame's sides, at x 4 and 20, so both have to move
    // together.
    p.drawPath(pathThrough({{4, 17}, {10, 11}, {14, 15}, {16, 13}, {20, 17}}));
}

// Fills one half of a circle of radius 8. The arc starts at the top, at 90 degrees, and Qt counts
// positive angles counter-clockwise: a sweep of 180 fills the left half, -180 the right.
void halfDisc(QPainter &p, const QColor &color, double sweep)
{
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.setBrush(color);
    QPainterPath half;
    // Starts at the arc's own first point, so arcTo() adds no connecting line; closing the path
    // then draws the diameter.
    half.moveTo(12, 4);
    half.arcTo(QRectF(4, 4, 16, 16), 90, sweep);
    half.closeSubpath();
    p.drawPath(half);
}

QColor faint(const QColor &c)
{
    // Sets the alpha to 90 of 255, about 35 percent, and drops whatever alpha the given colour
    // had.
    return QColor(c.red(), c.green(), c.blue(), 90);
}

} // namespace

// The drawings don't set up the painter themselves, so this has to come first. An empty brush is
// part of that: with a brush left over from before, the outlines would come out filled.
void draw(QPainter &p, Drawing drawing, Style style, const QColor &color)
{
    p.setPen(stroke(style, color));
    p.setBrush(Qt::NoBrush);
    drawing(p, style, color);
}

// The cart's variant is 14 wide and 7 deep, the others are 12 by 6. chevronUp() mirrors both about
// y 12, so a pair that opens and closes something stays level.
void chevronDown(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Order)
        polyline(p, {{5, 9}, {12, 16}, {19, 9}});
    else
        p.drawPath(pathThrough({{6, 9}, {12, 15}, {18, 9}}));
}

void chevronUp(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Order) {
        polyline(p, {{5, 15}, {12, 8}, {19, 15}});
        return;
    }
    line(p, 6, 15, 12, 9);
    line(p, 12, 9, 18, 15);
}

// The editor's arrow is 7 by 14, the others 6 by 12. chevronRight() holds the same points mirrored
// about x 12, so a change here needs its twin there.
void chevronLeft(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Editor)
        p.drawPath(pathThrough({{15, 5}, {8, 12}, {15, 19}}));
    else
        p.drawPath(pathThrough({{15, 6}, {9, 12}, {15, 18}}));
}

void chevronRight(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Editor)
        p.drawPath(pathThrough({{9, 5}, {16, 12}, {9, 19}}));
    else
        p.drawPath(pathThrough({{9, 6}, {15, 12}, {9, 18}}));
}

void arrowBack(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Photo) {
        line(p, 5, 12, 20, 12);
        polyline(p, {{11, 6}, {5, 12}, {11, 18}});
        return;
    }
    // The shaft stops at 4.5, half a unit short of the tip at 4, so its round end stays within the
    // stroke of the head. moveTo() starts the head as a separate piece of the same path.
    // arrowForward() is the mirror image.
    QPainterPath path = pathThrough({{20, 12}, {4.5, 12}});
    path.moveTo(11, 5);
    path.lineTo(4, 12);
    path.lineTo(11, 19);
    p.drawPath(path);
}

void arrowForward(QPainter &p, Style, const QColor &)
{
    QPainterPath path = pathThrough({{4, 12}, {19.5, 12}});
    path.moveTo(13, 5);
    path.lineTo(20, 12);
    path.lineTo(13, 19);
    p.drawPath(path);
}

void mail(QPainter &p, Style, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
    p.drawPath(pathThrough({{3.5, 7}, {12, 13}, {20.5, 7}}));
}

void accountCircle(QPainter &p, Style, const QColor &color)
{
    // A solid disc in the given colour, with head and shoulders laid over it in white. The white
    // is painted, not cut out, so it stays white on any background.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 10.5, 10.5);
    p.drawPath(disc);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 9.5), 3.6, 3.6);
    QPainterPath body;
    body.moveTo(5.8, 18.2);
    body.cubicTo(8, 13.8, 16, 13.8, 18.2, 18.2);
    body.cubicTo(16.5, 20.2, 7.5, 20.2, 5.8, 18.2);
    p.drawPath(body);
}

// The basket is one unbroken line: the handle, down the post, along the bottom, up the front and
// back along the rim. The wheels stay hollow because no brush is set. The default branch draws the
// shop's cart.
void cart(QPainter &p, Style style, const QColor &)
{
    switch (style) {
    case Style::Photo:
        polyline(p, {{2, 4}, {5, 4}, {8, 16}, {19, 16}, {21, 8}, {6.5, 8}});
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        return;
    case Style::Order:
        polyline(p, {{2, 4}, {5, 4}, {8, 16}, {19, 16}, {21, 7}, {6, 7}});
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        return;
    case Style::Editor:
        p.drawPath(pathThrough({{2.5, 4}, {5.5, 4}, {8, 15.5}, {19, 15.5}, {21, 7.5}, {6.5, 7.5}}));
        p.drawEllipse(QPointF(9.5, 19.5), 1.4, 1.4);
        p.drawEllipse(QPointF(17.5, 19.5), 1.4, 1.4);
        return;
    default:
        p.drawPath(pathThrough({{2, 4}, {5, 4}, {7.5, 15}, {18.5, 15}, {21, 7}, {6, 7}}));
        p.drawEllipse(QPointF(9, 19.5), 1.4, 1.4);
        p.drawEllipse(QPointF(17, 19.5), 1.4, 1.4);
        return;
    }
}

void exitDoor(QPainter &p, Style, const QColor &)
{
    // Three pieces in one path: the door frame, open at its right side, the arrow's shaft and its
    // head. The shaft starts at x 10, level with the ends of the frame.
    QPainterPath path = pathThrough({{10, 4}, {5, 4}, {5, 20}, {10, 20}});
    path.moveTo(10, 12);
    path.lineTo(20, 12);
    path.moveTo(16, 8);
    path.lineTo(20, 12);
    path.lineTo(16, 16);
    p.drawPath(path);
}

void brokenImage(QPainter &p, Style style, const QColor &color)
{
    switch (style) {
    case Style::Order:
        // The sheet is torn in two: the upper part and the tear meet at (4, 12) and (20, 10),
        // while the lower part begins 4 units further down on both sides, which leaves the gap.
        polyline(p, {{4, 12}, {4, 4}, {20, 4}, {20, 10}});
        polyline(p, {{20, 14}, {20, 20}, {4, 20}, {4, 16}});
        polyline(p, {{4, 12}, {9, 15}, {13, 11}, {17, 13}, {20, 10}});
        return;
    case Style::Editor:
        // Uses the editor's photos picture and strikes it through, so a change to photos() shows
        // here too.
        photos(p, style, color);
        line(p, 4, 20, 20, 4);
        return;
    default:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPath(pathThrough({{5, 17}, {10, 11}, {13, 14.5}, {15.5, 12}, {19, 16}}));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        return;
    }
}

void starFull(QPainter &p, Style, const QColor &color)
{
    // Without a pen the star keeps its exact radius. The outlined stars use a stroke of 1.6 in
    // place of the style's, which reaches 0.8 beyond it.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(ratingStar());
}

void starEmpty(QPainter &p, Style, const QColor &color)
{
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(ratingStar());
}

void starHalf(QPainter &p, Style, const QColor &color)
{
    const QPainterPath s = ratingStar();
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(s);
    p.save();
    // The outline is drawn whole first, then the same star is filled within the left half of the
    // grid only, as x 12 is the star's axis. The clip is in grid units and so follows the scale.
    // restore() lifts it again.
    p.setClipRect(QRectF(0, 0, 12, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(s);
    p.restore();
}

void pencil(QPainter &p, Style style, const QColor &)
{
    switch (style) {
    case Style::Order: {
        QPainterPath path = pathThrough({{4, 20}, {5, 15}, {16, 4}, {20, 8}, {9, 19}});
        path.closeSubpath();
        p.drawPath(path);
        // The line across the shaft ends on the pencil's two long edges, where x + y is 20 and 28.
        // In the default variant the sums are 20.5 and 27.5, so moving an edge means moving this
        // line.
        line(p, 13, 7, 17, 11);
        return;
    }
    case Style::Styling: {
        QPainterPath path = pathThrough({{5, 19}, {6, 15}, {16, 5}, {19, 8}, {9, 18}});
        path.closeSubpath();
        p.drawPath(path);
        return;
    }
    default: {
        QPainterPath path = pathThrough({{4, 20}, {5, 15.5}, {15.5, 5}, {19, 8.5}, {8.5, 19}});
        // Closing draws the last side of the tip, back to (4, 20). The moveTo() after it begins
        // the line across the shaft as a piece of its own.
        path.closeSubpath();
        path.moveTo(13, 7.5);
        path.lineTo(16.5, 11);
        p.drawPath(path);
        return;
    }
    }
}

// In each variant the body has only three sides and the lid's line closes it at the top. The lid
// runs from 4 to 20, 2 units past the body on either side.
void bin(QPainter &p, Style style, const QColor &)
{
    switch (style) {
    case Style::Photo:
        line(p, 4, 6, 20, 6);
        line(p, 9, 6, 10, 3);
        line(p, 10, 3, 14, 3);
        line(p, 14, 3, 15, 6);
        polyline(p, {{6, 6}, {7, 21}, {17, 21}, {18, 6}});
        line(p, 10, 10, 10, 17);
        line(p, 14, 10, 14, 17);
        return;
    case Style::Editor:
        line(p, 4, 6.5, 20, 6.5);
        p.drawRect(QRectF(9, 3.5, 6, 3));
        p.drawPath(pathThrough({{6, 6.5}, {7.3, 20.5}, {16.7, 20.5}, {18, 6.5}}));
        line(p, 10, 10, 10, 17);
        line(p, 14, 10, 14, 17);
        return;
    default: {
        QPainterPath path = pathThrough({{4, 6.5}, {20, 6.5}});
        path.moveTo(9.5, 6.5);
        path.lineTo(10, 4);
        path.lineTo(14, 4);
        path.lineTo(14.5, 6.5);
        path.moveTo(6, 6.5);
        path.lineTo(7, 20);
        path.lineTo(17, 20);
        path.lineTo(18, 6.5);
        path.moveTo(10, 10);
        path.lineTo(10, 16.5);
        path.moveTo(14, 10);
        path.lineTo(14, 16.5);
        p.drawPath(path);
        return;
    }
    }
}

void copy(QPainter &p, Style, const QColor &)
{
    p.drawRoundedRect(QRectF(8.5, 8.5, 11.5, 12), 1.5, 1.5);
    // The front sheet is not filled and would hide nothing, so the back sheet is drawn only where
    // it shows. Its ends stop 3 units short of the front sheet's edges, at y 5.5 and x 5.5.
    p.drawPath(pathThrough({{15.5, 5.5}, {15.5, 4}, {4, 4}, {4, 16}, {5.5, 16}}));
}

// The tray under the download and upload arrows.
static void tray(QPainterPath &path)
{
    // Adds to the caller's path. Starting with moveTo() keeps the tray from being joined to the
    // arrowhead before it.
    path.moveTo(4, 16);
    path.lineTo(4, 20);
    path.lineTo(20, 20);
    path.lineTo(20, 16);
}

void download(QPainter &p, Style, const QColor &)
{
    QPainterPath path = pathThrough({{12, 3.5}, {12, 15}});
    path.moveTo(7, 10.5);
    path.lineTo(12, 15.5);
    path.lineTo(17, 10.5);
    tray(path);
    p.drawPath(path);
}

void upload(QPainter &p, Style, const QColor &)
{
    QPainterPath path = pathThrough({{12, 15.5}, {12, 4}});
    path.moveTo(7, 8.5);
    path.lineTo(12, 3.5);
    path.lineTo(17, 8.5);
    tray(path);
    p.drawPath(path);
}

void home(QPainter &p, Style style, const QColor &)
{
    switch (style) {
    case Style::Order:
        polyline(p, {{3, 11}, {12, 3}, {21, 11}});
        polyline(p, {{5, 9}, {5, 21}, {19, 21}, {19, 9}});
        p.drawRect(QRectF(10, 14, 4, 7));
        return;
    case Style::Editor:
        p.drawPath(pathThrough({{3, 11}, {12, 3.5}, {21, 11}}));
        p.drawRect(QRectF(6, 10, 12, 10.5));
        p.drawRect(QRectF(10.3, 14, 3.4, 6.5));
        return;
    default: {
        QPainterPath path = pathThrough({{3, 11.5}, {12, 3.5}, {21, 11.5}});
        path.moveTo(5.5, 9.5);
        // One line goes round both walls and the doorway: down the left wall, in to x 10, over the
        // door, out from x 14 and up the right wall. The floor therefore stays open in the
        // doorway. The walls begin at 9.5, where the roof passes x 5.5 and 18.5.
        for (const QPointF &pt : {QPointF(5.5, 20.5), QPointF(10, 20.5), QPointF(10, 14.5), QPointF(14, 14.5),
                                  QPointF(14, 20.5), QPointF(18.5, 20.5), QPointF(18.5, 9.5)})
            path.lineTo(pt);
        p.drawPath(path);
        return;
    }
    }
}

void search(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Panel) {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        // The lens's edge crosses the diagonal at 10 + 6 × 0.707, about 14.24, so a handle
        // starting at 14.5 touches it. In the other variant it only ends half a unit further out.
        line(p, 14.5, 14.5, 20, 20);
        return;
    }
    p.drawEllipse(QPointF(10, 10), 6, 6);
    p.drawPath(pathThrough({{14.5, 14.5}, {20.5, 20.5}}));
}

void device(QPainter &p, Style, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
    line(p, 9, 20, 15, 20);
    line(p, 12, 16, 12, 20);
    p.drawEllipse(QPointF(9, 9), 1.5, 1.5);
    polyline(p, {{5, 15}, {10, 11}, {13, 13}, {19, 8}});
}

void crop(QPainter &p, Style, const QColor &)
{
    // Two angles that overlap: between them they enclose the square from 6 to 18, and their arms
    // run on to 2 and 22.
    polyline(p, {{6, 2}, {6, 18}, {22, 18}});
    polyline(p, {{2, 6}, {18, 6}, {18, 22}});
}

void rotate(QPainter &p, Style, const QColor &)
{
    // drawArc() takes sixteenths of a degree, counter-clockwise from the right. The arc runs from
    // 60 to 350 degrees, which leaves 70 degrees open at the right for the arrowhead.
    p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
    p.drawPath(pathThrough({{20, 3}, {20, 9}, {14, 9}}));
}

void plus(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Styling) {
        line(p, 12, 5, 12, 19);
        line(p, 5, 12, 19, 12);
        return;
    }
    line(p, 12, 4, 12, 20);
    line(p, 4, 12, 20, 12);
}

// The styling panels' bar is 12 long, a little less than the 14 of their plus; elsewhere both are
// 16.
void minus(QPainter &p, Style style, const QColor &)
{
    if (style == Style::Styling)
        line(p, 6, 12, 18, 12);
    else
        line(p, 4, 12, 20, 12);
}

void warning(QPainter &p, Style style, const QColor &color)
{
    if (style == Style::Editor) {
        QPainterPath tri = pathThrough({{12, 3}, {22, 20.5}, {2, 20.5}});
        tri.closeSubpath();
        p.drawPath(tri);
        line(p, 12, 9, 12, 14.5);
        // The brush is set only now, after the outlined triangle, which would otherwise be filled
        // and hide the mark.
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 17.5), 0.8, 0.8);
        return;
    }
    QPainterPath t = pathThrough({{12, 3}, {22, 20}, {2, 20}});
    t.closeSubpath();
    p.setBrush(color);
    p.drawPath(t);
    // The triangle is filled and stroked in the colour, which rounds its corners, and only then
    // does the pen turn white for the mark. The round cap makes the single point a dot 2.2 wide.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    line(p, 12, 9, 12, 14);
    p.drawPoint(QPointF(12, 17.2));
}

void thumbDown(QPainter &p, Style style, const QColor &color)
{
    p.setBrush(color);
    if (style == Style::Editor) {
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
        return;
    }
    // The pen stays on here, unlike in the editor's variant, so a stroke of 2 adds 1 on every
    // side: the cuff from 3 to 7 covers 2 to 8.
    p.drawRect(QRectF(3, 3, 4, 11));
    QPainterPath hand = pathThrough({{9, 3}, {18, 3}, {21, 12}, {21, 14}, {14, 14}, {15, 20}, {13, 21}, {9, 14}});
    hand.closeSubpath();
    p.drawPath(hand);
}

void error(QPainter &p, Style, const QColor &color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    // The disc has been stroked with the style's pen by now, which takes it from 2 to 22 out to 1
    // to 23 for a stroke of 2. The white pen is for the mark alone.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    line(p, 12, 6.5, 12, 13.5);
    p.drawPoint(QPointF(12, 17.5));
}

void swapVertical(QPainter &p, Style, const QColor &)
{
    line(p, 12, 3, 12, 21);
    polyline(p, {{8, 7}, {12, 3}, {16, 7}});
    polyline(p, {{8, 17}, {12, 21}, {16, 17}});
}

void page(QPainter &p, Style, const QColor &color)
{
    p.drawRect(QRectF(5, 3, 14, 18));
    // Set after the sheet is drawn, so only the inner square is filled.
    p.setBrush(color);
    p.drawRect(QRectF(8, 8, 8, 8));
}

void cancel(QPainter &p, Style, const QColor &)
{
    p.drawEllipse(QRectF(3, 3, 18, 18));
    line(p, 9, 9, 15, 15);
    line(p, 15, 9, 9, 15);
}

void eye(QPainter &p, Style style, const QColor &)
{
    QPainterPath path;
    path.moveTo(2, 12);
    // The control point lies at y 2, but the curve peaks halfway to it, at y 7. The eye is thus 10
    // high, from 7 to 17, which leaves room for the pupil.
    path.quadTo(12, 2, 22, 12);
    path.quadTo(12, 22, 2, 12);
    p.drawPath(path);
    const double pupil = style == Style::Editor ? 3.2 : 3;
    p.drawEllipse(QPointF(12, 12), pupil, pupil);
}

void noPhoto(QPainter &p, Style, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
    line(p, 8, 7, 10, 4);
    line(p, 10, 4, 14, 4);
    line(p, 14, 4, 16, 7);
    p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
    line(p, 3, 3, 21, 21);
}

void undo(QPainter &p, Style, const QColor &)
{
    p.save();
    undoArrow(p);
    p.restore();
}

void redo(QPainter &p, Style, const QColor &)
{
    p.save();
    // Together with the scale this sends x to 24 - x, so the arrow's tip at 7 lands on 17. Without
    // the move, the mirrored arrow would lie left of the grid.
    p.translate(24, 0);
    p.scale(-1, 1);
    undoArrow(p);
    p.restore();
}

// The three column tools place their line at 4, 12 and 20, so that the longer bar covers 6 to 18
// in each of them. The row tools do the same from top to bottom.
void alignLeft(QPainter &p, Style, const QColor &color)
{
    alignColumn(p, color, 4, 1);
}

void alignHCenter(QPainter &p, Style, const QColor &color)
{
    alignColumn(p, color, 12, 0);
}

void alignRight(QPainter &p, Style, const QColor &color)
{
    alignColumn(p, color, 20, -1);
}

void alignTop(QPainter &p, Style, const QColor &color)
{
    alignRow(p, color, 4, 1);
}

void alignVCenter(QPainter &p, Style, const QColor &color)
{
    alignRow(p, color, 12, 0);
}

void alignBottom(QPainter &p, Style, const QColor &color)
{
    alignRow(p, color, 20, -1);
}

void sameWidth(QPainter &p, Style, const QColor &)
{
    p.save();
    // Moves the grid's centre to the origin, turns there and moves back, so the measure stays in
    // place. The top of its shaft, (12, 4), ends up at the left, at (4, 12).
    p.translate(12, 12);
    p.rotate(-90);
    p.translate(-12, -12);
    heightMeasure(p);
    p.restore();
}

void sameHeight(QPainter &p, Style, const QColor &)
{
    p.save();
    heightMeasure(p);
    p.restore();
}

void blocks(QPainter &p, Style, const QColor &)
{
    // The outlines lie 1 unit apart, less than the editor's stroke of 1.8, so the neighbouring
    // edges run together into one thicker line.
    p.drawRect(QRectF(3.5, 12.5, 8, 8));
    p.drawRect(QRectF(12.5, 12.5, 8, 8));
    p.drawRect(QRectF(8, 3.5, 8, 8));
}

void photos(QPainter &p, Style, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
    p.drawPath(pathThrough({{4, 17}, {9.5, 11}, {13, 14.5}, {15.5, 12}, {20, 17}}));
    p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
}

void layout(QPainter &p, Style, const QColor &)
{
    p.drawRect(QRectF(3.5, 4.5, 17, 15));
    line(p, 12, 4.5, 12, 19.5);
    line(p, 12, 12, 20.5, 12);
}

void noLayout(QPainter &p, Style style, const QColor &color)
{
    layout(p, style, color);
    line(p, 2, 22, 22, 2);
}

void backgrounds(QPainter &p, Style, const QColor &)
{
    p.drawRect(QRectF(3.5, 4.5, 17, 15));
    for (int i = 0; i < 4; ++i)
        line(p, 3.5 + i * 5, 19.5, 8.5 + i * 5, 14.5);
    // These two run at 45 degrees from edge to edge: the first from the left side to the top, the
    // second from the bottom to the right side.
    line(p, 3.5, 14.5, 13.5, 4.5);
    line(p, 8.5, 19.5, 20.5, 7.5);
}

void text(QPainter &p, Style, const QColor &)
{
    line(p, 5, 5, 19, 5);
    line(p, 12, 5, 12, 20);
    line(p, 9, 20, 15, 20);
}

void quote(QPainter &p, Style, const QColor &color)
{
    p.setBrush(color);
    // The dots are stroked as well as filled, so with a stroke of 1.8 their radius of 2.6 comes to
    // 3.5.
    p.drawEllipse(QPointF(7.5, 9), 2.6, 2.6);
    p.drawEllipse(QPointF(16, 9), 2.6, 2.6);
    p.setBrush(Qt::NoBrush);
    line(p, 9.8, 9.5, 6.5, 15.5);
    line(p, 18.3, 9.5, 15, 15.5);
}

void design(QPainter &p, Style, const QColor &)
{
    // Built like the rating star, but smaller, with radii 9 and 4.2 around (12, 12.5), and left as
    // an outline in the style's stroke.
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2) ? 4.2 : 9;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
}

void addPage(QPainter &p, Style, const QColor &)
{
    sheet(p);
    // The sign is centred on (12.5, 14.5), below the sheet's middle, to keep clear of the fold
    // that ends at y 8. delPage() and clearPage() use the same centre.
    line(p, 12.5, 11, 12.5, 18);
    line(p, 9, 14.5, 16, 14.5);
}

void delPage(QPainter &p, Style, const QColor &)
{
    sheet(p);
    line(p, 9, 14.5, 16, 14.5);
}

void clearPage(QPainter &p, Style, const QColor &)
{
    sheet(p);
    line(p, 9.5, 11.5, 15.5, 17.5);
    line(p, 15.5, 11.5, 9.5, 17.5);
}

void changeLayout(QPainter &p, Style, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    line(p, 12, 3, 12, 21);
    line(p, 12, 12, 21, 12);
    line(p, 5, 16, 9, 16);
}

void shadow(QPainter &p, Style style, const QColor &color)
{
    if (style == Style::Panel) {
        // The order matters: the shadow goes down first, and the opaque white sheet then covers
        // all but a strip 4 wide at the right and bottom. fillRect() uses no pen, so none has to
        // be put back here.
        p.fillRect(QRectF(7, 7, 14, 14), faint(color));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 14, 14));
        return;
    }
    const QPen pen = p.pen();
    p.setBrush(faint(color));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 8, 13, 13), 2, 2);
    // The sheet needs the style's pen for its edge, and shadowOff() draws its strike with whatever
    // pen is left at the end.
    p.setPen(pen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 4, 13, 13), 2, 2);
}

void shadowOff(QPainter &p, Style style, const QColor &color)
{
    shadow(p, style, color);
    line(p, 2, 22, 22, 2);
}

void border(QPainter &p, Style style, const QColor &color)
{
    if (style == Style::Panel) {
        p.drawRect(QRectF(3, 3, 18, 18));
        p.fillRect(QRectF(7, 7, 10, 10), color);
        return;
    }
    // Replaces the style's stroke with a heavier one of 3, so the square covers 3.5 to 20.5
    // outside and leaves 6.5 to 17.5 open. The panels' variant instead shows a thin outline around
    // a solid square.
    p.setPen(QPen(color, 3));
    p.drawRect(QRectF(5, 5, 14, 14));
}

void borderOff(QPainter &p, Style style, const QColor &color)
{
    border(p, style, color);
    line(p, 2, 22, 22, 2);
}

void heart(QPainter &p, Style, const QColor &)
{
    QPainterPath path;
    // The right half mirrors the left about x 12, each point at 24 - x, so a change to one curve
    // needs the same in its twin. The path ends where it began, at (12, 20), and needs no closing.
    path.moveTo(12, 20);
    path.cubicTo(2, 13, 3, 4, 9, 5);
    path.cubicTo(11, 5.5, 12, 7, 12, 8);
    path.cubicTo(12, 7, 13, 5.5, 15, 5);
    path.cubicTo(21, 4, 22, 13, 12, 20);
    p.drawPath(path);
}

void frame(QPainter &p, Style, const QColor &)
{
    p.drawRect(QRectF(4, 4, 16, 16));
    p.drawRect(QRectF(8, 8, 8, 8));
}

void filter(QPainter &p, Style, const QColor &)
{
    p.drawEllipse(QPointF(9, 10), 5, 5);
    p.drawEllipse(QPointF(15, 10), 5, 5);
    p.drawEllipse(QPointF(12, 15), 5, 5);
}

void info(QPainter &p, Style, const QColor &)
{
    p.drawEllipse(QPointF(12, 12), 9, 9);
    line(p, 12, 11, 12, 17);
    // The dot is as wide as the stroke. At 2 it reaches down to 8.5, and the stem with its round
    // cap begins at 10, so the two stay apart.
    p.drawPoint(QPointF(12, 7.5));
}

void opacity(QPainter &p, Style, const QColor &color)
{
    // Fills the left half; contrast() passes the opposite sign and fills the right, which is all
    // that tells the two icons apart.
    halfDisc(p, color, 180);
}

void brightness(QPainter &p, Style, const QColor &)
{
    p.drawEllipse(QPointF(12, 12), 4, 4);
    for (int i = 0; i < 8; ++i) {
        // Each ray starts from the unturned grid again, as i * 45 is the full angle and not a
        // step; without restore() the turns would add up. The ray at i 0 points down, and each
        // lies 7 to 9 from the centre, clear of the disc of radius 4.
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45);
        line(p, 0, 7, 0, 9);
        p.restore();
    }
}

void contrast(QPainter &p, Style, const QColor &color)
{
    halfDisc(p, color, -180);
}

void background(QPainter &p, Style, const QColor &)
{
    landscape(p);
}

void noBackground(QPainter &p, Style, const QColor &)
{
    landscape(p);
    // The strike reaches past the frame at both ends, and background() shares the picture under
    // it, so a change to landscape() shows in both.
    line(p, 3, 21, 21, 3);
}

} // namespace KvGlyphs::shapes
