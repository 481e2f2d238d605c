// Properties of the box engine over many seeded random gestures.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "plugin/kv_box_transform/BoxTransformer.h"
#include "plugin/kv_box_transform/ScaleResizer.h"

namespace {

// Generator::fitting and the throw test draw from this table with index(9), and from kModes with
// index(4); a table that changes length needs those numbers changed too.
constexpr HandlePosition::Value kHandles[] = {
    HandlePosition::none,     HandlePosition::left,       HandlePosition::top,
    HandlePosition::right,    HandlePosition::bottom,     HandlePosition::topLeft,
    HandlePosition::topRight, HandlePosition::bottomLeft, HandlePosition::bottomRight};
constexpr ResizeMode::Value kModes[] = {ResizeMode::freeform, ResizeMode::symmetric, ResizeMode::scale,
                                        ResizeMode::symmetricScale};

struct Gesture {
    Box clamp;
    Box initial;
    HandlePosition handle;
    ResizeMode mode;
    Vector2 from;
    Vector2 to;

    std::string describe() const
    {
        // The last pair is the pointer's travel and not its end point: from (10, 10) to (40, 5)
        // prints as "to (30.000000, -5.000000)".
        return "clamp " + clamp.toString() + " initial " + initial.toString() + " " + handle.toString() + " "
            + mode.toString() + " to (" + std::to_string(to.dx() - from.dx()) + ", "
            + std::to_string(to.dy() - from.dy()) + ")";
    }
};

// A fixed seed gives the same gestures on each run, so a failure can be repeated. All draws share
// one engine: an added draw changes the gestures after it.
class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) { }

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_rng); }
    // The integer distribution includes both ends, hence n - 1: index(9) gives 0 to 8. n must be
    // at least 1.
    int index(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    // A box that lies inside its clamping rectangle, as the editor has them.
    Gesture fitting()
    {
        Gesture g;
        const double cl = std::round(uniform(-100, 100));
        const double ct = std::round(uniform(-100, 100));
        g.clamp = Box::fromLTRB(cl, ct, cl + std::round(uniform(100, 1200)), ct + std::round(uniform(100, 1200)));
        // At most nine tenths of the area's width, so the box has room to shift inside it. With an
        // area from -50 to 150 and w = 150, left is drawn from -50 to 0 and right ends at 150 at
        // most.
        const double w = uniform(1, g.clamp.width() * 0.9);
        const double h = uniform(1, g.clamp.height() * 0.9);
        const double l = uniform(g.clamp.left, g.clamp.right - w);
        const double t = uniform(g.clamp.top, g.clamp.bottom - h);
        g.initial = Box::fromLTRB(l, t, l + w, t + h);
        g.handle = kHandles[index(9)];
        g.mode = kModes[index(4)];
        g.from = Vector2(uniform(0, w), uniform(0, h));
        // The pointer travels up to 1500 either way, more than the area's longest side of 1200, so
        // gestures can press against the clamping edges or cross the whole box.
        g.to = Vector2(g.from.dx() + uniform(-1500, 1500), g.from.dy() + uniform(-1500, 1500));
        return g;
    }

    double wild()
    {
        // Four of the eight cases are NaN, the two infinities and zero; the other half of the
        // draws are ordinary numbers.
        switch (index(8)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -std::numeric_limits<double>::infinity();
        case 3:
            return 0.0;
        default:
            return uniform(-3000, 3000);
        }
    }

private:
    std::mt19937 m_rng;
};

ResizeResult run(const Gesture &g)
{
    return BoxTransformer::resize(g.clamp, Constraints::unconstrained(), g.handle, Flip::none, g.from, g.initial, g.to,
                                  g.mode);
}

bool inside(const Box &b, const Box &clamp, double tol)
{
    // A NaN edge makes its comparison false, so a box with one counts as outside.
    return b.left >= clamp.left - tol && b.top >= clamp.top - tol && b.right <= clamp.right + tol
        && b.bottom <= clamp.bottom + tol;
}

constexpr int kRounds = 4000;

TEST(BoxTransformProperties, ScaleModesKeepTheAspectRatio)
{
    Generator gen(20261214);
    for (int i = 0; i < kRounds; ++i) {
        Gesture g = gen.fitting();
        g.mode = (i % 2) ? ResizeMode::scale : ResizeMode::symmetricScale;
        const ResizeResult r = run(g);
        if (r.rect.width() < 1e-6 || r.rect.height() < 1e-6)
            continue; // a box shrunk to nothing has no ratio left
        const double want = g.initial.width() / g.initial.height();
        const double got = r.rect.width() / r.rect.height();
        // Dividing the two ratios makes the tolerance relative: a 1000 by 1 box and a 1 by 1000
        // box are held to the same precision.
        ASSERT_NEAR(got / want, 1.0, 1e-6) << g.describe() << " -> " << r.rect.toString();
    }
}

TEST(BoxTransformProperties, SymmetricModesKeepTheCentre)
{
    Generator gen(7);
    for (int i = 0; i < kRounds; ++i) {
        Gesture g = gen.fitting();
        g.mode = (i % 2) ? ResizeMode::symmetric : ResizeMode::symmetricScale;
        const ResizeResult r = run(g);
        const Vector2 c0 = g.initial.center();
        const Vector2 c1 = r.rect.center();
        // Both centres are single-precision points.
        ASSERT_NEAR(c1.dx(), c0.dx(), 1e-3) << g.describe() << " -> " << r.rect.toString();
        ASSERT_NEAR(c1.dy(), c0.dy(), 1e-3) << g.describe() << " -> " << r.rect.toString();
    }
}

TEST(BoxTransformProperties, ResultsOfFittingBoxesStayInsideTheClampingRectangle)
{
    Generator gen(42);
    for (int i = 0; i < kRounds; ++i) {
        const Gesture g = gen.fitting();
        const ResizeResult r = run(g);
        ASSERT_TRUE(inside(r.rect, g.clamp, 1e-3)) << g.describe() << " -> " << r.rect.toString();
        ASSERT_GE(r.rect.width(), 0.0) << g.describe();
        ASSERT_GE(r.rect.height(), 0.0) << g.describe();
        // The same gesture as a move, which takes no handle or mode: it may shift the box but must
        // keep its width.
        const MoveResult m = BoxTransformer::move(g.clamp, g.from, g.initial, g.to);
        ASSERT_TRUE(inside(m.rect, g.clamp, 1e-3)) << g.describe() << " -> " << m.rect.toString();
        ASSERT_NEAR(m.rect.width(), g.initial.width(), 1e-9);
    }
}

TEST(BoxTransformProperties, ValidScalePassesLieInside)
{
    Generator gen(99);
    for (int i = 0; i < kRounds; ++i) {
        Gesture g = gen.fitting();
        // With none there is no side or corner to scale from, so such gestures go to the bottom
        // right corner.
        if (g.handle == HandlePosition::none)
            g.handle = HandlePosition::bottomRight;
        // The proposed box keeps its left and top whichever the handle is. A side shorter than 300
        // may turn inside out: with a width of 50 and a change of -200, right lies 150 to the left
        // of left.
        const Box first = Box::fromLTRB(g.initial.left, g.initial.top, g.initial.right + gen.uniform(-300, 300),
                                        g.initial.bottom + gen.uniform(-300, 300));
        const ResizerOutcome o =
            ScaleResizer::resizeRect(g.clamp, Constraints{0, INFINITY, 0, INFINITY}, first, g.handle, g.initial);
        if (o.isValid) {
            ASSERT_TRUE(inside(o.rect, g.clamp, 1e-4)) << g.describe() << " -> " << o.rect.toString();
        }
    }
}

TEST(BoxTransformProperties, NothingThrowsOnAnyInput)
{
    Generator gen(1234);
    for (int i = 0; i < kRounds; ++i) {
        Gesture g;
        g.clamp = Box::fromLTRB(gen.wild(), gen.wild(), gen.wild(), gen.wild());
        g.initial = Box::fromLTRB(gen.wild(), gen.wild(), gen.wild(), gen.wild());
        g.handle = kHandles[gen.index(9)];
        g.mode = kModes[gen.index(4)];
        g.from = Vector2(gen.wild(), gen.wild());
        g.to = Vector2(gen.wild(), gen.wild());
        // Each third round has finite limits. The minimum is drawn up to 50 and the maximum from
        // 50 on, so the two cannot contradict each other.
        const Constraints c = (i % 3)
            ? Constraints::unconstrained()
            : Constraints{gen.uniform(0, 50), gen.uniform(50, 5000), gen.uniform(0, 50), gen.uniform(50, 5000)};
        ASSERT_NO_THROW(BoxTransformer::resize(g.clamp, c, g.handle, Flip::none, g.from, g.initial, g.to, g.mode))
            << g.describe();
        ASSERT_NO_THROW(BoxTransformer::move(g.clamp, g.from, g.initial, g.to)) << g.describe();
    }
}

TEST(BoxTransformProperties, BoxesOutsideTheirAreaStillGiveFiniteBoxes)
{
    // The side search has no answer when the box's centre lies outside the
    // clamping rectangle; the resize must still hand back a usable box.
    Generator gen(5);
    for (int i = 0; i < kRounds; ++i) {
        Gesture g = gen.fitting();
        // A shift of one and a half area widths puts the centre outside whichever way it goes: in
        // an area from 0 to 200, a centre at 30 lands at 330 or -270.
        g.initial = g.initial.translate(g.clamp.width() * (gen.index(2) ? 1.5 : -1.5), gen.uniform(-2000, 2000));
        if (i % 4 == 0)
            g.initial.bottom = g.initial.top; // zero height: no usable ratio
        const ResizeResult r = run(g);
        ASSERT_TRUE(r.rect.isFinite()) << g.describe() << " -> " << r.rect.toString();
        ASSERT_TRUE(r.largestBox.isFinite()) << g.describe() << " -> " << r.largestBox.toString();
    }
}

} // namespace
