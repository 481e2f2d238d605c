/*
 * Turns press, move and release into start, update and end or cancel callbacks. A press only
 * records its position and the transform of that moment; the first move past the slop starts the
 * gesture, and m_pressed and m_started tell the two stages apart. A release, a lost grab or
 * disabling the area finishes a started gesture.
 */
#include "plugin/kv_box_transform_view/KvPanArea.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>

KvPanArea::KvPanArea(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void KvPanArea::setAreaSize(const QSizeF &size)
{
    // A side handle's length is negative on a box narrower than one handle: width 10 less 24 gives
    // -14, which becomes 0 here.
    const QSizeF s(qMax(0.0, size.width()), qMax(0.0, size.height()));
    if (s == m_size)
        return;
    prepareGeometryChange();
    m_size = s;
}

QRectF KvPanArea::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void KvPanArea::setPanEnabled(bool enabled)
{
    m_enabled = enabled;
    // The owner has to hear of the end here, since cancelGesture() clears m_pressed and the later
    // release is then ignored.
    if (!enabled && m_started)
        cancelGesture();
    applyEnabled();
}

void KvPanArea::applyEnabled()
{
    setAcceptedMouseButtons(m_enabled ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton));
}

void KvPanArea::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_enabled || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_started = false;
    m_sceneToLocal = sceneTransform().inverted();
    m_downScene = event->scenePos();
    m_downLocal = m_sceneToLocal.map(m_downScene);
    m_lastLocal = m_downLocal;
    event->accept();
}

void KvPanArea::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF local = m_sceneToLocal.map(event->scenePos());
    if (!m_started) {
        if (QLineF(m_downScene, event->scenePos()).length() < kPanSlop)
            return;
        m_started = true;
        // The gesture starts where the button went down, so the rotate spot
        // is judged by the press, not by where the slop was crossed.
        if (m_callbacks.start)
            m_callbacks.start(m_downLocal);
    }
    // The first delta counts from the press: down at x 10 and a move to 13 give start(10), then an
    // update with delta 3.
    const KvPointerStep step{local, event->scenePos(), local - m_lastLocal};
    m_lastLocal = local;
    if (m_callbacks.update)
        m_callbacks.update(step);
}

void KvPanArea::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (!m_started)
        return;
    m_started = false;
    if (m_callbacks.end)
        m_callbacks.end(KvPointerEnd{m_sceneToLocal.map(event->scenePos()), event->scenePos()});
}

bool KvPanArea::sceneEvent(QEvent *event)
{
    // Grab lost without a release (popup, item hidden, window deactivated).
    if (event->type() == QEvent::UngrabMouse) {
        // After an ordinary release both flags are already false, so an ungrab that follows it
        // cancels nothing.
        if (m_pressed && m_started)
            cancelGesture();
        m_pressed = false;
    }
    return QGraphicsItem::sceneEvent(event);
}

void KvPanArea::cancelGesture()
{
    // Cleared before the callback, so an owner that disables the area from there doesn't cancel a
    // second time.
    m_started = false;
    m_pressed = false;
    if (m_callbacks.cancel)
        m_callbacks.cancel();
}
