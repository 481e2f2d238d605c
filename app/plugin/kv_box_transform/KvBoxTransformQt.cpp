/*
 * Converts boxes, points, sizes and limits between the engine's types and Qt's, and turns engine
 * results into the structs the view reads. Both toUI overloads go through one template that copies
 * field by field; the move overload then overwrites the fields that mean nothing for a move.
 */
#include "plugin/kv_box_transform/KvBoxTransformQt.h"

#include <limits>

UIBoxConstraints UIBoxConstraints::unconstrained()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, inf, inf};
}

bool UITransformResult::operator==(const UITransformResult &o) const
{
    // QRectF's own == is fuzzy; the engine's results compare exactly.
    auto same = [](const QRectF &a, const QRectF &b) {
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    };
    // QPointF and QSizeF also compare fuzzily, so delta and rawSize are checked component by
    // component.
    return same(rect, o.rect) && same(oldBox, o.oldBox) && delta.x() == o.delta.x() && delta.y() == o.delta.y()
        && flip == o.flip && resizeMode == o.resizeMode && rawSize.width() == o.rawSize.width()
        && rawSize.height() == o.rawSize.height() && minWidthReached == o.minWidthReached
        && maxWidthReached == o.maxWidthReached && minHeightReached == o.minHeightReached
        && maxHeightReached == o.maxHeightReached && same(largestBox, o.largestBox) && handle == o.handle;
}

Box toBox(const QRectF &rect)
{
    return Box::fromLTRB(rect.left(), rect.top(), rect.right(), rect.bottom());
}

QRectF toRect(const Box &box)
{
    return QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

Vector2 toVector(const QPointF &offset)
{
    // Vector2 stores floats, so a coordinate of 0.1 comes back through toOffset as about
    // 0.1000000015.
    return Vector2(offset.x(), offset.y());
}

QPointF toOffset(const Vector2 &v)
{
    return QPointF(v.dx(), v.dy());
}

QSizeF toSize(const Dimension &d)
{
    return QSizeF(d.width, d.height);
}

Constraints toConstraints(const UIBoxConstraints &c)
{
    return Constraints{c.minWidth, c.maxWidth, c.minHeight, c.maxHeight};
}

namespace {
// Takes the base type so that resize and move results share one copy. A field added to both result
// structs has to be copied here too, or the UI side keeps its default.
template <class Out> Out convert(const TransformResult &r)
{
    Out o;
    o.rect = toRect(r.rect);
    o.oldBox = toRect(r.oldBox);
    o.delta = toOffset(r.delta);
    o.flip = r.flip;
    o.resizeMode = r.resizeMode;
    o.rawSize = toSize(r.rawSize);
    o.minWidthReached = r.minWidthReached;
    o.maxWidthReached = r.maxWidthReached;
    o.minHeightReached = r.minHeightReached;
    o.maxHeightReached = r.maxHeightReached;
    o.largestBox = toRect(r.largestBox);
    o.handle = r.handle;
    return o;
}
} // namespace

UIResizeResult toUI(const ResizeResult &r)
{
    return convert<UIResizeResult>(r);
}

UIMoveResult toUI(const MoveResult &r)
{
    UIMoveResult o = convert<UIMoveResult>(r);
    // Whatever the engine left in these fields is dropped, so two moves with the same geometry
    // compare equal.
    o.flip = Flip::none;
    o.resizeMode = ResizeMode::freeform;
    o.minWidthReached = o.maxWidthReached = o.minHeightReached = o.maxHeightReached = false;
    o.handle = HandlePosition::bottomRight;
    return o;
}
