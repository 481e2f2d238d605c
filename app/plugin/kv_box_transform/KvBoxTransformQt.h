#pragma once

// The box engine's values in the UI toolkit's types, for the box view.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "plugin/kv_box_transform/Box.h"
#include "plugin/kv_box_transform/TransformResult.h"

// Size limits as the view holds them.
struct UIBoxConstraints {
    double minWidth = 0.0;
    double maxWidth = 0.0;
    double minHeight = 0.0;
    double maxHeight = 0.0;

    static UIBoxConstraints unconstrained();
    bool operator==(const UIBoxConstraints &o) const = default;
};

struct UITransformResult {
    QRectF rect;
    QRectF oldBox;
    QPointF delta;
    Flip flip = Flip::none;
    ResizeMode resizeMode = ResizeMode::freeform;
    QSizeF rawSize;
    bool minWidthReached = false;
    bool maxWidthReached = false;
    bool minHeightReached = false;
    bool maxHeightReached = false;
    QRectF largestBox;
    HandlePosition handle = HandlePosition::bottomRight;

    bool operator==(const UITransformResult &o) const;
};
struct UIResizeResult : UITransformResult { };
struct UIMoveResult : UITransformResult { };

Box toBox(const QRectF &rect);
// Built from left, top, width and height, so right is left + (right - left).
QRectF toRect(const Box &box);
Vector2 toVector(const QPointF &offset);
QPointF toOffset(const Vector2 &v);
QSizeF toSize(const Dimension &d);
Constraints toConstraints(const UIBoxConstraints &c);
UIResizeResult toUI(const ResizeResult &r);
UIMoveResult toUI(const MoveResult &r);
