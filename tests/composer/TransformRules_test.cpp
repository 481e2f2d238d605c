/*
 * Checks the geometry rules for moving and resizing elements on a composer page. Photos go into
 * the shared list DragDropComposer::listPhotoComposerInPage, where applyStep finds the followers
 * of a move and alignedGuides the neighbours to line up with. The tests then read the outcome from
 * the elements and the guides. The key move functions and clampingRect need no list: they get the
 * page size as arguments.
 */
#include "ComposerTestUtil.h"
#include "composer/ComposerTransform.h"

#include <cmath>

namespace {

using namespace composertransform;

class TransformRulesTest : public ComposerFixture {
protected:
    KvPhotoComposerPtr add(const QString &id, QRectF r, qint64 pageIndex = 0, qint64 multi = 0)
    {
        KvPhotoComposerPtr e = photoElement(pageIndex, id);
        e->left = r.left();
        e->top = r.top();
        e->width = r.width();
        e->height = r.height();
        e->isMultiSelected = multi;
        DragDropComposer::listPhotoComposerInPage->push_back(e);
        return e;
    }
};

TEST_F(TransformRulesTest, AStepNarrowerThan50IsNotWritten)
{
    const KvPhotoComposerPtr e = add(QStringLiteral("a"), QRectF(10, 10, 120, 80));
    // A refused step leaves the element untouched. 49.9 is refused and 50 is written, so the limit
    // itself is allowed.
    EXPECT_FALSE(applyStep(*e, QRectF(10, 10, 49.9, 33), 0, 0).written);
    EXPECT_EQ(e->width, 120);
    const StepResult ok = applyStep(*e, QRectF(12, 10, 50, 33), 0, 0);
    EXPECT_TRUE(ok.written && ok.moved && ok.resized);
    EXPECT_EQ(QRectF(e->left, e->top, e->width, e->height), QRectF(12, 10, 50, 33));
}

TEST_F(TransformRulesTest, MultiSelectedPhotosOfThePageFollow)
{
    const KvPhotoComposerPtr lead = add(QStringLiteral("lead"), QRectF(100, 100, 200, 100));
    const KvPhotoComposerPtr wide = add(QStringLiteral("wide"), QRectF(0, 0, 300, 100), 0, 1);
    const KvPhotoComposerPtr tall = add(QStringLiteral("tall"), QRectF(400, 50, 100, 200), 0, 1);
    const KvPhotoComposerPtr other = add(QStringLiteral("other"), QRectF(0, 0, 100, 100), 1, 1);
    const KvPhotoComposerPtr flat = add(QStringLiteral("flat"), QRectF(5, 5, 100, 0), 0, 1);
    // Moved by (15, -5), widened by 30 and turned.
    const StepResult step = applyStep(*lead, QRectF(115, 95, 230, 115), 0.25, 0);
    EXPECT_EQ(step.followers, 3);
    // A follower takes over the changes in position and width, but gets its height from its own
    // proportion: 300 x 100 becomes 330 wide and 330 / 3 = 110 high, whatever the lead's height
    // is.
    EXPECT_EQ(QRectF(wide->left, wide->top, wide->width, wide->height), QRectF(15, -5, 330, 110));
    EXPECT_EQ(QRectF(tall->left, tall->top, tall->width, tall->height), QRectF(415, 45, 130, 260));
    EXPECT_DOUBLE_EQ(wide->angle, 0.25);
    EXPECT_EQ(other->left, 0) << "another page's photo stays";
    // With height 0 there is no proportion to divide by, but the photo still follows and counts
    // among the three.
    EXPECT_EQ(flat->height, 0) << "a photo without a proportion keeps its height";
    EXPECT_TRUE(std::isfinite(flat->height));
}

TEST_F(TransformRulesTest, GuidesTurnGreenWithinOnePixel)
{
    const KvPhotoComposerPtr moving = add(QStringLiteral("m"), QRectF(301, 40, 100, 100));
    add(QStringLiteral("n"), QRectF(100, 200, 200, 100)); // right edge at 300
    std::array<LineItem, 4> guides;
    resetGuides(guides);
    const StepResult step{true, true, false, 0};
    // 1 pixel away: the left guide lines up.
    styleGuides(guides, step, 0, alignedGuides(*moving, 0));
    EXPECT_EQ(guides[0].color, kGuideGreen);
    EXPECT_EQ(guides[0].borderWidth, 2);
    EXPECT_EQ(guides[0].opacity, 0.5);
    EXPECT_EQ(guides[1].color, kGuideGrey);
    EXPECT_EQ(guides[1].borderWidth, 1);
    // 1.5 pixels away: grey.
    moving->left = 301.5;
    styleGuides(guides, step, 0, alignedGuides(*moving, 0));
    EXPECT_EQ(guides[0].color, kGuideGrey);
    EXPECT_EQ(guides[0].borderWidth, 1);
    // Bottom edge on the other's top edge (140 vs 200: no), then moved onto it.
    moving->left = 500;
    moving->top = 100;
    // The last entry is the bottom guide: 100 + 100 = 200, the neighbour's top edge.
    EXPECT_EQ(alignedGuides(*moving, 0), (std::array<bool, 4>{false, false, false, true}));
    // A rotated element shows no guides; a step that changes nothing neither.
    styleGuides(guides, step, 0.1, alignedGuides(*moving, 0));
    EXPECT_EQ(guides[3].opacity, 0);
    styleGuides(guides, StepResult{true, false, false, 0}, 0, alignedGuides(*moving, 0));
    EXPECT_EQ(guides[3].opacity, 0);
}

TEST_F(TransformRulesTest, KeyMovesStayWithinTheirBounds)
{
    // The selected box: 50 beyond each edge of a 600 x 400 page.
    EXPECT_EQ(moveBox(QRectF(540, 10, 100, 50), 10, 0, 600, 400), QRectF(550, 10, 100, 50));
    // 545 + 10 = 555 is cut to 600 + 50 - 100 = 550, the furthest left edge for a box 100 wide.
    EXPECT_EQ(moveBox(QRectF(545, 10, 100, 50), 10, 0, 600, 400), QRectF(550, 10, 100, 50));
    EXPECT_EQ(moveBox(QRectF(-45, -48, 100, 50), -10, -10, 600, 400), QRectF(-50, -50, 100, 50));
    EXPECT_EQ(clampingRect(600, 400), QRectF(-50, -50, 700, 500));
    // A photo moving along stays inside the page.
    KvElementComposer follower;
    follower.left = 495;
    follower.top = 2;
    follower.width = 100;
    follower.height = 50;
    // 495 + 10 = 505 is cut to 600 - 100 = 500, and 2 - 10 = -8 to 0.
    moveFollower(follower, 10, -10, 600, 400);
    EXPECT_EQ(follower.left, 500);
    EXPECT_EQ(follower.top, 0);
}

TEST_F(TransformRulesTest, ABoxShowsTheAspectOfACrop)
{
    const KvPhotoComposerPtr e = add(QStringLiteral("c"), QRectF(10, 20, 200, 999));
    EXPECT_EQ(boxFor(*e), QRectF(10, 20, 200, 999));
    e->kvPhoto.AreaCrop = KvAreaCrop(0, 0, 0.5, 1); // 150 x 200 of a 300 x 200 thumbnail
    // The crop's aspect is 150 / 200 = 0.75, so the height follows from the width and the stored
    // 999 is ignored. Once inLayout is set, the stored height counts again.
    EXPECT_EQ(boxFor(*e), QRectF(10, 20, 200, 200 / 0.75));
    e->inLayout = 1;
    EXPECT_EQ(boxFor(*e).height(), 999);
}

} // namespace
