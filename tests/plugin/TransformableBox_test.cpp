// The transformable box on a scene, driven by scene mouse events the way the
#include "support/KvTestReset.h"
// page view delivers them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QtMath>

#include <cmath>
#include <optional>

#include "plugin/kv_box_transform_view/DefaultCornerHandle.h"
#include "plugin/kv_box_transform_view/TransformableBox.h"

namespace {

// The page editor's side of the box: stores each step and rebuilds the box
// from it.
struct Owner {
    // The copy that onChanged updates and hands back to the box. The callbacks capture this, so an
    // Owner must stay where it was built; add takes it by reference.
    TransformableBoxSettings settings;
    TransformableBox *box = nullptr;
    int changes = 0;
    int dragEnds = 0;
    int resizeEnds = 0;
    std::optional<HandlePosition> lastResizeHandle;
    QRectF lastRect;
    double lastAngle = 0;
    // chooseResizeMode reads this when it is called, so a test can change it after construction
    // without another setSettings.
    ResizeMode mode = ResizeMode::scale;

    Owner(const QRectF &rect, double angle)
    {
        const HandleDecoration dot{QColor::fromRgba(0x99448AFF), QColor::fromRgba(0xFF448AFF), 1, 20};
        // dot is captured by value because the builder can be called after this constructor has
        // returned.
        auto look = [dot](HandlePosition p) -> QGraphicsItem * { return new DefaultCornerHandle(p, dot, 8); };
        settings.buildContent = [](const QRectF &, Flip) -> QGraphicsItem * {
            auto *item = new QGraphicsRectItem(0, 0, 50, 50);
            item->setAcceptedMouseButtons(Qt::LeftButton); // content that wants the pointer too
            return item;
        };
        settings.buildCornerHandle = look;
        settings.buildSideHandle = look;
        settings.handleSize = 24;
        settings.enabledHandles = {HandlePosition::none,     HandlePosition::left,       HandlePosition::top,
                                   HandlePosition::right,    HandlePosition::bottom,     HandlePosition::topLeft,
                                   HandlePosition::topRight, HandlePosition::bottomLeft, HandlePosition::bottomRight};
        settings.visibleHandles = {HandlePosition::left,       HandlePosition::top,        HandlePosition::right,
                                   HandlePosition::bottom,     HandlePosition::topLeft,    HandlePosition::topRight,
                                   HandlePosition::bottomLeft, HandlePosition::bottomRight};
        settings.rect = rect;
        settings.angle = angle;
        settings.clampingRect = QRectF(-50, -50, 700, 900);
        settings.chooseResizeMode = [this] { return mode; };
        // Storing both values before setSettings matters: the box would otherwise be given the
        // rectangle and angle from before the step.
        settings.onChanged = [this](const UITransformResult &r, const KvPointerStep &, double a) {
            ++changes;
            lastRect = r.rect;
            lastAngle = a;
            settings.rect = r.rect;
            settings.angle = a;
            box->setSettings(settings);
        };
        settings.onDragEnd = [this](const KvPointerEnd &) { ++dragEnds; };
        settings.onResizeEnd = [this](HandlePosition h, const KvPointerEnd &) {
            ++resizeEnds;
            lastResizeHandle = h;
        };
        box = new TransformableBox(settings);
    }
};

class TransformableBoxTest : public ::testing::Test {
protected:
    QGraphicsScene scene{QRectF(-200, -200, 1200, 1200)};
    void SetUp() override { kvResetForTests(); }

    void send(QEvent::Type type, const QPointF &scenePos, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent ev(type);
        ev.setScenePos(scenePos);
        ev.setScreenPos(scenePos.toPoint());
        // As in Qt's own events, a move names no causing button; the buttons still held travel
        // separately, and a release reports none.
        ev.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        ev.setButtons(buttons);
        ev.setButtonDownScenePos(Qt::LeftButton, scenePos);
        // Sent unaccepted, as a graphics view sends them, so that acceptance can only come from
        // the scene and its items.
        ev.setAccepted(false);
        QApplication::sendEvent(&scene, &ev);
    }
    void press(const QPointF &p) { send(QEvent::GraphicsSceneMousePress, p, Qt::LeftButton); }
    void moveTo(const QPointF &p) { send(QEvent::GraphicsSceneMouseMove, p, Qt::LeftButton); }
    void release(const QPointF &p) { send(QEvent::GraphicsSceneMouseRelease, p, Qt::NoButton); }

    // The last move lands on to itself, so the release adds no travel. From x 292 to 332 in 5
    // steps, the moves are at 300, 308, 316, 324 and 332.
    void drag(const QPointF &from, const QPointF &to, int steps = 5)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * (double(i) / steps));
        release(to);
    }

    Owner &add(Owner &owner)
    {
        scene.addItem(owner.box);
        return owner;
    }
};

TEST_F(TransformableBoxTest, HandleGeometryAndCursors)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    add(owner);
    TransformableBox *box = owner.box;
    // The box reaches half a handle, 24 / 2 = 12, past its rectangle on each side: 100 - 12 = 88
    // and 200 + 24 = 224.
    EXPECT_EQ(box->sceneBoundingRect(), QRectF(88, 88, 224, 124));

    struct Want {
        HandlePosition::Value handle;
        QRectF area;
        Qt::CursorShape cursor;
    };
    // Corners are 24-pixel squares centred on the rectangle's corners, and the sides fill what is
    // left between them: 200 - 24 = 176 across and 100 - 24 = 76 down.
    const Want wants[] = {
        {HandlePosition::topLeft, QRectF(88, 88, 24, 24), Qt::SizeFDiagCursor},
        {HandlePosition::topRight, QRectF(288, 88, 24, 24), Qt::SizeBDiagCursor},
        {HandlePosition::bottomLeft, QRectF(88, 188, 24, 24), Qt::SizeBDiagCursor},
        {HandlePosition::bottomRight, QRectF(288, 188, 24, 24), Qt::SizeFDiagCursor},
        {HandlePosition::top, QRectF(112, 88, 176, 24), Qt::PointingHandCursor},
        {HandlePosition::bottom, QRectF(112, 188, 176, 24), Qt::SizeVerCursor},
        {HandlePosition::left, QRectF(88, 112, 24, 76), Qt::SizeHorCursor},
        {HandlePosition::right, QRectF(288, 112, 24, 76), Qt::SizeHorCursor},
    };
    for (const Want &w : wants) {
        HandleAreaBase *area = box->handleArea(w.handle);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->sceneBoundingRect(), w.area) << HandlePosition(w.handle).toString();
        EXPECT_TRUE(area->hasCursor());
        EXPECT_EQ(area->cursor().shape(), w.cursor) << HandlePosition(w.handle).toString();
        ASSERT_NE(area->lookItem(), nullptr);
        EXPECT_EQ(area->lookItem()->scenePos(), w.area.center());
    }
    // The rotate button on the top handle, 8-pixel dots elsewhere.
    EXPECT_EQ(static_cast<DefaultCornerHandle *>(box->handleArea(HandlePosition::top)->lookItem())->drawnSize(), 20);
    // The cast relies on Owner building a DefaultCornerHandle for sides as well as corners.
    EXPECT_EQ(static_cast<DefaultCornerHandle *>(box->handleArea(HandlePosition::left)->lookItem())->drawnSize(), 8);
    // Content inside the 4-pixel border.
    EXPECT_EQ(box->contentArea()->sceneBoundingRect(), QRectF(104, 104, 192, 92));

    // Turns a thrown message into a value to compare; when nothing is thrown, "(no error)" makes
    // the check fail and shows why.
    auto errorOf = [](auto f) -> std::string {
        try {
            f();
        } catch (const std::exception &e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_EQ(errorOf([] { CornerHandleWidget::cursorFor(HandlePosition::left); }), "Invalid handle position.");
    EXPECT_EQ(errorOf([] { SideHandleWidget::cursorFor(HandlePosition::topLeft); }), "Invalid handle position.");
    EXPECT_EQ(errorOf([] { SideHandleWidget::cursorFor(HandlePosition::none); }), "Invalid handle position.");
}

TEST_F(TransformableBoxTest, DisabledAndInvisibleHandles)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    owner.settings.enabledHandles = {HandlePosition::right};
    owner.settings.visibleHandles = {HandlePosition::left};
    // The two sets act separately. Left is drawn but takes no button and has no cursor, right
    // takes the button without a look, and bottom, in neither set, is hidden.
    owner.box->setSettings(owner.settings);
    add(owner);
    auto *left = owner.box->handleArea(HandlePosition::left);
    auto *right = owner.box->handleArea(HandlePosition::right);
    auto *bottom = owner.box->handleArea(HandlePosition::bottom);
    EXPECT_TRUE(left->isVisible());
    EXPECT_NE(left->lookItem(), nullptr);
    EXPECT_EQ(left->acceptedMouseButtons(), Qt::NoButton);
    EXPECT_FALSE(left->hasCursor());
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(right->lookItem(), nullptr);
    EXPECT_EQ(right->acceptedMouseButtons(), Qt::LeftButton);
    EXPECT_FALSE(bottom->isVisible());
}

TEST_F(TransformableBoxTest, AHandleBeatsTheContent)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    // Freeform lets the width grow alone. The default scale mode keeps the aspect ratio, so the
    // height would change with it.
    owner.mode = ResizeMode::freeform;
    add(owner);
    // (292, 150) lies on the content and on the right handle.
    ASSERT_TRUE(owner.box->contentArea()->sceneBoundingRect().contains(QPointF(292, 150)));
    drag(QPointF(292, 150), QPointF(332, 150));
    EXPECT_EQ(owner.resizeEnds, 1);
    EXPECT_EQ(owner.dragEnds, 0);
    EXPECT_EQ(owner.lastResizeHandle, HandlePosition::right);
    // 40 pixels to the right on the right handle: the width goes from 200 to 240 and the left edge
    // stays.
    EXPECT_EQ(owner.lastRect, QRectF(100, 100, 240, 100));
    EXPECT_EQ(owner.box->controller()->initialRect(), QRectF(0, 0, 0, 0));
}

TEST_F(TransformableBoxTest, ContentDragMovesTheBox)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    add(owner);
    // (250, 170) is on the content and clear of the handle areas, so the drag by (-20, 20) moves
    // the rectangle to (80, 120) with its size unchanged.
    drag(QPointF(250, 170), QPointF(230, 190));
    EXPECT_EQ(owner.dragEnds, 1);
    EXPECT_EQ(owner.lastRect, QRectF(80, 120, 200, 100));
    EXPECT_EQ(owner.box->sceneBoundingRect(), QRectF(68, 108, 224, 124));
}

TEST_F(TransformableBoxTest, CircularRotationDragEndsAtThePointersAngle)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    add(owner);
    auto *top = owner.box->handleArea(HandlePosition::top);
    // Local (90, 5) on the top handle: inside the rotate spot.
    const QPointF start = top->mapToScene(QPointF(90, 5));
    // The gesture turns about the area's (w/2, h/2), fixed on the page at the
    // moment the button went down.
    const QPointF pivot = top->mapToScene(QPointF(100, 50));
    // Start lies at (-10, -45) from the pivot: a radius of about 46 and an angle of about -102.5
    // degrees. Turning by 135 ends near 32.5, so the path does not cross the jump of atan2 at 180
    // degrees.
    const QPointF arm = start - pivot;
    const double radius = std::hypot(arm.x(), arm.y());
    const double startAngle = std::atan2(arm.y(), arm.x());
    const double sweep = qDegreesToRadians(135.0);

    press(start);
    // Steps of 3 degrees. Owner hands the new angle back after each, turning the top handle with
    // the box, which is why start and pivot are taken as page points before the press.
    const int steps = 45;
    QPointF p;
    for (int i = 1; i <= steps; ++i) {
        const double a = startAngle + sweep * i / steps;
        p = pivot + QPointF(std::cos(a), std::sin(a)) * radius;
        moveTo(p);
    }
    release(p);

    EXPECT_NEAR(owner.lastAngle, sweep, 1e-9);
    // The callback gives radians, while an item's rotation is in degrees.
    EXPECT_NEAR(owner.box->rotation(), 135.0, 1e-6);
    EXPECT_EQ(owner.lastRect, QRectF(100, 100, 200, 100));
    // The end of a rotation is reported through onDragEnd, although it began on a handle.
    EXPECT_EQ(owner.dragEnds, 1);
    EXPECT_FALSE(owner.box->controller()->rotating());
}

TEST_F(TransformableBoxTest, MoveAtNinetyDegreesGoesDownThePage)
{
    Owner owner(QRectF(100, 100, 200, 100), M_PI / 2);
    add(owner);
    // The overlay's own x axis points down the page once turned by 90 degrees.
    const QPointF from = owner.box->contentArea()->mapToScene(QPointF(150, 60));
    const QPointF to = owner.box->contentArea()->mapToScene(QPointF(160, 60));
    EXPECT_NEAR(to.x(), from.x(), 1e-9);
    EXPECT_NEAR(to.y() - from.y(), 10, 1e-9);
    drag(from, to);
    EXPECT_NEAR(owner.lastRect.left(), 100, 1e-4);
    // Ten units along the box's own x axis become ten down the page, from 100 to 110: the stored
    // rectangle is moved in page directions, and the angle is kept apart.
    EXPECT_NEAR(owner.lastRect.top(), 110, 1e-4);
    EXPECT_EQ(owner.lastRect.size(), QSizeF(200, 100));
}

TEST_F(TransformableBoxTest, CancelDoesNotCallTheOwner)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    add(owner);
    press(QPointF(250, 170));
    moveTo(QPointF(260, 170));
    moveTo(QPointF(270, 170));
    // One change for each move and none for the press.
    ASSERT_EQ(owner.changes, 2);
    ASSERT_NE(scene.mouseGrabberItem(), nullptr);
    // Taking the grab away ends the gesture. The release that follows must not count as an end,
    // and the two steps already reported are not taken back.
    scene.mouseGrabberItem()->ungrabMouse(); // e.g. a popup took the pointer
    release(QPointF(270, 170));
    EXPECT_EQ(owner.dragEnds, 0);
    EXPECT_EQ(owner.resizeEnds, 0);
    EXPECT_EQ(owner.changes, 2);
    EXPECT_FALSE(owner.box->acceptingGesture());
    EXPECT_EQ(owner.box->controller()->initialRect(), QRectF(0, 0, 0, 0));
}

TEST_F(TransformableBoxTest, AClickIsNoGesture)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    add(owner);
    press(QPointF(250, 170));
    release(QPointF(250, 170));
    EXPECT_EQ(owner.changes, 0);
    EXPECT_EQ(owner.dragEnds, 0);
}

TEST_F(TransformableBoxTest, RebuildOutsideTheClampingRectangleMovesBackWithoutCallback)
{
    Owner owner(QRectF(100, 100, 200, 100), 0);
    add(owner);
    owner.settings.rect = QRectF(600, 820, 200, 100);
    owner.box->setSettings(owner.settings);
    // Moved back by the area's far edges, 650 and 850, with its size kept: 650 - 200 = 450 and 850
    // - 100 = 750.
    EXPECT_EQ(owner.box->controller()->rect(), QRectF(450, 750, 200, 100));
    EXPECT_EQ(owner.changes, 0);
    // Since onChanged was not called, settings.rect is still at (600, 820). The smaller area then
    // gives 500 - 200 = 300 and 500 - 100 = 400.
    owner.settings.clampingRect = QRectF(0, 0, 500, 500);
    owner.box->setSettings(owner.settings);
    EXPECT_EQ(owner.box->controller()->rect(), QRectF(300, 400, 200, 100));
}

} // namespace
