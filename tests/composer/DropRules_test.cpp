/*
 * Checks what a drop does in the editor, depending on the payload and on whether it lands on the
 * page, on a layout box or on an element. Each payload is encoded as mime data and handed to a
 * drop function together with callbacks that only record their calls. The tests then compare the
 * outcome, the order of the callbacks and the changes made directly to the current page and the
 * shared photo list. The order matters, because a snapshot taken before the change would record
 * the old state.
 */
#include "ComposerTestUtil.h"
#include "composer/ComposerDrops.h"
#include "composer/ComposerMime.h"

#include <QMimeData>

namespace {

using composerdrops::Outcome;

// A page of 3000 x 2000 units as the current page, with an empty layout.
class DropRulesTest : public ComposerFixture {
protected:
    ComposerPagePtr current;
    // Callback names in the order they came; a refusal also carries its message. Tests clear it
    // between drops, or the earlier calls would still be in the comparison.
    QStringList calls;
    std::vector<KvElementComposerPtr> added;
    // Stays unset until the layout callback runs, which tells no call from a call with a default
    // layout.
    std::optional<LayoutOfPage> layoutApplied;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        current = page(0);
        current->width = 3000;
        current->height = 2000;
        // The layout and its photo list must both exist, since addBox and the background tests
        // dereference them without a check.
        current->elements = std::make_shared<LayoutOfPage>();
        current->elements->photos = std::make_shared<ElmentDimensionList>();
        DragDropComposer::listPagesComposer->push_back(current);
    }

    // Callbacks that record instead of acting: add and layout leave the page and the shared lists
    // untouched, so whatever changes there was done by the drop function itself. They capture the
    // fixture and must not outlive it.
    composerdrops::Actions actions()
    {
        composerdrops::Actions a;
        a.refuse = [this](const QString &text) { calls << QStringLiteral("refuse:") + text; };
        a.addElement = [this](const KvElementComposerPtr &e) {
            calls << QStringLiteral("add");
            added.push_back(e);
        };
        a.setLayout = [this](const LayoutOfPage &l) {
            calls << QStringLiteral("layout");
            layoutApplied = l;
        };
        a.select = [this](const KvElementComposerPtr &) { calls << QStringLiteral("select"); };
        a.rebuildPage = [this] { calls << QStringLiteral("rebuild"); };
        a.snapshot = [this] { calls << QStringLiteral("snapshot"); };
        return a;
    }

    // Takes ownership of the encoded data. In a call such as dropOnPage(*mime(...), ...) the
    // temporary lives until the whole expression ends, so the reference stays valid during the
    // drop.
    static std::unique_ptr<QMimeData> mime(const composermime::Payload &payload, QPoint hotspot = {})
    {
        return std::unique_ptr<QMimeData>(composermime::encode(payload, hotspot));
    }
    // The id is also put into the image address, so a test can tell which design arrived: id 31
    // gives item31.png.
    static ItemsDetailDesign design(qint64 type, qint64 id = 5)
    {
        ItemsDetailDesign d;
        d.id = id;
        d.id_design_type = type;
        d.image_url = QStringLiteral("https://lab.example/item%1.png").arg(id);
        return d;
    }
    // The photo has the same 1200 x 800 size as the box from addBox, so the two agree in
    // proportion.
    static KvPhoto trayPhoto()
    {
        KvPhoto p(QStringLiteral("tray-1"), QStringLiteral("/p/a.jpg"), 1200, 800, QStringLiteral("/p/a_tmb.jpg"), 300,
                  200);
        return p;
    }
    static ThemeBackground background(const QString &address) { return ThemeBackground(std::nullopt, address); }
    // Adds a box to the current page and returns the shared object, so a test sees what a drop
    // writes into it. An empty guid means that the box holds no photo; otherwise it is the
    // GuIdInComposer of the photo inside.
    ElmentDimensionPtr addBox(const QString &guid = QString())
    {
        auto box = std::make_shared<ElmentDimension>();
        box->top = 100;
        box->left = 200;
        box->width = 1200;
        box->height = 800;
        box->GuIdInComposer = guid;
        current->elements->photos->push_back(box);
        return box;
    }
};

TEST_F(DropRulesTest, BackgroundAreaFollowsTheThirdsOfThePage)
{
    struct Case {
        qint64 firstPage;
        double left;
        std::optional<int> area;
    };
    // With a width of 600 the thirds begin at 200 and 400, and each border belongs to the area on
    // its right: 199.9 is area 1, 200 is area 2, 399.9 is still 2 and 400 is 3. A drop left of the
    // page counts as area 1. The thirds apply for first page 3; with 0 the area is 2 wherever the
    // drop lands, and with 1 or 2 there is none.
    const Case cases[] = {
        {3, 150, 1}, {3, 199.9, 1}, {3, 200, 2}, {3, 300, 2}, {3, 399.9, 2},          {3, 400, 3},
        {3, 450, 3}, {3, -20, 1},   {0, 150, 2}, {0, 450, 2}, {1, 150, std::nullopt}, {2, 450, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(composerdrops::checkAreaDrag(c.left, 600, c.firstPage), c.area) << c.firstPage << " at " << c.left;
    // The hotspot is taken off the cursor position to get the top left corner of the dragged
    // picture: 170 - 20 = 150 and 90 - 50 = 40.
    EXPECT_EQ(composerdrops::dropPoint(QPointF(170, 90), QPoint(20, 50)), QPointF(150, 40));
}

TEST_F(DropRulesTest, BackgroundHalvesAndWholePage)
{
    const QString full = QStringLiteral("https://lab.example/full.jpg");
    const QString left = QStringLiteral("https://lab.example/left.jpg");
    const QString right = QStringLiteral("https://lab.example/right.jpg");
    LayoutOfPage &l = *current->elements;
    l.element_background = full;
    l.element_background_dx = right;
    // Area 1 is the left half. The whole-page background has to give way, and it becomes an empty
    // string rather than an unset value.
    composerdrops::applyBackground(*current, left, 1);
    EXPECT_EQ(l.element_background, QString());
    EXPECT_EQ(l.element_background_sx, left);
    EXPECT_EQ(l.element_background_dx, right) << "the other half stays";
    composerdrops::applyBackground(*current, right, 3);
    EXPECT_EQ(l.element_background_sx, left);
    EXPECT_EQ(l.element_background_dx, right);
    // Areas 0 and 2 both mean the whole page, and both empty the two halves.
    for (int area : {0, 2}) {
        composerdrops::applyBackground(*current, full, area);
        EXPECT_EQ(l.element_background, full);
        EXPECT_EQ(l.element_background_sx, QString());
        EXPECT_EQ(l.element_background_dx, QString());
    }
    // A page without layout gets one, whatever the area.
    auto bare = page(1);
    // Area 1 would normally fill the left half, but on a page without a layout the picture becomes
    // the whole background and the half stays unset.
    composerdrops::applyBackground(*bare, left, 1);
    ASSERT_TRUE(bare->elements);
    EXPECT_EQ(bare->elements->element_background, left);
    EXPECT_FALSE(bare->elements->element_background_sx);
}

TEST_F(DropRulesTest, EachPayloadOnThePage)
{
    const composerdrops::PageDrop at{QPointF(40, 120), 0};
    // A photo: a copy of the record at the drop point, then one undo step.
    EXPECT_EQ(composerdrops::dropOnPage(*mime(trayPhoto()), at, actions()), Outcome::Applied);
    ASSERT_EQ(added.size(), 1u);
    // The callback receives the base type, so the cast is what proves that a photo element was
    // made.
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(added[0]);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->kvPhoto.Photo_Guid, QStringLiteral("tray-1"));
    EXPECT_EQ(QPointF(photo->left, photo->top), QPointF(40, 120));
    EXPECT_EQ(calls, QStringList({"add", "snapshot"}));

    // A design: a 90 x 90 free design element.
    calls.clear();
    added.clear();
    EXPECT_EQ(composerdrops::dropOnPage(*mime(design(2)), at, actions()), Outcome::Applied);
    ASSERT_EQ(added.size(), 1u);
    const auto item = std::dynamic_pointer_cast<KvClipartComposer>(added[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ(QRectF(item->left, item->top, item->width, item->height), QRectF(40, 120, 90, 90));
    EXPECT_EQ(item->inLayout, 0);
    EXPECT_TRUE(item->GuIdInComposer.isEmpty());

    // Frames and shapes only go onto photos: nothing, no undo step.
    for (qint64 type : {3, 4}) {
        // Type 3 is a frame and type 4 a shape, as the drops on elements below show.
        calls.clear();
        EXPECT_EQ(composerdrops::dropOnPage(*mime(design(type)), at, actions()), Outcome::Ignored);
        EXPECT_TRUE(calls.isEmpty()) << type;
    }

    // A layout is applied.
    calls.clear();
    LayoutOfPage layout;
    layout.type_layout = 7;
    EXPECT_EQ(composerdrops::dropOnPage(*mime(layout), at, actions()), Outcome::Applied);
    ASSERT_TRUE(layoutApplied);
    EXPECT_EQ(layoutApplied->type_layout, 7);
    EXPECT_EQ(calls, QStringList({"layout", "snapshot"}));

    // A theme background by the drop area.
    calls.clear();
    const QString bg = QStringLiteral("https://lab.example/bg.jpg");
    // The area comes with the drop and is not worked out again from the point: 3 puts the picture
    // on the right half. The page is changed directly, so a rebuild is needed before the snapshot.
    EXPECT_EQ(composerdrops::dropOnPage(*mime(background(bg)), composerdrops::PageDrop{QPointF(450, 0), 3}, actions()),
              Outcome::Applied);
    EXPECT_EQ(current->elements->element_background_dx, bg);
    EXPECT_EQ(calls, QStringList({"rebuild", "snapshot"}));

    // Foreign data is nothing of ours.
    calls.clear();
    QMimeData text;
    text.setText(QStringLiteral("x"));
    EXPECT_EQ(composerdrops::dropOnPage(text, at, actions()), Outcome::Ignored);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DropRulesTest, GraphicLayoutRefusesAllButLayouts)
{
    // This flag on the page's layout is what makes the page refuse photos, designs and
    // backgrounds.
    current->elements->element_template_disabled = 1;
    const composerdrops::PageDrop at{QPointF(10, 10), 2};
    for (const composermime::Payload &payload : {composermime::Payload(trayPhoto()), composermime::Payload(design(1)),
                                                 composermime::Payload(background(QStringLiteral("x.jpg")))}) {
        calls.clear();
        EXPECT_EQ(composerdrops::dropOnPage(*mime(payload), at, actions()), Outcome::Refused);
        // One call in all: a refusal gives its message and leaves no undo step.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_TRUE(calls[0].startsWith(QStringLiteral("refuse:Non è possibile inserire")));
    }
    EXPECT_FALSE(current->elements->element_background) << "the refused background left the page alone";
    calls.clear();
    EXPECT_EQ(composerdrops::dropOnPage(*mime(LayoutOfPage()), at, actions()), Outcome::Applied);
    EXPECT_EQ(calls, QStringList({"layout", "snapshot"}));
}

TEST_F(DropRulesTest, EachPayloadOnAnEmptyLayoutBox)
{
    const ElmentDimensionPtr box = addBox();
    // Unlike a drop on the page, this one does not go through the add callback: the photo is put
    // straight into the shared list, and only a rebuild and a snapshot are asked for.
    EXPECT_EQ(composerdrops::dropOnBox(*mime(trayPhoto()), box, actions()), Outcome::Applied);
    ASSERT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 1u);
    const KvPhotoComposerPtr placed = DragDropComposer::listPhotoComposerInPage->front();
    EXPECT_EQ(placed->inLayout, 1);
    EXPECT_FALSE(placed->GuIdInComposer.isEmpty());
    // Box and photo are tied by this shared identifier, and the photo takes over the box's
    // rectangle, left 200 and top 100.
    EXPECT_EQ(box->GuIdInComposer, placed->GuIdInComposer);
    EXPECT_EQ(QRectF(placed->left, placed->top, placed->width, placed->height), QRectF(200, 100, 1200, 800));
    EXPECT_EQ(calls, QStringList({"rebuild", "snapshot"}));

    // Another photo replaces the one the box holds.
    calls.clear();
    KvPhoto other = trayPhoto();
    other.Photo_Guid = QStringLiteral("tray-2");
    EXPECT_EQ(composerdrops::dropOnBox(*mime(other), box, actions()), Outcome::Applied);
    // Still one entry: the old photo is removed from the list, not just covered by the new one.
    ASSERT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 1u);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->front()->kvPhoto.Photo_Guid, QStringLiteral("tray-2"));

    // A background on a box is the whole page's, without an undo step.
    calls.clear();
    // A left half is set first, to show that a background dropped on a box empties it as area 0 or
    // 2 would.
    current->elements->element_background_sx = QStringLiteral("left.jpg");
    EXPECT_EQ(composerdrops::dropOnBox(*mime(background(QStringLiteral("all.jpg"))), box, actions()), Outcome::Applied);
    EXPECT_EQ(current->elements->element_background, QStringLiteral("all.jpg"));
    EXPECT_EQ(current->elements->element_background_sx, QString());
    EXPECT_EQ(calls, QStringList({"rebuild"}));

    // A layout is applied, its own undo step comes from the editor's layout callback.
    calls.clear();
    EXPECT_EQ(composerdrops::dropOnBox(*mime(LayoutOfPage()), box, actions()), Outcome::Applied);
    EXPECT_EQ(calls, QStringList({"layout"}));

    // A design does nothing on a box.
    calls.clear();
    EXPECT_EQ(composerdrops::dropOnBox(*mime(design(2)), box, actions()), Outcome::Ignored);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DropRulesTest, PayloadsOnElements)
{
    const KvPhotoComposerPtr free = photoElement(0, QStringLiteral("free"));
    // The photo starts with a frame, so that the shape dropped next has something to displace.
    free->frameID = 9;
    free->framePath = QStringLiteral("frame.png");
    DragDropComposer::listPhotoComposerInPage->push_back(free);

    // A shape on a photo takes the place of its frame, and the other way round.
    EXPECT_EQ(composerdrops::dropOnElement(*mime(design(4, 31)), free, {}, actions()), Outcome::Applied);
    EXPECT_EQ(free->shapeID, 31);
    EXPECT_EQ(free->shapePath, QStringLiteral("https://lab.example/item31.png"));
    // The displaced frame is cleared completely, with its id back to 0 and its path unset.
    EXPECT_EQ(free->frameID, 0);
    EXPECT_FALSE(free->framePath);
    // The element is changed in place, so it is selected and the page rebuilt; no snapshot is
    // requested here.
    EXPECT_EQ(calls, QStringList({"select", "rebuild"}));
    EXPECT_EQ(composerdrops::dropOnElement(*mime(design(3, 12)), free, {}, actions()), Outcome::Applied);
    EXPECT_EQ(free->frameID, 12);
    EXPECT_EQ(free->shapeID, 0);

    // A photo on a free photo is ignored; on a photo in a box it takes its place.
    calls.clear();
    EXPECT_EQ(composerdrops::dropOnElement(*mime(trayPhoto()), free, {}, actions()), Outcome::Ignored);
    EXPECT_TRUE(calls.isEmpty());
    // The box and the photo get the same identifier, which marks the photo as the one inside this
    // box.
    const ElmentDimensionPtr box = addBox(QStringLiteral("boxed"));
    const KvPhotoComposerPtr boxed = photoElement(0, QStringLiteral("boxed"), QStringLiteral("old"));
    boxed->inLayout = 1;
    boxed->left = 200;
    boxed->top = 100;
    boxed->width = 1200;
    boxed->height = 800;
    DragDropComposer::listPhotoComposerInPage->push_back(boxed);
    EXPECT_EQ(composerdrops::dropOnElement(*mime(trayPhoto()), boxed, {}, actions()), Outcome::Applied);
    const auto &list = *DragDropComposer::listPhotoComposerInPage;
    // Looked up by identifier, because the drop may put another object in the list in place of the
    // one held by boxed.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [](const KvPhotoComposerPtr &e) { return e->GuIdInComposer == "boxed"; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ((*it)->kvPhoto.Photo_Guid, QStringLiteral("tray-1")) << "the new photo keeps the element's identity";
    // Exactly one element may carry the identifier; a second would leave the box tied to two
    // photos.
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const KvPhotoComposerPtr &e) { return e->GuIdInComposer == "boxed"; }),
              1);
    EXPECT_EQ(calls, QStringList({"select", "rebuild"}));

    // A design of type 2 on an element is added at the drop point.
    calls.clear();
    added.clear();
    // The drop point matters only for payloads that are added as new elements; the earlier drops
    // in this test pass an empty one.
    EXPECT_EQ(composerdrops::dropOnElement(*mime(design(2)), free, QPointF(7, 8), actions()), Outcome::Applied);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(QPointF(added[0]->left, added[0]->top), QPointF(7, 8));
}

} // namespace
