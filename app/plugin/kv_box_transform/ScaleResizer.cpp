/*
 * Resizes a box while keeping its starting aspect ratio, either from a fixed anchor or about its
 * centre. Both modes first pass the initial box through flipRect, then work out the largest and
 * smallest boxes the limits permit, build a candidate from the dragged rectangle, and let pick
 * choose among the three. The anchored mode checks the choice and may run a second pass; the
 * centred mode runs once. For side handles and the centred mode, the largest box is found by
 * following the box's diagonals to the nearest side of the area. No state is kept between calls.
 */
#include "plugin/kv_box_transform/ScaleResizer.h"

#include <cmath>
#include <stdexcept>

namespace {

// Largest when the candidate outgrows it in either direction; otherwise the
// candidate when it is at least the smallest box; otherwise the smallest.
Box pick(const Box &candidate, const Box &largest, const Box &smallest)
{
    // The order matters when the limits conflict. With largest 40x40 and smallest 60x60, a 50x50
    // candidate gives 40x40, but a 30x30 one gives 60x60, so the result can be bigger than
    // largest. The anchored handlers therefore pass the picked box to isValidRect.
    if (candidate.width() > largest.width() || candidate.height() > largest.height())
        return largest;
    if (candidate.width() >= smallest.width() && candidate.height() >= smallest.height())
        return candidate;
    return smallest;
}

bool within(double v, double lo, double hi)
{
    // Both ends count, so a line through a corner of the area is within range on both sides that
    // meet there. NaN is never within.
    return v >= lo && v <= hi;
}

} // namespace

ResizerOutcome ScaleResizer::resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip,
                                    HandlePosition handle, const Box &initialRect) const
{
    const ResizerOutcome first = resizeRect(clampingRect, constraints, rect, handle, initialRect);
    if (first.isValid)
        return first;
    // The box picked by the first pass becomes the dragged rectangle. Ratio, anchor and limits
    // still come from initialRect, so only the candidate can change.
    const ResizerOutcome second = resizeRect(clampingRect, constraints, first.rect, handle, initialRect);
    if (second.isValid)
        return second;
    // Falls back to initialRect as it was passed in, not as flipRect returned it. The largest box
    // does not depend on the dragged rectangle, so the first pass's value holds for both passes.
    return {false, first.largest, initialRect};
}

ResizerOutcome ScaleResizer::resizeRect(const Box &clampingRect, const Constraints &constraints, const Box &rect,
                                        HandlePosition handle, const Box &initialRect)
{
    // Ratio and anchor are taken from this box from here on. The dragged rectangle contributes
    // only its width and height.
    const Box reference = flipRect(initialRect, handle);
    if (handle.isCorner())
        return handleBottomRight(rect, reference, clampingRect, handle, constraints);
    if (handle == HandlePosition::left || handle == HandlePosition::right)
        return handleRight(rect, reference, clampingRect, handle, constraints);
    return handleBottom(rect, reference, clampingRect, handle, constraints);
}

ResizerOutcome ScaleResizer::handleBottomRight(const Box &rect, const Box &initial, const Box &clampingRect,
                                               HandlePosition handle, const Constraints &constraints)
{
    const Box area = constrainAvailableAreaForScaling(getAvailableAreaForHandle(clampingRect, handle, initial),
                                                      constraints, handle, initial);
    const double ar = initial.safeAspectRatio();
    Dimension size;
    // The side dragged further in proportion leads, so the candidate covers the dragged size. With
    // an initial 200x100, a drag to 300x100 has ratio 3 against 2 and gives 300x150; a drag to
    // 220x200 has ratio 1.1 and gives 400x200. Magnitudes are compared so that a negative ratio
    // does not decide which side leads.
    if (std::fabs(rect.safeAspectRatio()) >= std::fabs(ar))
        size = {rect.width(), rect.width() / ar};
    else
        size = {ar * rect.height(), rect.height()};
    const Box largest = getClampingRectForHandle(area, handle, initial);
    const Box smallest = getMinRectForScaling(constraints, handle, initial);
    // Hung from the initial box's anchor, so that point stays put whichever side leads.
    const Box candidate = Box::fromHandle(handle.anchor(initial), handle, size);
    const Box picked = pick(candidate, largest, smallest);
    return {isValidRect(picked, constraints, clampingRect), largest, picked};
}

ResizerOutcome ScaleResizer::handleRight(const Box &rect, const Box &initial, const Box &clampingRect,
                                         HandlePosition handle, const Constraints &constraints)
{
    const Box area = constrainAvailableAreaForScaling(getAvailableAreaForHandle(clampingRect, handle, initial),
                                                      constraints, handle, initial);
    const double ar = initial.safeAspectRatio();
    Box reference = initial;
    // When the area is narrower than the initial box, the reference is shrunk to fit first:
    // 200x100 in an area 150 wide becomes 150x75. The side-handle search starts at the centre of
    // the box, and the centre of an oversized box could lie outside the area, in which case the
    // search may find no side and hand the box back unshrunk.
    if (area.width() < initial.width())
        reference = Box::fromHandle(handle.anchor(initial), handle, area.width(), area.width() / ar);
    const Box largest = getClampingRectForHandle(area, handle, reference);
    const Box smallest = getMinRectForScaling(constraints, handle, reference);
    // Width alone drives a left or right drag; the height of the dragged rectangle is ignored.
    const Box candidate = Box::fromHandle(handle.anchor(reference), handle, rect.width(), rect.width() / ar);
    const Box picked = pick(candidate, largest, smallest);
    return {isValidRect(picked, constraints, clampingRect), largest, picked};
}

ResizerOutcome ScaleResizer::handleBottom(const Box &rect, const Box &initial, const Box &clampingRect,
                                          HandlePosition handle, const Constraints &constraints)
{
    const Box area = constrainAvailableAreaForScaling(getAvailableAreaForHandle(clampingRect, handle, initial),
                                                      constraints, handle, initial);
    const double ar = initial.safeAspectRatio();
    Box reference = initial;
    // The counterpart of the step in handleRight, with height leading: 200x100 in an area 60 high
    // becomes 120x60.
    if (area.height() < initial.height())
        reference = Box::fromHandle(handle.anchor(initial), handle, area.height() * ar, area.height());
    const Box largest = getClampingRectForHandle(area, handle, reference);
    const Box smallest = getMinRectForScaling(constraints, handle, reference);
    // Here the dragged height leads and the dragged width is ignored.
    const Box candidate = Box::fromHandle(handle.anchor(reference), handle, ar * rect.height(), rect.height());
    const Box picked = pick(candidate, largest, smallest);
    return {isValidRect(picked, constraints, clampingRect), largest, picked};
}

ResizerOutcome SymmetricScaleResizer::resize(const Box &clampingRect, const Constraints &constraints, const Box &rect,
                                             Flip, HandlePosition handle, const Box &initialRect) const
{
    // The requested flip is not read; orientation comes from flipRect alone. Both handlers below
    // mark their outcome valid unconditionally, so there is no second pass.
    const Box reference = flipRect(initialRect, handle);
    if (handle.isCorner())
        return handleScaleSymmetricCorner(rect, reference, clampingRect, constraints);
    return handleScaleSymmetricSide(rect, reference, clampingRect, handle, constraints);
}

namespace {

// What the corner and side handlers share: the fixed centre, the ratio to keep, and the outer and
// inner bounds about that centre.
struct SymmetricFrame {
    Vector2 c;
    double ar;
    Box largest;
    Box smallest;
};

SymmetricFrame symmetricFrame(const Box &initial, const Box &clampingRect, const Constraints &constraints)
{
    SymmetricFrame f;
    f.c = initial.center();
    f.ar = initial.safeAspectRatio();
    // The maximum sizes become a box about the centre, so after the cut a single rectangle carries
    // both the clamping edges and the maximums.
    const Box clamp = clampingRect.cutTo(Box::fromCenter(f.c, constraints.maxWidth, constraints.maxHeight));
    f.largest = scaledSymmetricClampingRect(initial, clamp);
    // The shorter side takes its minimum and the longer one follows from the ratio. With ratio 2
    // and minHeight 40 this gives 80x40; minWidth is not consulted.
    if (initial.safeAspectRatio() > 1)
        f.smallest = Box::fromCenter(f.c, constraints.minHeight * f.ar, constraints.minHeight);
    else
        f.smallest = Box::fromCenter(f.c, constraints.minWidth, constraints.minWidth / f.ar);
    return f;
}

} // namespace

ResizerOutcome SymmetricScaleResizer::handleScaleSymmetricCorner(const Box &rect, const Box &initial,
                                                                 const Box &clampingRect,
                                                                 const Constraints &constraints)
{
    const SymmetricFrame f = symmetricFrame(initial, clampingRect, constraints);
    Dimension size;
    // Same choice of leading side as in handleBottomRight, but the size is then spread evenly
    // about the centre.
    if (std::fabs(rect.safeAspectRatio()) >= std::fabs(f.ar))
        size = {rect.width(), rect.width() / f.ar};
    else
        size = {f.ar * rect.height(), rect.height()};
    const Box candidate = Box::fromCenter(f.c, size.width, size.height);
    return {true, f.largest, pick(candidate, f.largest, f.smallest)};
}

ResizerOutcome SymmetricScaleResizer::handleScaleSymmetricSide(const Box &rect, const Box &initial,
                                                               const Box &clampingRect, HandlePosition handle,
                                                               const Constraints &constraints)
{
    const SymmetricFrame f = symmetricFrame(initial, clampingRect, constraints);
    // A box about its centre has no direction, so a negative extent counts by its magnitude.
    const double w = std::fabs(rect.width());
    const double h = std::fabs(rect.height());
    Dimension size;
    if (handle == HandlePosition::left || handle == HandlePosition::right)
        size = {w, w / f.ar};
    else
        size = {f.ar * h, h};
    const Box candidate = Box::fromCenter(f.c, size.width, size.height);
    return {true, f.largest, pick(candidate, f.largest, f.smallest)};
}

Box constrainAvailableAreaForScaling(const Box &area, const Constraints &constraints, HandlePosition handle,
                                     const Box &initialRect)
{
    // Caps the area at the maximum sizes: a 300x200 area with maxWidth 120 and a maxHeight above
    // 200 leaves 120x200. The box hung from the anchor may reach past the area, which is why it is
    // cut to it again.
    const double w = kvMin(constraints.maxWidth, area.width());
    const double h = kvMin(constraints.maxHeight, area.height());
    return Box::fromHandle(handle.anchor(initialRect), handle, w, h).cutTo(area);
}

Box getMinRectForScaling(const Constraints &constraints, HandlePosition handle, const Box &rect)
{
    const double ar = rect.safeAspectRatio();
    // The shorter side sets the size, as in symmetricFrame, except that a square takes minHeight
    // here and minWidth there. With minWidth 30 and minHeight 50 a square gives 50x50 here and
    // 30x30 there.
    const Dimension size = ar >= 1 ? Dimension{constraints.minHeight * ar, constraints.minHeight}
                                   : Dimension{constraints.minWidth, constraints.minWidth / ar};
    return Box::fromHandle(handle.anchor(rect), handle, size);
}

Box getClampingRectForHandle(const Box &area, HandlePosition handle, const Box &rect)
{
    // All three anchored handlers pass through here, so a resize with no handle ends in this
    // exception at the latest.
    if (handle == HandlePosition::none)
        throw std::invalid_argument("HandlePosition.none is not supported!");
    if (handle.isCorner())
        return getClampingRectForCornerHandle(area, handle, rect);
    return getClampingRectForSideHandle(area, handle, rect);
}

Box getClampingRectForCornerHandle(const Box &area, HandlePosition handle, const Box &rect)
{
    const double ar = rect.safeAspectRatio();
    double w;
    double h;
    // Fits the ratio into the area: ratio 2 in 300x200 is limited by width and gives 300x150,
    // ratio 1 is limited by height and gives 200x200. Only the size of the area is used, so the
    // area must already start at the anchor for the result to stay inside it.
    if (ar > area.safeAspectRatio()) {
        w = area.width();
        h = w / ar;
    } else {
        h = area.height();
        w = ar * h;
    }
    return Box::fromHandle(handle.anchor(rect), handle, w, h);
}

Box getClampingRectForSideHandle(const Box &area, HandlePosition handle, const Box &rect)
{
    if (!handle.isSide())
        throw std::runtime_error("Unsupported handle");
    // The side opposite the handle is left out because the box is held there; being close to it
    // must not limit growth.
    const std::optional<HandlePosition> side = intersectionBetweenRects(handle.opposite(), rect, area);
    // No side: the box's centre lies outside its area. The box then cannot
    // grow; keep it as it is.
    if (!side)
        return rect;
    const double e = rect.width() / rect.height();
    const Vector2 c = rect.center();
    double W;
    double H;
    // Twice the distance from the centre to the side found is the extent at which a box about that
    // centre touches it. For a box from (100,50) to (200,100) in an area from (0,0) to (400,120),
    // the bottom is met first: H = 2 * (120 - 75) = 90 and W = 180.
    switch (*side) {
    case HandlePosition::bottom:
        H = 2 * (area.bottom - c.dy());
        W = H * e;
        break;
    case HandlePosition::right:
        W = 2 * (area.right - c.dx());
        H = W / e;
        break;
    case HandlePosition::top:
        H = 2 * (c.dy() - area.top);
        W = H * e;
        break;
    case HandlePosition::left:
        W = 2 * (c.dx() - area.left);
        H = W / e;
        break;
    default:
        throw std::runtime_error("Unsupported handle");
    }
    Box out;
    switch (handle) {
    case HandlePosition::right: {
        // That size was measured about the centre, but the box grows from its left edge and so
        // reaches further right. In the example 180 fits within 400 - 100 and gives (100,30) to
        // (280,120); were the area's right edge at 250, W would drop to 150 and the height to 75.
        W = kvMin(W, area.right - rect.left);
        // Going through Vector2 rounds the left edge to float, whereas the other three cases keep
        // their fixed edge in double.
        const Vector2 a = rect.centerLeft();
        const double hh = W / e;
        out = {a.dx(), a.dy() - hh / 2, a.dx() + W, a.dy() + hh / 2};
        break;
    }
    case HandlePosition::left: {
        W = kvMin(W, rect.right - area.left);
        const double hh = W / e;
        out = {rect.right - W, c.dy() - hh / 2, rect.right, c.dy() + hh / 2};
        break;
    }
    case HandlePosition::bottom: {
        H = kvMin(H, area.bottom - rect.top);
        W = e * H;
        out = {c.dx() - W / 2, rect.top, c.dx() + W / 2, rect.top + H};
        break;
    }
    case HandlePosition::top: {
        H = kvMin(H, rect.bottom - area.top);
        W = e * H;
        out = {c.dx() - W / 2, rect.bottom - H, c.dx() + W / 2, rect.bottom};
        break;
    }
    default:
        throw std::runtime_error("Unsupported handle");
    }
    // A box without height has no usable ratio here; it cannot grow either.
    return out.isFinite() || !rect.isFinite() ? out : rect;
}

std::optional<HandlePosition> getClosestEdge(const Box &rect, const Box &area, HandlePosition excludeHandle)
{
    return intersectionBetweenRects(excludeHandle, rect, area);
}

std::optional<HandlePosition> intersectionBetweenRects(HandlePosition excludeHandle, const Box &rect, const Box &area)
{
    const Vector2 c = rect.center();
    // Two lines are enough, because each is extended both ways and so passes through two opposite
    // corners of the box.
    const std::pair<Vector2, Vector2> lines[2] = {{c, rect.bottomRight()}, {c, rect.topRight()}};
    std::optional<HandlePosition> best;
    double bestDistance = 0;
    for (const auto &line : lines) {
        const auto extended = extendLineToRect(area, line.first, line.second);
        if (!extended)
            continue;
        for (const auto &[side, point] : findLineIntersection(extended->first, extended->second, area)) {
            if (side == excludeHandle)
                continue;
            const double d = point.distanceSquaredTo(c);
            // On a tie the side examined later wins. A square centred in a square area is equally
            // far from every side and gives right, or left when right is excluded.
            if (!best || d <= bestDistance) {
                best = side;
                bestDistance = d;
            }
        }
    }
    return best;
}

std::optional<std::pair<Vector2, Vector2>> extendLineToRect(const Box &area, const Vector2 &p1, const Vector2 &p2)
{
    const auto e =
        extendLinePointsToRectPoints(area.left, area.top, area.right, area.bottom, p1.dx(), p1.dy(), p2.dx(), p2.dy());
    if (!e)
        return std::nullopt;
    // The ends are rounded to float here, as are the corners in findLineIntersection, so both are
    // compared at the same precision.
    return std::make_pair(Vector2(e->x1, e->y1), Vector2(e->x2, e->y2));
}

std::optional<LineEnds> extendLinePointsToRectPoints(double l, double t, double r, double b, double x1, double y1,
                                                     double x2, double y2)
{
    // A level or upright line is answered first, since the slopes below would divide by zero.
    // Whether it meets the rectangle is not checked; if it does not, findLineIntersection finds no
    // crossing.
    if (y1 == y2)
        return LineEnds{l, y1, r, y1};
    if (x1 == x2)
        return LineEnds{x1, t, x1, b};
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Heights at which the line passes the left and right edges. From (150,75) to (200,100) in the
    // area (0,0) to (400,120) they are 0 and 200, so only the left one counts; the line leaves
    // through the bottom at xB = 240, giving the ends (0,0) and (240,120).
    const double yL = (l - x1) * dy / dx + y1;
    const double yR = (r - x1) * dy / dx + y1;
    const bool inL = within(yL, t, b);
    const bool inR = within(yR, t, b);
    if (inL && inR)
        return LineEnds{l, yL, r, yR};
    const double xT = (t - y1) * dx / dy + x1;
    const double xB = x1 + dx * (b - y1) / dy;
    const bool inT = within(xT, l, r);
    const bool inB = within(xB, l, r);
    if (!inL && !inR) {
        if (inT && inB)
            return LineEnds{xT, t, xB, b};
        return std::nullopt;
    }
    if (!inL) { // yR within
        if (inT)
            return LineEnds{xT, t, r, yR};
        if (inB)
            return LineEnds{xB, b, r, yR};
        return std::nullopt;
    }
    // yL within, yR not
    if (inB)
        return LineEnds{l, yL, xB, b};
    if (inT)
        return LineEnds{l, yL, xT, t};
    return std::nullopt;
}

std::vector<std::pair<HandlePosition, Vector2>> findLineIntersection(const Vector2 &p1, const Vector2 &p2,
                                                                     const Box &area)
{
    const Vector2 tl = area.topLeft();
    const Vector2 tr = area.topRight();
    const Vector2 bl = area.bottomLeft();
    const Vector2 br = area.bottomRight();
    // The order is part of the result: intersectionBetweenRects lets the later side win a tie, so
    // at a corner left or right beats top or bottom.
    const std::pair<HandlePosition, std::pair<Vector2, Vector2>> sides[4] = {
        {HandlePosition::top, {tl, tr}},
        {HandlePosition::bottom, {bl, br}},
        {HandlePosition::left, {tl, bl}},
        {HandlePosition::right, {tr, br}},
    };
    std::vector<std::pair<HandlePosition, Vector2>> out;
    for (const auto &[side, seg] : sides) {
        if (const auto p = intersectionBetweenTwoLines(p1, p2, seg.first, seg.second))
            out.emplace_back(side, *p);
    }
    return out;
}

std::optional<Vector2> intersectionBetweenTwoLines(const Vector2 &p1, const Vector2 &p2, const Vector2 &p3,
                                                   const Vector2 &p4)
{
    const double x1 = p1.dx(), y1 = p1.dy(), x2 = p2.dx(), y2 = p2.dy();
    const double x3 = p3.dx(), y3 = p3.dy(), x4 = p4.dx(), y4 = p4.dy();
    const double d = (y3 - y4) * (x1 - x2) - (x3 - x4) * (y1 - y2);
    // Zero when the segments are parallel or one has no length; a segment lying along a side
    // therefore does not cross it.
    if (d == 0.0)
        return std::nullopt;
    // t is the position along p1-p2 and u along p3-p4; a crossing needs both in 0 to 1, ends
    // included. For (0,0)-(240,120) and the bottom side (0,120)-(400,120), d is -48000, t is 1 and
    // u is 0.6, which gives (240,120).
    const double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d;
    const double u = ((x1 - x3) * (y1 - y2) - (y1 - y3) * (x1 - x2)) / d;
    if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
        return Vector2(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
    return std::nullopt;
}

Box scaledSymmetricClampingRect(const Box &initialRect, const Box &clampingRect)
{
    // No side is left out, because a box growing about its centre moves all four edges.
    const std::optional<HandlePosition> side = getClosestEdge(initialRect, clampingRect);
    if (!side)
        return initialRect;
    const double a = initialRect.width() / initialRect.height();
    const Vector2 c = initialRect.center();
    double W;
    double H;
    // The nearest side fixes one extent and the ratio gives the other. A 100x50 box centred at
    // (150,75) in an area from (0,0) to (400,120) becomes 180x90 about the same centre.
    switch (*side) {
    case HandlePosition::bottom:
        H = 2 * (clampingRect.bottom - c.dy());
        W = a * H;
        break;
    case HandlePosition::right:
        W = 2 * (clampingRect.right - c.dx());
        H = W / a;
        break;
    case HandlePosition::top:
        H = 2 * (c.dy() - clampingRect.top);
        W = a * H;
        break;
    case HandlePosition::left:
        W = 2 * (c.dx() - clampingRect.left);
        H = W / a;
        break;
    default:
        throw std::runtime_error("Unknown handle");
    }
    const Box out = Box::fromCenter(c, W, H);
    // A 0x0 box has a NaN ratio, which spreads into out; the finite initial box is returned
    // instead. If the initial box is not finite either, it would be no better, so out is passed
    // on.
    return out.isFinite() || !initialRect.isFinite() ? out : initialRect;
}
