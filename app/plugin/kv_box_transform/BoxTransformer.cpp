/*
 * Computes the box that results from dragging a box or one of its handles. A move translates the
 * starting box and pushes it back inside the clamping rectangle. A resize runs in stages:
 * applyDelta makes a first box from the pointer movement, the Resizer for the mode fits it to the
 * clamping rectangle and the size limits, and checkForTerminalSizes reports which limits were hit.
 * The stages share no mutable state, so what a step needs is passed in as arguments.
 */
#include "plugin/kv_box_transform/BoxTransformer.h"

#include "plugin/kv_box_transform/ScaleResizer.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

constexpr double kBoxTransformerInf = std::numeric_limits<double>::infinity();

// A NaN fails both comparisons and comes back as it is.
double clampTo(double v, double lo, double hi)
{
    // Lower limit first, then upper: with lo > hi the upper one wins.
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

} // namespace

// The instances are function-local statics, built on the first call and kept until the program
// ends, so the returned reference may be held.
const Resizer &Resizer::forMode(ResizeMode mode)
{
    static const FreeformResizer freeform;
    static const SymmetricResizer symmetric;
    static const ScaleResizer scale;
    static const SymmetricScaleResizer symmetricScale;
    switch (mode) {
    case ResizeMode::freeform:
        return freeform;
    case ResizeMode::symmetric:
        return symmetric;
    case ResizeMode::scale:
        return scale;
    case ResizeMode::symmetricScale:
        return symmetricScale;
    }
    return freeform;
}

MoveResult BoxTransformer::move(const Box &clampingRect, const Vector2 &initialLocalPosition, const Box &initialRect,
                                const Vector2 &localPosition)
{
    const Vector2 delta = localPosition - initialLocalPosition;
    // Only the position of the contained box is used below. containOther may shrink a box that is
    // too big, whereas a move must keep the size, so the offset is applied to the initial box. In
    // a clamp of 0 to 100, a box at 10 to 30 dragged by 85 is contained at 80, the offset is 70
    // and the result is 80 to 100.
    const Box moved = clampingRect.containOther(initialRect.translate(delta.dx(), delta.dy()));
    const Vector2 offset = moved.topLeft() - initialRect.topLeft();
    const Box rect = initialRect.translate(offset.dx(), offset.dy());

    MoveResult r;
    r.rect = rect;
    r.oldBox = initialRect;
    // This is the raw pointer movement, which can be larger than the distance the box really
    // moved.
    r.delta = delta;
    r.flip = Flip::none;
    r.resizeMode = ResizeMode::freeform;
    r.rawSize = rect.size();
    r.largestBox = clampingRect;
    r.handle = HandlePosition::bottomRight;
    return r;
}

ResizeResult BoxTransformer::resize(const Box &clampingRect, const Constraints &givenConstraints, HandlePosition handle,
                                    Flip flip, const Vector2 &initialLocalPosition, const Box &initialRect,
                                    const Vector2 &localPosition, ResizeMode resizeMode)
{
    // Must come before the geometry, since anchor and fromHandle throw for none.
    if (handle == HandlePosition::none) {
#ifndef NDEBUG
        std::fputs("Using bottomRight handle instead of none.\n", stderr);
#endif
        handle = HandlePosition::bottomRight;
    }
    Vector2 delta = localPosition - initialLocalPosition;
    Constraints constraints = givenConstraints;
    // Without this swap the infinite minimums would blow the size up to infinity.
    if (constraints.isUnconstrained())
        constraints = Constraints{0.0, kBoxTransformerInf, 0.0, kBoxTransformerInf};

    ResizeResult result;
    result.oldBox = initialRect;
    result.flip = flip;
    result.resizeMode = resizeMode;
    result.handle = handle;

    // A starting box wider or taller than the clamping rectangle is left as it is. This returns
    // before the symmetric doubling, so the reported delta is the plain one.
    if (clampingRect.width() < initialRect.width() || clampingRect.height() < initialRect.height()) {
        result.rect = initialRect;
        result.delta = delta;
        result.rawSize = initialRect.size();
        result.largestBox = clampingRect;
        return result;
    }

    // With symmetry both opposite edges move, so the size must change by twice the pointer
    // movement for the dragged edge to stay under the pointer. The doubled delta is also the one
    // reported in the result.
    if (resizeMode.hasSymmetry())
        delta = delta * 2.0;

    const Box rect = applyDelta(initialRect, delta, handle, resizeMode);

    // Freeform and symmetric never see a flip; the scale resizer runs its own
    // second pass when the first box is not valid.
    const Flip resizerFlip =
        (resizeMode == ResizeMode::freeform || resizeMode == ResizeMode::symmetric) ? Flip(Flip::none) : flip;
    const ResizerOutcome outcome =
        Resizer::forMode(resizeMode).resize(clampingRect, constraints, rect, resizerFlip, handle, initialRect);

    // Uses the swapped constraints, so an unconstrained resize is tested against a minimum of 0.
    const TerminalSizes flags = checkForTerminalSizes(clampingRect, constraints, delta, initialRect, outcome.rect);
    result.rect = outcome.rect;
    result.delta = delta;
    result.rawSize = outcome.rect.size();
    result.minWidthReached = flags.minWidthReached;
    result.maxWidthReached = flags.maxWidthReached;
    result.minHeightReached = flags.minHeightReached;
    result.maxHeightReached = flags.maxHeightReached;
    result.largestBox = outcome.largest;
    return result;
}

TerminalSizes BoxTransformer::checkForTerminalSizes(const Box &clampingRect, const Constraints &constraints,
                                                    const Vector2 &delta, const Box &initialRect, const Box &rect)
{
    TerminalSizes t;
    const double w = rect.width();
    const double h = rect.height();
    const double iw = initialRect.width();
    const double ih = initialRect.height();
    // An axis without pointer movement reports nothing, even if its size sits at a limit.
    if (delta.x != 0.0f) {
        // The comparison with the initial size tells the direction: from 80 down to a minimum of
        // 50 sets the flag. Staying at a limit counts as well, so with equal minimum and maximum
        // both flags can be set.
        t.minWidthReached = w <= iw && w == constraints.minWidth;
        t.maxWidthReached = w >= iw && (w == constraints.maxWidth || w == clampingRect.width());
    }
    if (delta.y != 0.0f) {
        t.minHeightReached = h <= ih && h == constraints.minHeight;
        t.maxHeightReached = h >= ih && (h == constraints.maxHeight || h == clampingRect.height());
    }
    return t;
}

Box BoxTransformer::applyDelta(const Box &initialRect, const Vector2 &delta, HandlePosition handle,
                               ResizeMode resizeMode)
{
    double l = initialRect.left;
    double t = initialRect.top;
    double r = initialRect.right;
    double b = initialRect.bottom;
    // A side handle moves one edge, so the movement across it is ignored; a corner moves two.
    if (handle.influencesLeft())
        l += delta.dx();
    if (handle.influencesTop())
        t += delta.dy();
    if (handle.influencesRight())
        r += delta.dx();
    if (handle.influencesBottom())
        b += delta.dy();

    double width = r - l;
    double height = b - t;
    // Dragging past the opposite edge collapses the box to zero size instead of turning it inside
    // out.
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;

    if (resizeMode.hasSymmetry()) {
        // Half of the size change goes to each side, which keeps the centre. For 0 to 100 with the
        // right handle pulled by 10, the doubled delta gives width 120, dw is -10 and the box
        // becomes -10 to 110.
        const double dw = (initialRect.width() - width) / 2;
        const double dh = (initialRect.height() - height) / 2;
        const double nl = initialRect.left + dw;
        const double nt = initialRect.top + dh;
        const double nr = initialRect.right - dw;
        const double nb = initialRect.bottom - dh;
        // Puts the edges in order, as rounding could leave a collapsed box with left just beyond
        // right.
        return {nl < nr ? nl : nr, nt < nb ? nt : nb, nl < nr ? nr : nl, nt < nb ? nb : nt};
    }
    // Rebuilding from the anchor matters once the size was cut to zero: the left handle of 0 to
    // 100 dragged by 130 gives a box at 100, not at 130.
    return Box::fromHandle(handle.anchor(initialRect), handle, width, height);
}

bool isValidRect(const Box &rect, const Constraints &constraints, const Box &clampingRect)
{
    // Rounding absorbs the small errors of edge arithmetic: a right edge of 100.00001 still fits a
    // clamp of 100, while 100.0001 does not. An infinite maximum comes back unchanged and rejects
    // no finite size.
    auto r4 = [](double v) { return roundToPrecision(v, 4); };
    const double cl = r4(clampingRect.left);
    const double ct = r4(clampingRect.top);
    const double cr = r4(clampingRect.right);
    const double cb = r4(clampingRect.bottom);
    const double l = r4(rect.left);
    const double t = r4(rect.top);
    const double r = r4(rect.right);
    const double b = r4(rect.bottom);
    const double w = r4(rect.width());
    const double h = r4(rect.height());
    const double minW = r4(constraints.minWidth);
    const double maxW = r4(constraints.maxWidth);
    const double minH = r4(constraints.minHeight);
    const double maxH = r4(constraints.maxHeight);
    if (cl > l || ct > t || cr < r || cb < b)
        return false;
    if (w < minW || w > maxW || h < minH || h > maxH)
        return false;
    return true;
}

Box getAvailableAreaForHandle(const Box &clampingRect, HandlePosition handle, const Box &rect)
{
    // A corner frees its two edges up to the clamping rectangle and keeps the other two. With a
    // clamp of 0, 0, 200, 200 and a box of 50, 50, 100, 100, topLeft gives 0, 0, 100, 100.
    if (handle.isCorner()) {
        return {handle.influencesLeft() ? clampingRect.left : rect.left,
                handle.influencesTop() ? clampingRect.top : rect.top,
                handle.influencesRight() ? clampingRect.right : rect.right,
                handle.influencesBottom() ? clampingRect.bottom : rect.bottom};
    }
    // A side keeps just the edge opposite the handle and takes the full clamp extent across. The
    // left handle in the same example gives 0, 0, 100, 200.
    switch (handle) {
    case HandlePosition::left:
        return {clampingRect.left, clampingRect.top, rect.right, clampingRect.bottom};
    case HandlePosition::top:
        return {clampingRect.left, clampingRect.top, clampingRect.right, rect.bottom};
    case HandlePosition::right:
        return {rect.left, clampingRect.top, clampingRect.right, clampingRect.bottom};
    case HandlePosition::bottom:
        return {clampingRect.left, rect.top, clampingRect.right, clampingRect.bottom};
    default:
        break;
    }
    throw std::invalid_argument("HandlePosition.none is not supported!");
}

Box flipRect(const Box &rect, HandlePosition handle)
{
    if (handle == HandlePosition::none)
        throw std::invalid_argument("HandlePosition.none is not supported!");
    return rect;
}

ResizerOutcome FreeformResizer::resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip,
                                       HandlePosition handle, const Box &initialRect) const
{
    const Box reference = flipRect(initialRect, handle);
    // Cutting comes before the limits, so a minimum size can push the box out of the clamping
    // rectangle again; the validity test below catches that.
    const Box cut = rect.cutTo(clampingRect);
    const double width = clampTo(cut.width(), constraints.minWidth, constraints.maxWidth);
    const double height = clampTo(cut.height(), constraints.minHeight, constraints.maxHeight);
    // Taken from the initial box, so the side opposite the handle stays put however much the size
    // was clamped.
    const Vector2 anchor = handle.anchor(reference);
    Box box = Box::fromHandle(anchor, handle, width, height);
    const bool valid = isValidRect(box, constraints, clampingRect);
    // Falls back to the minimum size along the axes the handle controls; a side handle keeps the
    // other dimension. The fallback is not tested again, and the returned flag still describes the
    // box before it.
    if (!valid) {
        if (handle == HandlePosition::top || handle == HandlePosition::bottom)
            box = Box::fromHandle(anchor, handle, width, constraints.minHeight);
        else if (handle == HandlePosition::left || handle == HandlePosition::right)
            box = Box::fromHandle(anchor, handle, constraints.minWidth, height);
        else
            box = Box::fromHandle(anchor, handle, constraints.minWidth, constraints.minHeight);
    }
    return {valid, getAvailableAreaForHandle(clampingRect, handle, reference), box};
}

ResizerOutcome SymmetricResizer::resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip,
                                        HandlePosition, const Box &) const
{
    // applyDelta has already grown the box around the initial centre, so the handle and the
    // initial box are not needed here.
    const Vector2 c = rect.center();
    // The nearer clamp edge limits both sides: with a clamp of 0 to 100 and a centre at 30, hx is
    // 30 and the width can reach 60.
    const double hx = kvMin(c.dx() - clampingRect.left, clampingRect.right - c.dx());
    const double hy = kvMin(c.dy() - clampingRect.top, clampingRect.bottom - c.dy());
    // An infinite maximum gives a box without bounds, and the cut then leaves the clamp-based box
    // unchanged.
    const Box largest =
        Box::fromCenter(c, 2 * hx, 2 * hy).cutTo(Box::fromCenter(c, constraints.maxWidth, constraints.maxHeight));
    const Box smallest = Box::fromCenter(c, constraints.minWidth, constraints.minHeight);
    // The outer min makes the largest box win over the minimum: with a minimum of 80 and room for
    // 60 the width is 60.
    const double width = kvMin(largest.width(), kvMax(smallest.width(), rect.width()));
    const double height = kvMin(largest.height(), kvMax(smallest.height(), rect.height()));
    return {true, largest, Box::fromCenter(c, width, height)};
}
