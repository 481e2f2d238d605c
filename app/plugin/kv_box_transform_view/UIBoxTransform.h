#pragma once

#include "plugin/kv_box_transform/KvBoxTransformQt.h"

// The box engine called with the toolkit's types.
class UIBoxTransform {
public:
    static UIMoveResult move(const QRectF &clampingRect, const QPointF &initialLocalPosition, const QRectF &initialRect,
                             const QPointF &localPosition);
    // Always unconstrained: the box view never limits sizes.
    static UIResizeResult resize(const QRectF &clampingRect, HandlePosition handle, Flip flip,
                                 const QPointF &initialLocalPosition, const QRectF &initialRect,
                                 const QPointF &localPosition, ResizeMode resizeMode);
};
