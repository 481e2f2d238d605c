#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <QSet>

#include <array>
#include <functional>

#include "plugin/kv_box_transform/KvBoxTransformQt.h"
#include "plugin/kv_box_transform_view/HandleWidgets.h"
#include "plugin/kv_box_transform_view/TransformableBoxController.h"
#include "theme/AppColors.h"

// What the owner gives the box at every rebuild.
struct TransformableBoxSettings {
    // The content drawn inside the border; the box takes ownership (and
    // deletes it when a rebuild hands over a different item).
    std::function<QGraphicsItem *(const QRectF &rect, Flip flip)> buildContent;
    std::function<QGraphicsItem *(HandlePosition)> buildCornerHandle;
    std::function<QGraphicsItem *(HandlePosition)> buildSideHandle;
    double handleSize = 24.0;
    QSet<HandlePosition::Value> enabledHandles;
    QSet<HandlePosition::Value> visibleHandles;
    QRectF rect;
    double angle = 0.0; // radians, clockwise on screen
    QRectF clampingRect;
    std::function<ResizeMode()> chooseResizeMode;
    std::function<void(const UITransformResult &result, const KvPointerStep &step, double angle)> onChanged;
    std::function<void(const KvPointerEnd &end)> onDragEnd;
    std::function<void(HandlePosition handle, const KvPointerEnd &end)> onResizeEnd;
    // Secondary click on the content (the element context menu hooks in here).
    std::function<void(const QPoint &screenPos)> onContextMenu;
};

// The overlay round the selected element: a blue border holding the content,
// eight handles, moving and rotating from the content or the top handle,
// resizing from the other handles. It reports every step to its owner and
// never changes the element itself; the owner stores the step and rebuilds
// the box with setSettings().
class TransformableBox : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TransformableBox(const TransformableBoxSettings &settings, QGraphicsItem *parent = nullptr);
    ~TransformableBox() override;

    // The owner's rebuild.
    void setSettings(const TransformableBoxSettings &settings);
    const TransformableBoxSettings &settings() const { return m_settings; }

    TransformableBoxController *controller() const { return m_controller; }
    bool acceptingGesture() const { return m_acceptingGesture; }

    // Children, for the page view and tests.
    KvPanArea *contentArea() const { return m_contentArea; }
    QGraphicsItem *contentItem() const { return m_content; }
    HandleAreaBase *handleArea(HandlePosition handle) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static constexpr double kBorderWidth = 4.0;
    static constexpr QRgb kBorderColor = AppColors::selectionBlue;

private:
    void layoutFromController();
    void wireDrag(KvPanArea *area);
    void wireResize(HandleAreaBase *area);

    TransformableBoxSettings m_settings;
    TransformableBoxController *m_controller = nullptr;
    bool m_acceptingGesture = false;
    QSizeF m_boxSize;
    QGraphicsItem *m_contentFrame = nullptr;
    QGraphicsItem *m_content = nullptr;
    KvPanArea *m_contentArea = nullptr;
    std::array<CornerHandleWidget *, 4> m_corners{};
    std::array<SideHandleWidget *, 4> m_sides{};
};
