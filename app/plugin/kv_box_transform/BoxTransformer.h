#pragma once

#include "plugin/kv_box_transform/Box.h"
#include "plugin/kv_box_transform/TransformResult.h"

// What a resizer hands back: whether its box passed the validity test, the
// largest box the handle could reach, and the resized box.
struct ResizerOutcome {
    bool isValid = false;
    Box largest;
    Box rect;
};

// One resize mode. Resizers hold no state; `rect` is the first box of the
// resize (the initial box with the pointer delta applied).
class Resizer {
public:
    virtual ~Resizer() = default;
    virtual ResizerOutcome resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip flip,
                                  HandlePosition handle, const Box &initialRect) const = 0;

    // The shared instance for a mode.
    static const Resizer &forMode(ResizeMode mode);
};

class FreeformResizer : public Resizer {
public:
    ResizerOutcome resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip flip,
                          HandlePosition handle, const Box &initialRect) const override;
};

class SymmetricResizer : public Resizer {
public:
    ResizerOutcome resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip flip,
                          HandlePosition handle, const Box &initialRect) const override;
};

struct TerminalSizes {
    bool minWidthReached = false;
    bool maxWidthReached = false;
    bool minHeightReached = false;
    bool maxHeightReached = false;
};

// Turns one step of a pointer gesture into a new box. Both operations start
// again from the box and pointer of the gesture's start, never from the
// previous step, so rounding does not accumulate over a drag.
class BoxTransformer {
public:
    static MoveResult move(const Box &clampingRect, const Vector2 &initialLocalPosition, const Box &initialRect,
                           const Vector2 &localPosition);

    // Never throws: handle none is taken as bottomRight, and a step that
    // cannot give a valid box keeps a fallback box.
    static ResizeResult resize(const Box &clampingRect, const Constraints &constraints, HandlePosition handle,
                               Flip flip, const Vector2 &initialLocalPosition, const Box &initialRect,
                               const Vector2 &localPosition, ResizeMode resizeMode);

    static TerminalSizes checkForTerminalSizes(const Box &clampingRect, const Constraints &constraints,
                                               const Vector2 &delta, const Box &initialRect, const Box &rect);

private:
    static Box applyDelta(const Box &initialRect, const Vector2 &delta, HandlePosition handle, ResizeMode resizeMode);
};

// Valid unless the box sticks out of the clamping rectangle or breaks a size
// limit, everything compared at 4 decimals.
bool isValidRect(const Box &rect, const Constraints &constraints, const Box &clampingRect);

// The area into which `handle` may pull `rect`.
Box getAvailableAreaForHandle(const Box &clampingRect, HandlePosition handle, const Box &rect);

// The reference box of a resizer: a copy of `rect` (the box view never flips).
// Throws std::invalid_argument for none.
Box flipRect(const Box &rect, HandlePosition handle);
