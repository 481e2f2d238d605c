/*
 * Paints the history icons, either by borrowing a picture from KvGlyphs or by stroking a path on a
 * 24-unit grid. icon() builds on pixmap(), and pixmap() on paint(), which fits the grid to the box
 * and calls draw(). Both paint() and pixmap() ask shared() first, as each can be called on its
 * own. A glyph that neither shared() nor draw() handles comes out blank, without an error.
 */
#include "theme/KvHistoryGlyphs.h"

#include "theme/KvGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace KvHistoryGlyphs {

namespace {

// The glyphs KvGlyphs already draws.
std::optional<KvGlyphs::Glyph> shared(Glyph glyph)
{
    switch (glyph) {
    case Glyph::Cart:
        return KvGlyphs::Glyph::CartOutline;
    case Glyph::BrokenImage:
        return KvGlyphs::Glyph::BrokenImage;
    case Glyph::ArrowBack:
        return KvGlyphs::Glyph::ArrowBack;
    default:
        return std::nullopt;
    }
}

void draw(QPainter &p, Glyph glyph, const QColor &color)
{
    // The width is in grid units and scales with the glyph: at a side of 48 the line is 4.4 units
    // wide.
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this, drawPath() would fill even the open outlines with the painter's current brush.
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (glyph) {
    case Glyph::Pencil:
        path.moveTo(4, 20);
        path.lineTo(5, 15.5);
        path.lineTo(15.5, 5);
        path.lineTo(19, 8.5);
        path.lineTo(8.5, 19);
        path.closeSubpath();
        // Both ends lie on the long edges: x + y is 20.5 here, as at (5, 15.5), and 27.5 at the
        // other end, as at (19, 8.5).
        path.moveTo(13, 7.5);
        path.lineTo(16.5, 11);
        p.drawPath(path);
        break;
    case Glyph::Bin:
        path.moveTo(4, 6.5);
        path.lineTo(20, 6.5);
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
        break;
    case Glyph::Copy:
        p.drawRoundedRect(QRectF(8.5, 8.5, 11.5, 12), 1.5, 1.5);
        // Nothing is filled, so a whole back sheet would show through the front one; only its
        // uncovered part is drawn, ending 3 units short of the front sheet.
        path.moveTo(15.5, 5.5);
        path.lineTo(15.5, 4);
        path.lineTo(4, 4);
        path.lineTo(4, 16);
        path.lineTo(5.5, 16);
        p.drawPath(path);
        break;
    case Glyph::Download:
        path.moveTo(12, 3.5);
        path.lineTo(12, 15);
        path.moveTo(7, 10.5);
        path.lineTo(12, 15.5);
        path.lineTo(17, 10.5);
        path.moveTo(4, 16);
        path.lineTo(4, 20);
        path.lineTo(20, 20);
        path.lineTo(20, 16);
        p.drawPath(path);
        break;
    case Glyph::Upload:
        path.moveTo(12, 15.5);
        path.lineTo(12, 4);
        path.moveTo(7, 8.5);
        path.lineTo(12, 3.5);
        path.lineTo(17, 8.5);
        path.moveTo(4, 16);
        path.lineTo(4, 20);
        path.lineTo(20, 20);
        path.lineTo(20, 16);
        p.drawPath(path);
        break;
    case Glyph::Home:
        path.moveTo(3, 11.5);
        path.lineTo(12, 3.5);
        path.lineTo(21, 11.5);
        path.moveTo(5.5, 9.5);
        path.lineTo(5.5, 20.5);
        path.lineTo(10, 20.5);
        path.lineTo(10, 14.5);
        path.lineTo(14, 14.5);
        path.lineTo(14, 20.5);
        path.lineTo(18.5, 20.5);
        path.lineTo(18.5, 9.5);
        p.drawPath(path);
        break;
    case Glyph::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        // Starts just outside the circle's radius of 6, about 6.4 from its centre; the stroke's
        // half width of 1.1 closes the gap.
        path.moveTo(14.5, 14.5);
        path.lineTo(20.5, 20.5);
        p.drawPath(path);
        break;
    default:
        break;
    }
}

} // namespace

void paint(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color)
{
    const double side = qMin(box.width(), box.height());
    if (side <= 0)
        return;
    if (auto other = shared(glyph)) {
        const QPixmap pm =
            KvGlyphs::pixmap(*other, qMax(1, qRound(side)), color, qMax(1.0, p.device()->devicePixelRatioF()));
        // The target keeps the exact side while the pixmap was made for a whole number: 15.6 asks
        // for 16 and is drawn at 15.6.
        QRectF target(0, 0, side, side);
        target.moveCenter(box.center());
        p.drawPixmap(target, pm, QRectF(pm.rect()));
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Move first, then scale, or the offset would be scaled too. A 40 by 20 box at the origin
    // gives a side of 20 and an offset of (10, 0).
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    draw(p, glyph, color);
    p.restore();
}

QPixmap pixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    if (auto other = shared(glyph))
        return KvGlyphs::pixmap(*other, size, color, devicePixelRatio);
    QPixmap pm(qMax(1, qRound(size * devicePixelRatio)), qMax(1, qRound(size * devicePixelRatio)));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Painted while the ratio is still 1, so the box is in real pixels: size 20 at ratio 1.5 fills
    // 30 by 30. Setting the ratio earlier would enlarge the glyph twice.
    paint(p, glyph, QRectF(pm.rect()), color);
    p.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon icon(Glyph glyph, int size, const QColor &color)
{
    // Sharp on both ordinary and high-density screens.
    QIcon i(pixmap(glyph, size, color, 1.0));
    i.addPixmap(pixmap(glyph, size, color, 2.0));
    return i;
}

} // namespace KvHistoryGlyphs
