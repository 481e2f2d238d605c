/*
 * Holds the rectangle, angle and flip of a box and changes them as a gesture runs. A start call
 * stores the pointer position and rectangle; each update works from that stored start, not from
 * the step before, and the end call clears it. Each start needs its end before the next gesture.
 * The rectangle setters refit with a movement of zero.
 */
#include "plugin/kv_box_transform_view/TransformableBoxController.h"

#include "plugin/kv_box_transform_view/UIBoxTransform.h"

#include <cmath>

TransformableBoxController::TransformableBoxController(const QRectF &rect, const QRectF &clampingRect,
                                                       std::function<ResizeMode()> chooseResizeMode, double angle,
                                                       QObject *parent)
    : QObject(parent),
      m_chooseResizeMode(std::move(chooseResizeMode)),
      m_rect(rect),
      m_angle(angle),
      m_clampingRect(clampingRect)
{ }

QPointF TransformableBoxController::rotated(const QPointF &p, double a)
{
    const double c = std::cos(a);
    const double s = std::sin(a);
    return QPointF(p.x() * c - p.y() * s, p.y() * c + p.x() * s);
}

void TransformableBoxController::onDragStart(const QPointF &p)
{
    const double w = m_rect.width();
    const double h = m_rect.height();
    // Pointer angle less box angle, so the box doesn't jump on the first step. In an unturned box
    // of 200 by 100 a press at (100, 0) stores -90 degrees; moving to (200, 50) gives 0 - (-90), a
    // turn of 90 degrees clockwise.
    m_angleAtStart = std::atan2(p.y() - h / 2, p.x() - w / 2) - m_angle;
    // The rotate icon sits on the top handle's middle; the same spot of the
    // content rotates too.
    if (w / 2 - 25 <= p.x() && p.x() <= w / 2 && p.y() <= 20)
        m_rotating = true;
    m_initialLocalPosition = rotated(p, m_angle);
    m_initialRect = m_rect;
}

UIMoveResult TransformableBoxController::onDragUpdate(const QPointF &p)
{
    UIMoveResult result;
    if (m_rotating) {
        m_angle = std::atan2(p.y() - m_initialRect.height() / 2, p.x() - m_initialRect.width() / 2) - m_angleAtStart;
        // Start and current position are the same, so the result carries no movement, and m_rect
        // is left alone while rotating.
        result = UIBoxTransform::move(m_clampingRect, m_initialLocalPosition, m_initialRect, m_initialLocalPosition);
    } else {
        // Turning both positions by the box's angle turns a movement inside
        // the rotated box into a movement on the page.
        const QPointF q = rotated(p, m_angle);
        // In a box turned 90 degrees a drag of (10, 0) along its own axes becomes (0, 10) on the
        // page. Both points must be turned by the same angle, or a resting pointer would seem to
        // move.
        result = UIBoxTransform::move(m_clampingRect, m_initialLocalPosition, m_initialRect, q);
        m_rect = result.rect;
    }
    Q_EMIT changed();
    return result;
}

void TransformableBoxController::onDragEnd()
{
    m_initialLocalPosition = QPointF(0, 0);
    m_initialRect = QRectF(0, 0, 0, 0);
    // onDragStart() only ever sets this flag, so without the reset the next drag would rotate
    // wherever it began.
    m_rotating = false;
    Q_EMIT changed();
}

void TransformableBoxController::onResizeStart(const QPointF &p)
{
    // Not rotated: a resize works along the box's own axes.
    m_initialLocalPosition = p;
    m_initialRect = m_rect;
    m_initialFlip = m_flip;
}

UIResizeResult TransformableBoxController::onResizeUpdate(const QPointF &p, HandlePosition handle)
{
    // Asked at each step, so the mode can change in mid-gesture; without a chooser it is freeform.
    const ResizeMode mode = m_chooseResizeMode ? m_chooseResizeMode() : ResizeMode(ResizeMode::freeform);
    const UIResizeResult result =
        UIBoxTransform::resize(m_clampingRect, handle, m_initialFlip, m_initialLocalPosition, m_initialRect, p, mode);
    m_rect = result.rect;
    m_flip = result.flip;
    Q_EMIT changed();
    return result;
}

void TransformableBoxController::onResizeEnd()
{
    m_initialLocalPosition = QPointF(0, 0);
    m_initialRect = QRectF(0, 0, 0, 0);
    m_initialFlip = Flip::none;
    Q_EMIT changed();
}

void TransformableBoxController::setRect(const QRectF &rect)
{
    m_rect = rect;
    recalculate();
}

void TransformableBoxController::setClampingRect(const QRectF &rect)
{
    m_clampingRect = rect;
    recalculate();
}

void TransformableBoxController::recalculate()
{
    recalculatePosition();
    recalculateSize();
}

void TransformableBoxController::recalculatePosition()
{
    // Passing one point twice means zero movement, even when a rebuild comes in mid-gesture and
    // the stored point isn't zero.
    m_rect = UIBoxTransform::move(m_clampingRect, m_initialLocalPosition, m_rect, m_initialLocalPosition).rect;
}

void TransformableBoxController::recalculateSize()
{
    m_rect = UIBoxTransform::resize(m_clampingRect, HandlePosition::bottomRight, m_initialFlip, m_initialLocalPosition,
                                    m_rect, m_initialLocalPosition, ResizeMode::scale)
                 .rect;
}
