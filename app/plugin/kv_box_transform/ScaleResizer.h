#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "plugin/kv_box_transform/BoxTransformer.h"

// Resize that keeps the aspect ratio of the gesture's initial box, with the
// anchor of the dragged handle fixed.
class ScaleResizer : public Resizer {
public:
    // Both passes of the scale mode (a second pass from the first pass's box
    // when that one was not valid; the initial box when neither is).
    ResizerOutcome resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip flip,
                          HandlePosition handle, const Box &initialRect) const override;

    // One pass.
    static ResizerOutcome resizeRect(const Box &clampingRect, const Constraints &constraints, const Box &rect,
                                     HandlePosition handle, const Box &initialRect);

    static ResizerOutcome handleBottomRight(const Box &rect, const Box &initialRect, const Box &clampingRect,
                                            HandlePosition handle, const Constraints &constraints);
    static ResizerOutcome handleRight(const Box &rect, const Box &initialRect, const Box &clampingRect,
                                      HandlePosition handle, const Constraints &constraints);
    static ResizerOutcome handleBottom(const Box &rect, const Box &initialRect, const Box &clampingRect,
                                       HandlePosition handle, const Constraints &constraints);
};

// Resize that keeps the aspect ratio and the centre of the initial box.
class SymmetricScaleResizer : public Resizer {
public:
    ResizerOutcome resize(const Box &clampingRect, const Constraints &constraints, const Box &rect, Flip flip,
                          HandlePosition handle, const Box &initialRect) const override;

    static ResizerOutcome handleScaleSymmetricCorner(const Box &rect, const Box &initialRect, const Box &clampingRect,
                                                     const Constraints &constraints);
    static ResizerOutcome handleScaleSymmetricSide(const Box &rect, const Box &initialRect, const Box &clampingRect,
                                                   HandlePosition handle, const Constraints &constraints);
};

Box constrainAvailableAreaForScaling(const Box &area, const Constraints &constraints, HandlePosition handle,
                                     const Box &initialRect);
Box getMinRectForScaling(const Constraints &constraints, HandlePosition handle, const Box &rect);
Box getClampingRectForHandle(const Box &area, HandlePosition handle, const Box &rect);
Box getClampingRectForCornerHandle(const Box &area, HandlePosition handle, const Box &rect);
Box getClampingRectForSideHandle(const Box &area, HandlePosition handle, const Box &rect);

// The side of `area` met first along the diagonals of `rect` (leaving out
// `excludeHandle`); none when the diagonals meet no side, which happens only
// when the box's centre lies outside the area.
std::optional<HandlePosition> getClosestEdge(const Box &rect, const Box &area,
                                             HandlePosition excludeHandle = HandlePosition::none);
std::optional<HandlePosition> intersectionBetweenRects(HandlePosition excludeHandle, const Box &rect, const Box &area);

std::optional<std::pair<Vector2, Vector2>> extendLineToRect(const Box &area, const Vector2 &p1, const Vector2 &p2);
struct LineEnds {
    double x1, y1, x2, y2;
};
std::optional<LineEnds> extendLinePointsToRectPoints(double left, double top, double right, double bottom, double x1,
                                                     double y1, double x2, double y2);

// Crossings of the segment p1-p2 with the sides of `area`, ordered top,
// bottom, left, right; sides without a crossing are absent.
std::vector<std::pair<HandlePosition, Vector2>> findLineIntersection(const Vector2 &p1, const Vector2 &p2,
                                                                     const Box &area);
std::optional<Vector2> intersectionBetweenTwoLines(const Vector2 &p1, const Vector2 &p2, const Vector2 &p3,
                                                   const Vector2 &p4);

Box scaledSymmetricClampingRect(const Box &initialRect, const Box &clampingRect);
