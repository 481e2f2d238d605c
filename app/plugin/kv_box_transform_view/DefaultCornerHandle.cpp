/*
 * Draws one handle of the box view, centred on the item's own origin so that the item's position
 * is the handle's middle. The top handle becomes a round rotate button of fixed size; any other is
 * drawn from its decoration or, without one, as a circle in the application palette's colours.
 */
#include "plugin/kv_box_transform_view/DefaultCornerHandle.h"
#include "theme/AppColors.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

DefaultCornerHandle::DefaultCornerHandle(HandlePosition handle, std::optional<HandleDecoration> decoration, double size,
                                         QGraphicsItem *parent)
    : QGraphicsItem(parent), m_handle(handle), m_decoration(std::move(decoration)), m_size(size)
{ }

double DefaultCornerHandle::drawnSize() const
{
    return m_handle == HandlePosition::top ? kRotateButtonSize : m_size;
}

QRectF DefaultCornerHandle::boundingRect() const
{
    const double d = drawnSize();
    // The extra unit on each side holds the outer half of the outline, which is enough for borders
    // up to 2 wide.
    return QRectF(-d / 2 - 1, -d / 2 - 1, d + 2, d + 2);
}

void DefaultCornerHandle::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_handle == HandlePosition::top) {
        paintRotateButton(painter);
        return;
    }
    const double d = m_size;
    const QRectF r(-d / 2, -d / 2, d, d);
    if (m_decoration) {
        const HandleDecoration &dec = *m_decoration;
        painter->setBrush(dec.fill);
        // A pen of width 0 would still draw a one-pixel line in Qt, so no border needs NoPen.
        if (dec.borderWidth > 0)
            painter->setPen(QPen(dec.borderColor, dec.borderWidth));
        else
            painter->setPen(Qt::NoPen);
        // Capped at half the size: a radius of 20 on a 12-unit handle becomes 6, a full circle.
        const double radius = std::min(dec.radius, d / 2);
        painter->drawRoundedRect(r, radius, radius);
    } else {
        const QPalette pal = QApplication::palette();
        painter->setBrush(pal.color(QPalette::Window));
        painter->setPen(QPen(pal.color(QPalette::Highlight), 1.5));
        painter->drawEllipse(r);
    }
}

void DefaultCornerHandle::paintRotateButton(QPainter *painter) const
{
    const double d = kRotateButtonSize;
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppColors::color(AppColors::handleFill));
    painter->drawEllipse(QRectF(-d / 2, -d / 2, d, d));

    // A clockwise arrow on most of a circle.
    const QColor green = AppColors::color(AppColors::handleGreen);
    const double r = d * 0.3;
    QPainterPath arc;
    // Moving to the start first avoids a stray line from the origin. Angles run counter-clockwise
    // from three o'clock, so the arc goes from the lower left clockwise over the top and ends at
    // -70 degrees, just right of the bottom.
    arc.arcMoveTo(QRectF(-r, -r, 2 * r, 2 * r), 210);
    arc.arcTo(QRectF(-r, -r, 2 * r, 2 * r), 210, -280);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(green, d * 0.1, Qt::SolidLine, Qt::RoundCap));
    painter->drawPath(arc);
    // The head follows the arc's end, but its corner offsets are fixed, so a different sweep would
    // move it without turning it.
    const QPointF tip = arc.currentPosition();
    const double a = d * 0.16;
    QPainterPath head;
    head.moveTo(tip + QPointF(-a, -a * 0.2));
    head.lineTo(tip + QPointF(a * 0.6, -a * 0.7));
    head.lineTo(tip + QPointF(a * 0.4, a * 0.9));
    head.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(green);
    painter->drawPath(head);
}
