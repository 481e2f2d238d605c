#include "theme/KvGlyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace KvGlyphs {

namespace {

// Every glyph is drawn on a 24 by 24 grid.
void draw(QPainter &p, Glyph glyph, const QColor &color)
{
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    auto star = [](double inner) {
        QPainterPath s;
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 == 0) ? 10.5 : inner;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(12 + r * std::cos(a), 12.8 + r * std::sin(a));
            if (i == 0)
                s.moveTo(pt);
            else
                s.lineTo(pt);
        }
        s.closeSubpath();
        return s;
    };
    switch (glyph) {
    case Glyph::ChevronDown:
        path.moveTo(6, 9);
        path.lineTo(12, 15);
        path.lineTo(18, 9);
        p.drawPath(path);
        break;
    case Glyph::ChevronRight:
        path.moveTo(9, 6);
        path.lineTo(15, 12);
        path.lineTo(9, 18);
        p.drawPath(path);
        break;
    case Glyph::ChevronLeft:
        path.moveTo(15, 6);
        path.lineTo(9, 12);
        path.lineTo(15, 18);
        p.drawPath(path);
        break;
    case Glyph::ArrowBack:
        path.moveTo(20, 12);
        path.lineTo(4.5, 12);
        path.moveTo(11, 5);
        path.lineTo(4, 12);
        path.lineTo(11, 19);
        p.drawPath(path);
        break;
    case Glyph::ArrowForward:
        path.moveTo(4, 12);
        path.lineTo(19.5, 12);
        path.moveTo(13, 5);
        path.lineTo(20, 12);
        path.lineTo(13, 19);
        p.drawPath(path);
        break;
    case Glyph::Mail:
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        path.moveTo(3.5, 7);
        path.lineTo(12, 13);
        path.lineTo(20.5, 7);
        p.drawPath(path);
        break;
    case Glyph::AccountCircle:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        path.addEllipse(QPointF(12, 12), 10.5, 10.5);
        p.drawPath(path);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 9.5), 3.6, 3.6);
        {
            QPainterPath body;
            body.moveTo(5.8, 18.2);
            body.cubicTo(8, 13.8, 16, 13.8, 18.2, 18.2);
            body.cubicTo(16.5, 20.2, 7.5, 20.2, 5.8, 18.2);
            p.drawPath(body);
        }
        break;
    case Glyph::CartOutline:
        path.moveTo(2, 4);
        path.lineTo(5, 4);
        path.lineTo(7.5, 15);
        path.lineTo(18.5, 15);
        path.lineTo(21, 7);
        path.lineTo(6, 7);
        p.drawPath(path);
        p.drawEllipse(QPointF(9, 19.5), 1.4, 1.4);
        p.drawEllipse(QPointF(17, 19.5), 1.4, 1.4);
        break;
    case Glyph::Exit:
        path.moveTo(10, 4);
        path.lineTo(5, 4);
        path.lineTo(5, 20);
        path.lineTo(10, 20);
        path.moveTo(10, 12);
        path.lineTo(20, 12);
        path.moveTo(16, 8);
        path.lineTo(20, 12);
        path.lineTo(16, 16);
        p.drawPath(path);
        break;
    case Glyph::BrokenImage:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        path.moveTo(5, 17);
        path.lineTo(10, 11);
        path.lineTo(13, 14.5);
        path.lineTo(15.5, 12);
        path.lineTo(19, 16);
        p.drawPath(path);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Glyph::StarFull:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(star(4.6));
        break;
    case Glyph::StarEmpty:
        p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(star(4.6));
        break;
    case Glyph::StarHalf: {
        const QPainterPath s = star(4.6);
        p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(s);
        p.save();
        p.setClipRect(QRectF(0, 0, 12, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(s);
        p.restore();
        break;
    }
    }
}

} // namespace

QPixmap pixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    const int side = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 24.0, side / 24.0);
    draw(p, glyph, color);
    p.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon icon(Glyph glyph, int size, const QColor &color)
{
    QIcon i;
    i.addPixmap(pixmap(glyph, size, color, 1.0));
    i.addPixmap(pixmap(glyph, size, color, 2.0));
    return i;
}

} // namespace KvGlyphs
