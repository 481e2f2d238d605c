#pragma once

#include <QGraphicsItem>
#include <QTransform>

#include <functional>

// What the owner hears of one pointer step.
struct KvPointerStep {
    QPointF localPosition; // in the area's coordinates at pointer-down
    QPointF scenePosition;
    QPointF delta; // since the previous step, local
};

struct KvPointerEnd {
    QPointF localPosition;
    QPointF scenePosition;
};

// A rectangular area that turns left-button drags into pan gestures
// (start, updates, end or cancel).
//
// Every position of a gesture is mapped through the area's transform as it
// was when the button went down. The box this area belongs to moves and turns
// while the gesture runs; mapping each step through the current transform
// would feed the box's own motion back into the gesture (a rotation would
// follow the pointer at half its sweep).
class KvPanArea : public QGraphicsItem {
public:
    struct Callbacks {
        std::function<void(const QPointF &local)> start;
        std::function<void(const KvPointerStep &step)> update;
        std::function<void(const KvPointerEnd &end)> end;
        std::function<void()> cancel;
    };

    explicit KvPanArea(QGraphicsItem *parent = nullptr);

    void setAreaSize(const QSizeF &size);
    QSizeF areaSize() const { return m_size; }
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // A disabled area lets every pointer through and shows no cursor.
    void setPanEnabled(bool enabled);
    bool panEnabled() const { return m_enabled; }
    bool gestureActive() const { return m_started; }

    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { }

    // Movement (scene units) before a press becomes a pan; below it the press
    // is a plain click.
    static constexpr double kPanSlop = 2.0;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    bool sceneEvent(QEvent *event) override;
    virtual void applyEnabled();

private:
    void cancelGesture();

    QSizeF m_size;
    Callbacks m_callbacks;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_started = false;
    QTransform m_sceneToLocal;
    QPointF m_downScene;
    QPointF m_downLocal;
    QPointF m_lastLocal;
};
