#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>

#include "plugin/kv_box_transform/KvBoxTransformQt.h"

// Gesture state of one transformable box. Positions are local to the area
// that received the pointer-down, in that area's unrotated coordinates.
// Emits changed() after each step and at the end of a gesture; the setters
// used on a rebuild stay silent.
class TransformableBoxController : public QObject {
    Q_OBJECT
public:
    TransformableBoxController(const QRectF &rect, const QRectF &clampingRect,
                               std::function<ResizeMode()> chooseResizeMode, double angle, QObject *parent = nullptr);

    // A pointer-down on the content or the top handle. Near the top centre
    // it starts a rotation, elsewhere a move.
    void onDragStart(const QPointF &localPosition);
    UIMoveResult onDragUpdate(const QPointF &localPosition);
    void onDragEnd();

    void onResizeStart(const QPointF &localPosition);
    UIResizeResult onResizeUpdate(const QPointF &localPosition, HandlePosition handle);
    void onResizeEnd();

    void setRect(const QRectF &rect);
    void setClampingRect(const QRectF &rect);
    void recalculate();
    void recalculatePosition();
    void recalculateSize();

    void setAngle(double angle) { m_angle = angle; }
    void setChooseResizeMode(std::function<ResizeMode()> choose) { m_chooseResizeMode = std::move(choose); }

    QRectF rect() const { return m_rect; }
    Flip flip() const { return m_flip; }
    double angle() const { return m_angle; }
    QPointF initialLocalPosition() const { return m_initialLocalPosition; }
    QRectF initialRect() const { return m_initialRect; }
    Flip initialFlip() const { return m_initialFlip; }
    QRectF clampingRect() const { return m_clampingRect; }
    UIBoxConstraints constraints() const { return m_constraints; }
    double angleAtStart() const { return m_angleAtStart; }
    bool rotating() const { return m_rotating; }

Q_SIGNALS:
    void changed();

private:
    // `p` turned by `angle` about the area's origin.
    static QPointF rotated(const QPointF &p, double angle);

    std::function<ResizeMode()> m_chooseResizeMode;
    QRectF m_rect;
    Flip m_flip = Flip::none;
    double m_angle = 0.0;
    QPointF m_initialLocalPosition;
    QRectF m_initialRect;
    Flip m_initialFlip = Flip::none;
    QRectF m_clampingRect;
    UIBoxConstraints m_constraints = UIBoxConstraints::unconstrained();
    double m_angleAtStart = 0.0;
    bool m_rotating = false;
};
