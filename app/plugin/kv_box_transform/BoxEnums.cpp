/*
 * Implements the lookups behind the handle, flip, resize mode and alignment value classes.
 * HandlePosition links them to the geometry: anchor picks the point of a box that a resize holds
 * still, and Box::fromHandle rebuilds a box from that point. Flip values combine by multiplying
 * their axis signs.
 */
#include "plugin/kv_box_transform/BoxEnums.h"

#include "plugin/kv_box_transform/Box.h"

#include <stdexcept>

// Mirrors on both axes for corners, so applying it twice returns the starting handle; none stays
// none.
HandlePosition HandlePosition::opposite() const
{
    switch (m_value) {
    case left:
        return right;
    case top:
        return bottom;
    case right:
        return left;
    case bottom:
        return top;
    case topLeft:
        return bottomRight;
    case topRight:
        return bottomLeft;
    case bottomLeft:
        return topRight;
    case bottomRight:
        return topLeft;
    case none:
        break;
    }
    return none;
}

// Takes the point on the far side from the handle: for a box 0, 0, 100, 50 the left handle gives
// (100, 25). Passing that point, the same handle and the box's size to Box::fromHandle gives the
// same box again.
Vector2 HandlePosition::anchor(const Box &box) const
{
    switch (m_value) {
    case left:
        return box.centerRight();
    case top:
        return box.bottomCenter();
    case right:
        return box.centerLeft();
    case bottom:
        return box.topCenter();
    case topLeft:
        return box.bottomRight();
    case topRight:
        return box.bottomLeft();
    case bottomLeft:
        return box.topRight();
    case bottomRight:
        return box.topLeft();
    case none:
        break;
    }
    throw std::invalid_argument("HandlePosition.none is not supported!");
}

std::string HandlePosition::name() const
{
    switch (m_value) {
    case none:
        return "none";
    case left:
        return "left";
    case top:
        return "top";
    case right:
        return "right";
    case bottom:
        return "bottom";
    case topLeft:
        return "topLeft";
    case topRight:
        return "topRight";
    case bottomLeft:
        return "bottomLeft";
    case bottomRight:
        return "bottomRight";
    }
    // Reached just for a value outside the enumerators; the toString methods below end with a
    // similar fallback.
    return "none";
}

Flip Flip::influencedBy(Flip other) const
{
    if (other == none)
        return *this;
    if (m_value == none)
        return other;
    // Two mirrorings of one axis cancel out. Horizontal with diagonal gives h = 1 and v = -1,
    // hence vertical; horizontal with vertical gives -1 on both, hence diagonal.
    const int h = horizontalValue() * other.horizontalValue();
    const int v = verticalValue() * other.verticalValue();
    if (h < 0 && v < 0)
        return diagonal;
    if (h < 0)
        return horizontal;
    if (v < 0)
        return vertical;
    return none;
}

std::string Flip::toString() const
{
    switch (m_value) {
    case none:
        return "Flip.none";
    case horizontal:
        return "Flip.horizontal";
    case vertical:
        return "Flip.vertical";
    case diagonal:
        return "Flip.diagonal";
    }
    return "Flip.none";
}

std::string ResizeMode::toString() const
{
    switch (m_value) {
    case freeform:
        return "ResizeMode.freeform";
    case symmetric:
        return "ResizeMode.symmetric";
    case scale:
        return "ResizeMode.scale";
    case symmetricScale:
        return "ResizeMode.symmetricScale";
    }
    return "ResizeMode.freeform";
}

std::string HandleAlignment::toString() const
{
    switch (m_value) {
    case center:
        return "HandleAlignment.center";
    case inside:
        return "HandleAlignment.inside";
    case outside:
        return "HandleAlignment.outside";
    }
    return "HandleAlignment.center";
}
