#include "theme/KvGlyphsShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace KvGlyphs::shapes {

void drawShop(QPainter &p, Glyph glyph, const QColor &color)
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
    default:
        break;
    }
}

void drawHistory(QPainter &p, Glyph glyph, const QColor &color)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
        path.moveTo(14.5, 14.5);
        path.lineTo(20.5, 20.5);
        p.drawPath(path);
        break;
    default:
        break;
    }
}

void drawPhoto(QPainter &p, Glyph glyph, const QColor &color)
{
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::PhotoDevice:
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(9, 20), QPointF(15, 20));
        p.drawLine(QPointF(12, 16), QPointF(12, 20));
        p.drawEllipse(QPointF(9, 9), 1.5, 1.5);
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(10, 11), QPointF(13, 13), QPointF(19, 8)}));
        break;
    case Glyph::PhotoCrop:
        p.drawPolyline(QPolygonF({QPointF(6, 2), QPointF(6, 18), QPointF(22, 18)}));
        p.drawPolyline(QPolygonF({QPointF(2, 6), QPointF(18, 6), QPointF(18, 22)}));
        break;
    case Glyph::PhotoRotate: {
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(20, 3);
        head.lineTo(20, 9);
        head.lineTo(14, 9);
        p.drawPath(head);
        break;
    }
    case Glyph::PhotoBin:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9, 6), QPointF(10, 3));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(14, 3), QPointF(15, 6));
        p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Glyph::PhotoPlus:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Glyph::PhotoMinus:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        break;
    case Glyph::PhotoCart:
        p.drawPolyline(QPolygonF(
            {QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 8), QPointF(6.5, 8)}));
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        break;
    case Glyph::PhotoWarning: {
        QPainterPath t;
        t.moveTo(12, 3);
        t.lineTo(22, 20);
        t.lineTo(2, 20);
        t.closeSubpath();
        p.setBrush(color);
        p.drawPath(t);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17.2));
        break;
    }
    case Glyph::PhotoThumbDown: {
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
    case Glyph::PhotoError:
        p.setBrush(color);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 6.5), QPointF(12, 13.5));
        p.drawPoint(QPointF(12, 17.5));
        break;
    case Glyph::PhotoSwap:
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(12, 3), QPointF(16, 7)}));
        p.drawPolyline(QPolygonF({QPointF(8, 17), QPointF(12, 21), QPointF(16, 17)}));
        break;
    case Glyph::PhotoPage:
        p.drawRect(QRectF(5, 3, 14, 18));
        p.setBrush(color);
        p.drawRect(QRectF(8, 8, 8, 8));
        break;
    case Glyph::PhotoCancel:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
        break;
    case Glyph::PhotoBack:
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
        break;
    default:
        break;
    }
}

void drawOrder(QPainter &p, Glyph glyph, const QColor &color)
{
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::OrderPencil: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(5, 15);
        path.lineTo(16, 4);
        path.lineTo(20, 8);
        path.lineTo(9, 19);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
        break;
    }
    case Glyph::OrderEye: {
        QPainterPath path;
        path.moveTo(2, 12);
        path.quadTo(12, 2, 22, 12);
        path.quadTo(12, 22, 2, 12);
        p.drawPath(path);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case Glyph::OrderHouse:
        p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(12, 3), QPointF(21, 11)}));
        p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(5, 21), QPointF(19, 21), QPointF(19, 9)}));
        p.drawRect(QRectF(10, 14, 4, 7));
        break;
    case Glyph::OrderCart:
        p.drawPolyline(
            QPolygonF({QPointF(2, 4), QPointF(5, 4), QPointF(8, 16), QPointF(19, 16), QPointF(21, 7), QPointF(6, 7)}));
        p.drawEllipse(QPointF(9, 20), 1.5, 1.5);
        p.drawEllipse(QPointF(18, 20), 1.5, 1.5);
        break;
    case Glyph::OrderArrowUp:
        p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(12, 8), QPointF(19, 15)}));
        break;
    case Glyph::OrderArrowDown:
        p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(12, 16), QPointF(19, 9)}));
        break;
    case Glyph::OrderNoPhoto:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawLine(QPointF(8, 7), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(16, 7));
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Glyph::OrderBrokenImage:
        p.drawPolyline(QPolygonF({QPointF(4, 12), QPointF(4, 4), QPointF(20, 4), QPointF(20, 10)}));
        p.drawPolyline(QPolygonF({QPointF(20, 14), QPointF(20, 20), QPointF(4, 20), QPointF(4, 16)}));
        p.drawPolyline(QPolygonF({QPointF(4, 12), QPointF(9, 15), QPointF(13, 11), QPointF(17, 13), QPointF(20, 10)}));
        break;
    default:
        break;
    }
}

void drawEditor(QPainter &p, QStringView n, const QColor &c)
{
    // Drawn in a 24 x 24 box.
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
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
        p.setBrush(c);
        p.drawEllipse(QPointF(7.5, 9), 2.6, 2.6);
        p.drawEllipse(QPointF(16, 9), 2.6, 2.6);
        p.setBrush(Qt::NoBrush);
        line(9.8, 9.5, 6.5, 15.5);
        line(18.3, 9.5, 15, 15.5);
    } else if (n == QLatin1String("design")) {
        QPainterPath star;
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
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 17.5), 0.8, 0.8);
    } else if (n == QLatin1String("cart")) {
        QPainterPath cart;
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

void drawPanel(QPainter &p, QStringView n, const QColor &c)
{
    // Drawn in a 24 x 24 box.
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
    auto sheet = [&] {
        QPainterPath page;
        page.moveTo(6, 3);
        page.lineTo(14, 3);
        page.lineTo(19, 8);
        page.lineTo(19, 21);
        page.lineTo(6, 21);
        page.closeSubpath();
        p.drawPath(page);
        line(14, 3, 14, 8);
        line(14, 8, 19, 8);
    };
    if (n == QLatin1String("add-page")) {
        sheet();
        line(12.5, 11, 12.5, 18);
        line(9, 14.5, 16, 14.5);
    } else if (n == QLatin1String("del-page")) {
        sheet();
        line(9, 14.5, 16, 14.5);
    } else if (n == QLatin1String("clear-page")) {
        sheet();
        line(9.5, 11.5, 15.5, 17.5);
        line(15.5, 11.5, 9.5, 17.5);
    } else if (n == QLatin1String("change-layout")) {
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        line(12, 3, 12, 21);
        line(12, 12, 21, 12);
        line(5, 16, 9, 16);
    } else if (n == QLatin1String("shadow") || n == QLatin1String("shadow-off")) {
        p.fillRect(QRectF(7, 7, 14, 14), QColor(c.red(), c.green(), c.blue(), 90));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 14, 14));
        if (n == QLatin1String("shadow-off"))
            line(2, 22, 22, 2);
    } else if (n == QLatin1String("border") || n == QLatin1String("border-off")) {
        p.drawRect(QRectF(3, 3, 18, 18));
        p.fillRect(QRectF(7, 7, 10, 10), c);
        if (n == QLatin1String("border-off"))
            line(2, 22, 22, 2);
    } else if (n == QLatin1String("info")) {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        line(14.5, 14.5, 20, 20);
    } else if (n == QLatin1String("arrow-up")) {
        line(6, 15, 12, 9);
        line(12, 9, 18, 15);
    }
}

void drawStyle(QPainter &p, QStringView name, const QColor &color)
{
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
        half.arcTo(QRectF(4, 4, 16, 16), 90, 180);
        half.closeSubpath();
        p.drawPath(half);
    } else if (name == QLatin1String("brightness")) {
        p.drawEllipse(QPointF(12, 12), 4, 4);
        for (int i = 0; i < 8; ++i) {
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
}

} // namespace KvGlyphs::shapes
