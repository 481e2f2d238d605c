/*
 * Gives each handle of the box its pointer area, look and cursor. setup() runs again at each
 * rebuild: it sizes the area, swaps the look and then calls setPanEnabled(), which reaches
 * applyEnabled() and through it the subclass's cursor. The subclasses differ in the positions they
 * accept and the cursor each gets.
 */
#include "plugin/kv_box_transform_view/HandleWidgets.h"

#include <QCursor>

#include <stdexcept>

HandleAreaBase::HandleAreaBase(HandlePosition position, QGraphicsItem *parent) : KvPanArea(parent), m_position(position)
{ }

void HandleAreaBase::setup(double, const QSizeF &areaSize, const LookBuilder &look, bool enabled, bool visible)
{
    setAreaSize(areaSize);
    m_visible = visible;
    // For a hidden look the builder isn't called, so next is null and the previous look is deleted
    // below. A builder may also return the same item again; comparing first keeps that item from
    // being deleted while still in use.
    QGraphicsItem *next = (visible && look) ? look(m_position) : nullptr;
    if (next != m_look)
        delete m_look;
    m_look = next;
    if (m_look) {
        m_look->setParentItem(this);
        // The look's origin goes to the middle of the area, (12, 12) in an area of 24 by 24.
        m_look->setPos(areaSize.width() / 2, areaSize.height() / 2);
        // The look is decoration: the area itself takes the pointer.
        m_look->setAcceptedMouseButtons(Qt::NoButton);
        m_look->setAcceptHoverEvents(false);
    }
    setPanEnabled(enabled);
}

void HandleAreaBase::applyEnabled()
{
    KvPanArea::applyEnabled();
    setAcceptHoverEvents(panEnabled());
    if (panEnabled())
        setCursor(QCursor(cursorShape()));
    else
        unsetCursor();
}

CornerHandleWidget::CornerHandleWidget(HandlePosition position, QGraphicsItem *parent)
    : HandleAreaBase(position, parent)
{
    cursorFor(position); // refuse a wrong kind at once
}

Qt::CursorShape CornerHandleWidget::cursorFor(HandlePosition position)
{
    switch (position) {
    case HandlePosition::topLeft:
    case HandlePosition::bottomRight:
        return Qt::SizeFDiagCursor;
    case HandlePosition::topRight:
    case HandlePosition::bottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        break;
    }
    throw std::invalid_argument("Invalid handle position.");
}

SideHandleWidget::SideHandleWidget(HandlePosition position, QGraphicsItem *parent) : HandleAreaBase(position, parent)
{
    cursorFor(position);
}

Qt::CursorShape SideHandleWidget::cursorFor(HandlePosition position)
{
    switch (position) {
    case HandlePosition::left:
    case HandlePosition::right:
        return Qt::SizeHorCursor;
    case HandlePosition::bottom:
        return Qt::SizeVerCursor;
    // The top handle moves and rotates rather than resizes.
    case HandlePosition::top:
        return Qt::PointingHandCursor;
    default:
        break;
    }
    throw std::invalid_argument("Invalid handle position.");
}
