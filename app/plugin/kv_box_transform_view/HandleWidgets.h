#pragma once

#include <functional>

#include "plugin/kv_box_transform/BoxEnums.h"
#include "plugin/kv_box_transform_view/KvPanArea.h"

// The area of one handle of the transformable box: a pan area that shows its
// resize cursor while hovered and draws the owner's look centred in it.
class HandleAreaBase : public KvPanArea {
public:
    using LookBuilder = std::function<QGraphicsItem *(HandlePosition)>;

    HandleAreaBase(HandlePosition position, QGraphicsItem *parent);

    HandlePosition handlePosition() const { return m_position; }
    // enabled: reacts to the pointer; visible: draws its look.
    void setup(double handleSize, const QSizeF &areaSize, const LookBuilder &look, bool enabled, bool visible);
    bool lookVisible() const { return m_visible; }
    QGraphicsItem *lookItem() const { return m_look; }

protected:
    virtual Qt::CursorShape cursorShape() const = 0;
    void applyEnabled() override;

private:
    HandlePosition m_position;
    QGraphicsItem *m_look = nullptr;
    bool m_visible = false;
};

class CornerHandleWidget : public HandleAreaBase {
public:
    CornerHandleWidget(HandlePosition position, QGraphicsItem *parent);
    // Throws std::invalid_argument("Invalid handle position.") for a side or none.
    static Qt::CursorShape cursorFor(HandlePosition position);

protected:
    Qt::CursorShape cursorShape() const override { return cursorFor(handlePosition()); }
};

class SideHandleWidget : public HandleAreaBase {
public:
    SideHandleWidget(HandlePosition position, QGraphicsItem *parent);
    // Throws std::invalid_argument("Invalid handle position.") for a corner or none.
    static Qt::CursorShape cursorFor(HandlePosition position);

protected:
    Qt::CursorShape cursorShape() const override { return cursorFor(handlePosition()); }
};
