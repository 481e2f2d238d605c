/*
 * Passes moves and resizes on to BoxTransformer, converting Qt rectangles and points on the way in
 * and the result on the way out. Nothing is stored between calls: the caller supplies the
 * gesture's start and keeps the result.
 */
#include "plugin/kv_box_transform_view/UIBoxTransform.h"

#include "plugin/kv_box_transform/BoxTransformer.h"

UIMoveResult UIBoxTransform::move(const QRectF &clampingRect, const QPointF &initialLocalPosition,
                                  const QRectF &initialRect, const QPointF &localPosition)
{
    return toUI(BoxTransformer::move(toBox(clampingRect), toVector(initialLocalPosition), toBox(initialRect),
                                     toVector(localPosition)));
}

UIResizeResult UIBoxTransform::resize(const QRectF &clampingRect, HandlePosition handle, Flip flip,
                                      const QPointF &initialLocalPosition, const QRectF &initialRect,
                                      const QPointF &localPosition, ResizeMode resizeMode)
{
    // Handle, flip and mode go through as they are; the constraints are fixed here, so a caller
    // can't set any.
    return toUI(BoxTransformer::resize(toBox(clampingRect), toConstraints(UIBoxConstraints::unconstrained()), handle,
                                       flip, toVector(initialLocalPosition), toBox(initialRect),
                                       toVector(localPosition), resizeMode));
}
