#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "plugin/kv_box_transform/Box.h"

std::string vectorText(const Vector2 &v);

// The outcome of one move or resize step.
struct TransformResult {
    Box rect;
    Box oldBox;
    Vector2 delta;
    Flip flip = Flip::none;
    ResizeMode resizeMode = ResizeMode::freeform;
    Dimension rawSize;
    bool minWidthReached = false;
    bool maxWidthReached = false;
    bool minHeightReached = false;
    bool maxHeightReached = false;
    Box largestBox;
    HandlePosition handle = HandlePosition::bottomRight;

    bool operator==(const TransformResult &o) const;
};

struct ResizeResult : TransformResult {
    std::string toString() const;
};

// A move never flips, never reaches a limit and always reports bottomRight.
struct MoveResult : TransformResult {
    std::string toString() const;
};

template <> struct std::hash<TransformResult> {
    std::size_t operator()(const TransformResult &r) const noexcept;
};
