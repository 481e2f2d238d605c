// Every worked example the box engine, the box controller and the colour
// filters are known by, in one table. Each row is a small check; a failing
// row names itself.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "plugin/kv_box_transform/BoxTransformer.h"
#include "plugin/kv_box_transform/KvBoxTransformQt.h"
#include "plugin/kv_box_transform/ScaleResizer.h"
#include "plugin/kv_box_transform_view/TransformableBoxController.h"
#include "utils/KvFilter.h"

namespace {

// Runs a table of named lambdas through one parameterized test, so each row is reported as a
// separate test. The rows go from the plain geometry types to move and resize, then the
// aspect-preserving helpers, the interactive controller and finally the colour matrices. Most
// resize rows go through one helper that fixes the clamp, the start box and a pointer start of (0,
// 0), which leaves handle, mode and drag distance as the inputs. Rows share only constants and
// build their own controllers and matrices, so they do not depend on the order they run in.
constexpr double kInf = std::numeric_limits<double>::infinity();

Box B(double l, double t, double r, double b)
{
    return Box::fromLTRB(l, t, r, b);
}

// The message uses toString, which rounds to one decimal. Two boxes that differ by less can
// therefore fail while printing the same text.
void expectBox(const Box &got, const Box &want)
{
    EXPECT_EQ(got, want) << "got " << got.toString() << " want " << want.toString();
}

// The common gesture of the transformer's examples.
const Box kClamp = B(-50, -50, 650, 850);
// 200 by 100 with centre (200, 150), so the aspect ratio is 2. Its distances to the clamp are 150
// left, 150 top, 350 right and 650 bottom; many expected values below follow from these.
const Box kInitial = B(100, 100, 300, 200);

// The pointer starts at (0, 0), so x and y are the drag distance itself. There are no size
// constraints and no flip, which leaves the clamp as the outer limit.
ResizeResult resizeTo(ResizeMode mode, HandlePosition handle, double x, double y, const Box &clamp = kClamp,
                      const Box &initial = kInitial)
{
    return BoxTransformer::resize(clamp, Constraints::unconstrained(), handle, Flip::none, Vector2(0, 0), initial,
                                  Vector2(x, y), mode);
}

// Turns a throw into text that can be compared. A call that does not throw yields the marker text,
// so it fails the comparison instead of passing unnoticed. Exceptions not derived from
// std::exception still escape.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        // The text is copied into the returned string here, before the exception object is
        // destroyed.
        return e.what();
    }
    return "(no error)";
}

// Channel value of one colour through a matrix row, exactly as the filters
// compute it.
std::array<int, 4> through(const QList<double> &m, int r, int g, int b, int a = 255)
{
    std::array<int, 4> out{};
    const QRgb px = KvFilter::applyColorMatrixToPixel(qRgba(r, g, b, a), KvFilter::toMatrix(m), true);
    out[0] = qRed(px);
    out[1] = qGreen(px);
    out[2] = qBlue(px);
    out[3] = qAlpha(px);
    return out;
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct Example {
    const char *name;
    std::function<void()> check;
};

const Example kExamples[] = {
    // ---- box geometry types
    {"safeAspectRatio",
     [] {
         EXPECT_EQ(B(0, 0, 4, 2).safeAspectRatio(), 2);
         // A zero side gives 1, so neither a ratio of 0 nor a division by zero reaches the
         // callers. A negative width keeps its sign: -4 / 2 is -2.
         EXPECT_EQ(B(0, 0, 0, 5).safeAspectRatio(), 1);
         EXPECT_EQ(B(0, 0, 5, 0).safeAspectRatio(), 1);
         EXPECT_EQ(B(0, 0, -4, 2).safeAspectRatio(), -2);
     }},
    {"containOther_moves_and_shrinks",
     [] {
         // The 30 by 30 box fits, so it is only shifted: right edge 120 moves back to 100, making
         // left 70, and top -10 moves to 0.
         expectBox(B(0, 0, 100, 100).containOther(B(90, -10, 120, 20)), B(70, 0, 100, 30));
         // This one is 150 wide and cannot fit in 100, so here the width is cut as well.
         const Box wide = B(0, 0, 100, 100).containOther(B(-20, 10, 130, 20));
         EXPECT_EQ(wide.left, 0);
         EXPECT_EQ(wide.width(), 100);
     }},
    {"containOther_keeps_negative_width",
     [] { expectBox(B(0, 0, 100, 100).containOther(B(50, 10, 30, 40)), B(50, 10, 30, 40)); }},
    {"fromHandle_top", [] { expectBox(Box::fromHandle(Vector2(10, 10), HandlePosition::top, 4, 6), B(8, 4, 12, 10)); }},
    {"anchor_left_and_topRight",
     [] {
         // The anchor is the point opposite the handle, which stays put in a resize. For a side it
         // is the middle of the opposite side, for a corner the opposite corner.
         EXPECT_EQ(HandlePosition(HandlePosition::left).anchor(B(0, 0, 10, 20)), Vector2(10, 10));
         EXPECT_EQ(HandlePosition(HandlePosition::topRight).anchor(B(0, 0, 10, 20)), Vector2(0, 20));
     }},
    {"fromHandle_at_anchor_gives_the_box_back",
     [] {
         // fromHandle must be the inverse of anchor: rebuilding from the anchor with the box's own
         // size may not shift it, whichever handle is used.
         const Box b = B(3, 4, 53, 34);
         for (auto h : {HandlePosition::left, HandlePosition::top, HandlePosition::right, HandlePosition::bottom,
                        HandlePosition::topLeft, HandlePosition::topRight, HandlePosition::bottomLeft,
                        HandlePosition::bottomRight}) {
             const HandlePosition hp(h);
             expectBox(Box::fromHandle(hp.anchor(b), hp, b.width(), b.height()), b);
         }
     }},
    {"handle_none_is_refused",
     [] {
         // A default-constructed HandlePosition is none. These geometry helpers throw on it,
         // whereas BoxTransformer::resize accepts it and treats it as bottomRight.
         EXPECT_EQ(errorOf([] { HandlePosition().anchor(B(0, 0, 1, 1)); }), "HandlePosition.none is not supported!");
         EXPECT_EQ(errorOf([] { Box::fromHandle(Vector2(0, 0), HandlePosition::none, 1, 1); }),
                   "HandlePosition.none is not supported!");
         EXPECT_EQ(errorOf([] { flipRect(B(0, 0, 1, 1), HandlePosition::none); }),
                   "HandlePosition.none is not supported!");
     }},
    {"flip_combinations",
     [] {
         // Flips combine per axis and the same axis twice cancels out, so diagonal times vertical
         // leaves horizontal.
         EXPECT_EQ(Flip(Flip::horizontal) * Flip::horizontal, Flip::none);
         EXPECT_EQ(Flip(Flip::horizontal) * Flip::vertical, Flip::diagonal);
         EXPECT_EQ(Flip(Flip::diagonal) * Flip::vertical, Flip::horizontal);
         for (auto f : {Flip::none, Flip::horizontal, Flip::vertical, Flip::diagonal}) {
             EXPECT_EQ(Flip(f) * Flip::none, f);
             EXPECT_EQ(Flip(Flip::none) * f, f);
         }
     }},
    {"vector_is_single_precision",
     [] {
         // Components are stored as float and widened on reading, so 0.1 comes back as 0.1f. Whole
         // numbers and halves, as used in most rows, survive exactly.
         EXPECT_EQ(Vector2(0.1, 0).dx(), static_cast<double>(0.1f));
         EXPECT_NEAR(Vector2(0.1, 0).dx(), 0.100000001490116, 1e-15);
     }},
    {"toRect_right_edge_in_double_arithmetic",
     [] {
         // QRectF stores a width, not a right edge, so the edge is recomputed as left plus width.
         // The rounding in that sum gives 2.9000000000000004, and code comparing edges must expect
         // it.
         const QRectF r = toRect(B(0.7, 0, 2.9, 1));
         EXPECT_EQ(r.right(), 0.7 + (2.9 - 0.7));
         EXPECT_EQ(r.right(), 2.9000000000000004);
         EXPECT_NE(r.right(), 2.9);
     }},
    {"roundToPrecision_half_away_from_exact_value",
     [] {
         // 0.03125 is exactly representable in binary, so this is a true tie at four decimals.
         // Ties go away from zero, for both signs.
         EXPECT_EQ(roundToPrecision(0.03125, 4), 0.0313);
         EXPECT_EQ(roundToPrecision(-0.03125, 4), -0.0313);
         EXPECT_EQ(roundToPrecision(2.00004999, 4), 2.0);
         // 1.005 is really 1.00499999999999989...: it rounds down.
         EXPECT_EQ(roundToPrecision(1.005, 2), 1.0);
         EXPECT_EQ(roundToPrecision(2.5, 0), 3.0);
         EXPECT_EQ(roundToPrecision(9.99995, 4), 10.0);
         // Huge values, infinity and NaN come through unchanged.
         EXPECT_EQ(roundToPrecision(1e21, 4), 1e21);
         EXPECT_EQ(roundToPrecision(kInf, 4), kInf);
         EXPECT_TRUE(std::isnan(roundToPrecision(std::nan(""), 4)));
         // The sign survives rounding to zero. Because -0.0 == 0.0 holds, only signbit can tell
         // the two apart.
         const double negZero = roundToPrecision(-0.00001, 4);
         EXPECT_EQ(negZero, 0.0);
         EXPECT_TRUE(std::signbit(negZero));
     }},
    {"text_forms",
     [] {
         // One decimal, with the same rounding away from zero: -1.25 becomes -1.3.
         EXPECT_EQ(B(0.05, -1.25, 3, 4.96).toString(), "Box.fromLTRB(0.1, -1.3, 3.0, 5.0)");
         EXPECT_EQ((Dimension{0.25, 2}).toString(), "Dimension(0.3, 2.0)");
         EXPECT_EQ((Constraints{0, 24.5, 0, kInf}).toString(),
                   "Constraints(minWidth: 0.0, maxWidth: 24.5, minHeight: 0.0, maxHeight: Infinity)");
         EXPECT_EQ(HandlePosition(HandlePosition::topLeft).toString(), "HandlePosition.topLeft");
         EXPECT_EQ(ResizeMode(ResizeMode::symmetricScale).toString(), "ResizeMode.symmetricScale");
         EXPECT_EQ(HandleAlignment().toString(), "HandleAlignment.center");
         const MoveResult m = BoxTransformer::move(kClamp, Vector2(0, 0), kInitial, Vector2(1, 2));
         // A move has no handle of its own, yet the result reports bottomRight. The text is
         // compared in full, so a new or reordered field shows up here.
         EXPECT_EQ(m.toString(),
                   "MoveResult(rect: Box.fromLTRB(101.0, 102.0, 301.0, 202.0), oldBox: Box.fromLTRB(100.0, 100.0, "
                   "300.0, 200.0), delta: Vector2(1.0, 2.0), rawSize: Dimension(200.0, 100.0), largestBox: "
                   "Box.fromLTRB(-50.0, -50.0, 650.0, 850.0), handle: HandlePosition.bottomRight)");
         EXPECT_EQ(resizeTo(ResizeMode::freeform, HandlePosition::right, 5, 0).toString().substr(0, 80),
                   "ResizeResult(rect: Box.fromLTRB(100.0, 100.0, 305.0, 200.0), oldBox: Box.fromLTR");
     }},
    {"results_compare_by_value",
     [] {
         const auto a = resizeTo(ResizeMode::scale, HandlePosition::bottomRight, 50, 10);
         const auto b = resizeTo(ResizeMode::scale, HandlePosition::bottomRight, 50, 10);
         EXPECT_EQ(a, b);
         EXPECT_EQ(std::hash<TransformResult>{}(a), std::hash<TransformResult>{}(b));
         // With 50 across, the width decides the scaled rect, so a drag of 10 or 11 down gives the
         // same rect. The results still differ, so equality must look beyond the rect.
         EXPECT_FALSE(a == resizeTo(ResizeMode::scale, HandlePosition::bottomRight, 50, 11));
     }},
    {"toUI_of_move_sets_the_fixed_fields",
     [] {
         const UIMoveResult m = toUI(BoxTransformer::move(kClamp, Vector2(0, 0), kInitial, Vector2(5, 5)));
         EXPECT_EQ(m.rect, QRectF(105, 105, 200, 100));
         EXPECT_EQ(m.handle, HandlePosition::bottomRight);
         EXPECT_EQ(m.flip, Flip::none);
         EXPECT_EQ(m.resizeMode, ResizeMode::freeform);
     }},

    // ---- box transformer
    {"move_clamps_to_the_left_edge",
     [] {
         // Left would be 100 - 410 = -310 and is held at -50, while the size stays 200 by 100. The
         // delta reports the raw pointer movement, not the distance actually moved.
         const MoveResult m = BoxTransformer::move(kClamp, Vector2(0, 0), kInitial, Vector2(-410, 10));
         expectBox(m.rect, B(-50, 110, 150, 210));
         EXPECT_EQ(m.delta, Vector2(-410, 10));
         expectBox(m.largestBox, kClamp);
         EXPECT_FALSE(m.minWidthReached || m.maxWidthReached || m.minHeightReached || m.maxHeightReached);
     }},
    {"freeform_bottomRight",
     [] {
         const auto r = resizeTo(ResizeMode::freeform, HandlePosition::bottomRight, 50, 30);
         expectBox(r.rect, B(100, 100, 350, 230));
         // The largest box runs from the fixed top-left corner to the clamp's far corner.
         expectBox(r.largestBox, B(100, 100, 650, 850));
         EXPECT_FALSE(r.minWidthReached || r.maxWidthReached || r.minHeightReached || r.maxHeightReached);
     }},
    {"freeform_stops_at_the_edge_without_max_flag",
     [] {
         // The right edge would be 700 and stops at 650. The max flag stays false, because it was
         // the clamp and not a size constraint that stopped it.
         const auto r = resizeTo(ResizeMode::freeform, HandlePosition::bottomRight, 400, 0);
         expectBox(r.rect, B(100, 100, 650, 200));
         EXPECT_FALSE(r.maxWidthReached);
     }},
    {"freeform_down_to_zero_width",
     [] {
         // 200 - 300 would be negative; without a flip the width stops at 0 on the fixed left
         // edge, and that counts as reaching the minimum.
         const auto r = resizeTo(ResizeMode::freeform, HandlePosition::bottomRight, -300, 0);
         expectBox(r.rect, B(100, 100, 100, 200));
         EXPECT_TRUE(r.minWidthReached);
     }},
    {"freeform_topLeft_anchored_bottomRight",
     [] {
         expectBox(resizeTo(ResizeMode::freeform, HandlePosition::topLeft, -200, -200).rect, B(-50, -50, 300, 200));
     }},
    {"symmetric_right_and_left",
     [] {
         const auto r = resizeTo(ResizeMode::symmetric, HandlePosition::right, 20, 0);
         // Both sides move, so the pointer distance is doubled: 20 becomes 40 and the width 240
         // around x = 200.
         EXPECT_EQ(r.delta, Vector2(40, 0));
         expectBox(r.rect, B(80, 100, 320, 200));
         // Each axis is limited by its nearer clamp edge: 250 to the left and 200 to the top,
         // mirrored around (200, 150).
         expectBox(r.largestBox, B(-50, -50, 450, 350));
         expectBox(resizeTo(ResizeMode::symmetric, HandlePosition::left, 20, 0).rect, B(120, 100, 280, 200));
     }},
    {"handle_none_acts_as_bottomRight",
     [] {
         for (auto mode :
              {ResizeMode::freeform, ResizeMode::symmetric, ResizeMode::scale, ResizeMode::symmetricScale}) {
             const auto none = resizeTo(mode, HandlePosition::none, 37, 12);
             // The whole results are equal, and the reported handle is already replaced, so
             // callers do not see none come back.
             EXPECT_EQ(none, resizeTo(mode, HandlePosition::bottomRight, 37, 12));
             EXPECT_EQ(none.handle, HandlePosition::bottomRight);
         }
     }},
    {"clamping_smaller_than_box_keeps_it",
     [] {
         for (auto mode :
              {ResizeMode::freeform, ResizeMode::symmetric, ResizeMode::scale, ResizeMode::symmetricScale}) {
             // The box is 200 wide in a clamp of 150, so no resize can fit. Every mode returns the
             // start box untouched, with the clamp as largest box and no flags set.
             const auto r = resizeTo(mode, HandlePosition::bottomRight, 30, 30, B(0, 0, 150, 150), B(0, 0, 200, 100));
             expectBox(r.rect, B(0, 0, 200, 100));
             expectBox(r.largestBox, B(0, 0, 150, 150));
             EXPECT_FALSE(r.minWidthReached || r.maxWidthReached || r.minHeightReached || r.maxHeightReached);
         }
     }},
    {"freeform_box_sticking_out",
     [] {
         const Box initial = B(-80, 100, 100, 200);
         const auto r = resizeTo(ResizeMode::freeform, HandlePosition::bottomRight, 10, 10, kClamp, initial);
         // The fixed corner (-80, 100) lies outside the clamp, so the box collapses to zero size
         // on that corner and both min flags are set.
         expectBox(r.rect, B(-80, 100, -80, 100));
         EXPECT_TRUE(r.minWidthReached);
         EXPECT_TRUE(r.minHeightReached);
         // Here the bottom edge is fixed at 200. The height collapses, and the width becomes 150,
         // equal to the part from -50 to 100 inside the clamp, centred on x = 10.
         expectBox(resizeTo(ResizeMode::freeform, HandlePosition::top, 10, 10, kClamp, initial).rect,
                   B(-65, 200, 85, 200));
     }},
    {"validity_at_four_decimals",
     [] {
         const Constraints c{0, kInf, 0, kInf};
         // Edges are compared after rounding to four decimals: -0.00004 rounds to zero and passes,
         // -0.00005 rounds to -0.0001 and fails. A NaN edge is accepted, so this check does not
         // filter NaN out.
         EXPECT_TRUE(isValidRect(B(-0.00004, 0, 10, 10), c, B(0, 0, 10, 10)));
         EXPECT_FALSE(isValidRect(B(-0.00005, 0, 10, 10), c, B(0, 0, 10, 10)));
         EXPECT_TRUE(isValidRect(B(std::nan(""), 0, 10, 10), c, B(0, 0, 10, 10)));
     }},
    {"available_area",
     [] {
         expectBox(getAvailableAreaForHandle(kClamp, HandlePosition::bottomRight, kInitial), B(100, 100, 650, 850));
         // A side handle limits only its own axis: left stays at the anchor while the full clamp
         // height remains available.
         expectBox(getAvailableAreaForHandle(kClamp, HandlePosition::right, kInitial), B(100, -50, 650, 850));
     }},

    // ---- aspect-preserving resizers
    {"closest_side_and_symmetric_clamp",
     [] {
         // Left and top are both 150 away; the tie goes to left.
         EXPECT_EQ(getClosestEdge(kInitial, kClamp), HandlePosition::left);
         // The line through centre and corner has slope 1/2, so from (200, 150) it meets x = -50
         // at y = 25 and x = 650 at y = 375.
         const auto d1 = extendLineToRect(kClamp, kInitial.center(), kInitial.bottomRight());
         ASSERT_TRUE(d1);
         EXPECT_EQ(d1->first, Vector2(-50, 25));
         EXPECT_EQ(d1->second, Vector2(650, 375));
         // The opposite diagonal, also through (200, 150). The hits come back with the top edge
         // before the left one.
         const auto d2 = findLineIntersection(Vector2(600, -50), Vector2(-50, 275), kClamp);
         ASSERT_EQ(d2.size(), 2u);
         EXPECT_EQ(d2[0].first, HandlePosition::top);
         EXPECT_EQ(d2[1].first, HandlePosition::left);
         // The left edge allows a half width of 250, and the ratio of 2 makes the half height 125.
         expectBox(scaledSymmetricClampingRect(kInitial, kClamp), B(-50, 25, 450, 275));
     }},
    {"scale_bottomRight",
     [] {
         // The axis asking for the larger box wins: 250 wide beats the 220 that a height of 110
         // would need, so the height follows as 125.
         expectBox(resizeTo(ResizeMode::scale, HandlePosition::bottomRight, 50, 10).rect, B(100, 100, 350, 225));
         expectBox(resizeTo(ResizeMode::scale, HandlePosition::bottomRight, 10, 50).rect, B(100, 100, 400, 250));
         // The width is cut from 700 to 550, and the height must shrink with it to 275 to keep the
         // ratio.
         expectBox(resizeTo(ResizeMode::scale, HandlePosition::bottomRight, 500, 0).rect, B(100, 100, 650, 375));
         // The box does not shrink, because the unchanged height of 100 still asks for 200 wide.
         // Both axes must move inward: in the next line a height of 40 asks for 80 wide, which
         // beats 50.
         expectBox(resizeTo(ResizeMode::scale, HandlePosition::bottomRight, -150, 0).rect, kInitial);
         expectBox(resizeTo(ResizeMode::scale, HandlePosition::bottomRight, -150, -60).rect, B(100, 100, 180, 140));
     }},
    {"scale_topRight",
     [] {
         const auto r = resizeTo(ResizeMode::scale, HandlePosition::topRight, 30, -30);
         expectBox(r.rect, B(100, 70, 360, 200));
         // The top edge limits this one: 250 of height above the anchor allows 500 of width, short
         // of the right edge at 650.
         expectBox(r.largestBox, B(100, -50, 600, 200));
     }},
    {"scale_right",
     [] {
         const auto r = resizeTo(ResizeMode::scale, HandlePosition::right, 50, 0);
         // A side handle fixes the middle of the opposite side, so the derived height of 125 grows
         // evenly around y = 150.
         expectBox(r.rect, B(100, 87.5, 350, 212.5));
         expectBox(r.largestBox, B(100, 12.5, 650, 287.5));
         expectBox(resizeTo(ResizeMode::scale, HandlePosition::right, 500, 0).rect, B(100, 12.5, 650, 287.5));
         expectBox(resizeTo(ResizeMode::scale, HandlePosition::right, -150, 0).rect, B(100, 137.5, 150, 162.5));
     }},
    {"scale_bottom",
     [] {
         const auto r = resizeTo(ResizeMode::scale, HandlePosition::bottom, 0, 50);
         expectBox(r.rect, B(50, 100, 350, 250));
         // The derived width can block the drag: 250 of room to the left allows 500 wide, so the
         // height ends at 250 despite free space below.
         expectBox(r.largestBox, B(-50, 100, 450, 350));
     }},
    {"scale_right_reaches_only_the_right_edge",
     [] {
         // 130 wide is asked for but only 100 fits before x = 400. The height becomes 50 around y
         // = 120.
         expectBox(
             resizeTo(ResizeMode::scale, HandlePosition::right, 50, 0, B(0, 0, 400, 400), B(300, 100, 380, 140)).rect,
             B(300, 95, 400, 145));
     }},
    {"symmetricScale",
     [] {
         const auto r = resizeTo(ResizeMode::symmetricScale, HandlePosition::bottomRight, 25, 5);
         EXPECT_EQ(r.delta, Vector2(50, 10));
         expectBox(r.rect, B(75, 87.5, 325, 212.5));
         expectBox(resizeTo(ResizeMode::symmetricScale, HandlePosition::bottomRight, 500, 0).rect,
                   B(-50, 25, 450, 275));
         // 90 inward counts double, so 200 - 180 leaves 20 wide and 10 high around the centre.
         expectBox(resizeTo(ResizeMode::symmetricScale, HandlePosition::left, 90, 0).rect, B(190, 145, 210, 155));
     }},
    {"side_search_errors",
     [] {
         // The side search refuses corner handles, so the handle kind must be sorted out before
         // calling it.
         EXPECT_EQ(errorOf([] { getClampingRectForSideHandle(kClamp, HandlePosition::topLeft, kInitial); }),
                   "Unsupported handle");
         EXPECT_EQ(errorOf([] { getClampingRectForHandle(kClamp, HandlePosition::none, kInitial); }),
                   "HandlePosition.none is not supported!");
     }},
    {"segment_crossing",
     [] {
         const auto p = intersectionBetweenTwoLines(Vector2(0, 0), Vector2(10, 10), Vector2(0, 10), Vector2(10, 0));
         ASSERT_TRUE(p);
         EXPECT_EQ(*p, Vector2(5, 5));
         // Parallel segments give no point.
         EXPECT_FALSE(intersectionBetweenTwoLines(Vector2(0, 0), Vector2(1, 1), Vector2(0, 1), Vector2(1, 2)));
         // The extended lines would meet at (1.5, 1.5), but that is beyond the end of the first
         // segment, so it does not count.
         EXPECT_FALSE(intersectionBetweenTwoLines(Vector2(0, 0), Vector2(1, 1), Vector2(3, 0), Vector2(2, 1)));
     }},

    // ---- transformable box controller
    {"controller_rotation_zone",
     [] {
         TransformableBoxController c(QRectF(0, 0, 200, 100), QRectF(-50, -50, 700, 900), {}, 0);
         // What a drag does is decided at its start: a press inside the zone rotates, one outside
         // moves the box.
         c.onDragStart(QPointF(80, 5));
         EXPECT_TRUE(c.rotating());
         c.onDragEnd();
         c.onDragStart(QPointF(110, 5));
         EXPECT_FALSE(c.rotating());
     }},
    {"controller_rotation_angle",
     [] {
         TransformableBoxController c(QRectF(100, 100, 200, 100), QRectF(-50, -50, 700, 900), {}, 0);
         c.onDragStart(QPointF(90, 0));
         const UIMoveResult r = c.onDragUpdate(QPointF(150, 50));
         EXPECT_NEAR(c.angle(), 1.768, 5e-4);
         // The angle is the change in direction from the box centre, which is (100, 50) in drag
         // coordinates: from (-10, -50) at the start to (50, 0) now. The rect itself does not
         // change.
         EXPECT_DOUBLE_EQ(c.angle(), std::atan2(0.0, 50.0) - std::atan2(-50.0, -10.0));
         EXPECT_EQ(r.rect, QRectF(100, 100, 200, 100));
         EXPECT_EQ(c.rect(), QRectF(100, 100, 200, 100));
     }},
    {"controller_move_at_90_degrees_goes_down",
     [] {
         TransformableBoxController c(QRectF(100, 100, 200, 100), QRectF(-50, -50, 700, 900), {}, M_PI / 2);
         c.onDragStart(QPointF(150, 60));
         const UIMoveResult r = c.onDragUpdate(QPointF(160, 60));
         // Drag points are in the box's own axes, so 10 along its x axis is 10 down the page after
         // a quarter turn. The tolerance covers rounding in the sine, cosine and float vectors.
         EXPECT_NEAR(r.rect.left(), 100, 1e-4);
         EXPECT_NEAR(r.rect.top(), 110, 1e-4);
     }},
    {"controller_resize_works_in_box_axes",
     [] {
         TransformableBoxController c(
             QRectF(100, 100, 200, 100), QRectF(-50, -50, 700, 900), [] { return ResizeMode(ResizeMode::freeform); },
             2.0);
         c.onResizeStart(QPointF(10, 10));
         const UIResizeResult r = c.onResizeUpdate(QPointF(40, 10), HandlePosition::right);
         // Resizing ignores the rotation: 30 along the box's own x axis adds 30 to the width even
         // at an angle of 2.0.
         EXPECT_EQ(r.rect, QRectF(100, 100, 230, 100));
     }},
    {"controller_rebuild_brings_the_box_back_inside",
     [] {
         TransformableBoxController c(QRectF(0, 0, 10, 10), QRectF(0, 0, 400, 300), {}, 0);
         c.setRect(QRectF(380, -20, 50, 40));
         // The right edge 430 is pulled back to 400 and top -20 to 0, with the size kept.
         EXPECT_EQ(c.rect(), QRectF(350, 0, 50, 40));
         c.setRect(QRectF(30, 40, 500, 100));
         // A box wider than the clamp keeps its 500 width and is set against the left edge; unlike
         // containOther, setRect does not shrink it.
         EXPECT_EQ(c.rect(), QRectF(0, 40, 500, 100));
     }},

    {"overlay_and_top_handle_geometry",
     [] {
         // rect (100, 100, 300, 200), handle size 24
         const double s = 24;
         const QRectF rect(100, 100, 200, 100);
         // These rectangles are computed in the row itself, so only the controller calls below
         // exercise the plugin. A changed handle layout has to be carried over here by hand.
         EXPECT_EQ(rect.adjusted(-s / 2, -s / 2, s / 2, s / 2), QRectF(QPointF(88, 88), QPointF(312, 212)));
         // Top strip: x from s to w in overlay coordinates, i.e. 112 to 288 on the page.
         const QRectF top(rect.left() - s / 2 + s, rect.top() - s / 2, rect.width() - s, s);
         EXPECT_EQ(top, QRectF(QPointF(112, 88), QPointF(288, 112)));
         // Rotation zone local x 75..100, y up to 20 -> page x 187..212, y up to 108.
         TransformableBoxController c(rect, QRectF(-50, -50, 700, 900), {}, 0);
         // Both ends of the zone belong to it; the points in the second loop lie just outside the
         // left, right and lower limits.
         for (double x : {75.0, 100.0}) {
             c.onDragStart(QPointF(x, 20));
             EXPECT_TRUE(c.rotating()) << x;
             c.onDragEnd();
         }
         for (QPointF p : {QPointF(74.9, 5), QPointF(100.1, 5), QPointF(90, 20.1)}) {
             c.onDragStart(p);
             EXPECT_FALSE(c.rotating()) << p.x() << "," << p.y();
             c.onDragEnd();
         }
         EXPECT_EQ(top.left() + 75, 187);
         EXPECT_EQ(top.top() + 20, 108);
     }},

    // ---- photo filters
    {"filter_model_json",
     [] {
         // Missing keys are tolerated: the name becomes empty and the path stays unset. Writing it
         // back yields all keys, with an explicit null for the path.
         const FilterModel f = FilterModel::fromJson(Json::parse(R"({"filterTag":"sepia"})"));
         EXPECT_EQ(f.filterName, "");
         EXPECT_EQ(f.filterTag, "sepia");
         EXPECT_FALSE(f.fullpathFiltered.has_value());
         EXPECT_EQ(f.toJson().dump(), R"({"filterName":"","filterTag":"sepia","fullpathFiltered":null})");
     }},
    {"filter_list",
     [] {
         const auto list = KvFilter::GetFilterList();
         // Position, display name and tag are all pinned. The tag is the key passed to
         // GetFilterMatrix and must match to the letter, whatever the display name says.
         ASSERT_EQ(list.size(), 9);
         EXPECT_EQ(list[0].filterName, "B&W");
         EXPECT_EQ(list[0].filterTag, "grays_cale");
         EXPECT_EQ(list[7].filterName, "Lo-Fi");
         EXPECT_EQ(list[7].filterTag, "lo-fi");
         EXPECT_EQ(list[8].filterTag, "vivido");
         EXPECT_FALSE(list[8].fullpathFiltered.has_value());
     }},
    {"unknown_tags_give_identity",
     [] {
         const QList<double> id = KvFilter::GetFilterMatrix("none-such");
         EXPECT_EQ(KvFilter::GetFilterMatrix("NO"), id);
         EXPECT_EQ(KvFilter::GetFilterMatrix(""), id);
         // The lookup is case-sensitive, and an unmatched tag leaves the picture unchanged instead
         // of raising an error.
         EXPECT_EQ(KvFilter::GetFilterMatrix("Sepia"), id);
         EXPECT_EQ(KvFilter::GetBrightnessContrastMatrix(0, 1), id);
         // Four rows of five in the order red, green, blue, alpha; the fifth entry of each row is
         // an offset.
         EXPECT_EQ(id, (QList<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
     }},
    {"vivido_entries",
     [] {
         const auto m = KvFilter::GetFilterMatrix("vivido");
         // EXPECT_EQ on doubles is exact, so the trailing digits matter and reordering the
         // arithmetic behind an entry can break this. The index is row * 5 + column, so 12 is blue
         // from blue.
         EXPECT_EQ(m[0], 1.7870000000000001);
         EXPECT_EQ(m[12], 1.9280000000000002);
         EXPECT_EQ(m[1], -0.715);
         EXPECT_EQ(m[5], -0.213);
     }},
    {"brightness_and_contrast",
     [] {
         EXPECT_EQ(through(KvFilter::GetBrightnessContrastMatrix(1, 1), 0, 40, 200),
                   (std::array<int, 4>{255, 255, 255, 255}));
         // Zero contrast removes the input altogether: 0, 40 and 255 all end at 127.
         EXPECT_EQ(through(KvFilter::GetBrightnessContrastMatrix(0, 0), 0, 40, 255),
                   (std::array<int, 4>{127, 127, 127, 255}));
     }},
    {"clamp_and_truncate",
     [] {
         // offsets -300 / +300 / 254.9 on a black pixel
         QList<double> m = KvFilter::GetFilterMatrix("NO");
         // Indices 4, 9 and 14 are the offsets of red, green and blue, on the 0 to 255 scale.
         // Results are clamped to that range and then truncated, so 254.9 gives 254.
         m[4] = -300;
         m[9] = 300;
         m[14] = 254.9;
         EXPECT_EQ(through(m, 0, 0, 0), (std::array<int, 4>{0, 255, 254, 255}));
     }},
    {"clarendon_and_lofi",
     [] {
         EXPECT_EQ(through(KvFilter::GetFilterMatrix("clarendon"), 10, 10, 10), (std::array<int, 4>{1, 1, 1, 255}));
         EXPECT_EQ(through(KvFilter::GetFilterMatrix("lo-fi"), 0, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
     }},
    {"alpha_passes_through",
     [] {
         // Uses an alpha other than 255, so a filter that forced pixels opaque would be caught.
         // The tag is printed because one row covers the entire list.
         for (const auto &f : KvFilter::GetFilterList())
             EXPECT_EQ(through(KvFilter::GetFilterMatrix(f.filterTag), 90, 20, 200, 77)[3], 77)
                 << f.filterTag.toStdString();
     }},
};

class WorkedExample : public ::testing::TestWithParam<Example> { };

TEST_P(WorkedExample, Holds)
{
    // An ASSERT in a row returns only from that row's lambda, so it ends this one example and the
    // others still run.
    GetParam().check();
}

// Uses the row's name in place of a running index, so a single example can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(All, WorkedExample, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example> &info) { return std::string(info.param.name); });

} // namespace
