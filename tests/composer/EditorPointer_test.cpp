// The editor under synthetic pointer and key events: the transformable box,
// its followers and guides, Command-click selection, the keys, drops routed
// to their target and the context menu.

#include "EditorLabFixture.h"
#include "composer/ComposerMime.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/widgets/KvContextMenu.h"
#include "config/ConstantsKv.h"
#include "plugin/kv_box_transform_view/TransformableBox.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/crop_fill/KvCropFill.h"

#include "utils/KvAsync.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QWindow>

using namespace editortest;

namespace {

// Opens the editor on a hand-built page, feeds it mouse, key, drop and menu events, and checks
// what comes back in the shared static lists of DragDropComposer and on the canvas. A test calls
// openBlank() first, adds elements to the lists, then calls show() so that the canvas takes them
// up. Gestures go to the canvas viewport in scene coordinates and mostly end in settle(), after
// which model, transform box and undo list can be read. Because those lists are static,
// openBlank() replaces the page lists and empties the undo list for each test.
class EditorPointerTest : public EditorLabTest {
protected:
    std::unique_ptr<EditorWindow> w;
    // A raw pointer handed out by w->open() and not deleted here. TearDown() resets w without
    // clearing it, so use it only while the window lives.
    ComposerScreen *editor = nullptr;
    // The same object stands in both page lists, so a test can change the layout through this
    // pointer and the editor's lists see it.
    ComposerPagePtr page;
    // The 600 x 400 picture with a 150 x 100 thumbnail that addPhoto() copies. The aspect of 1.5
    // and the thumbnail size come back as expected values in the detach and crop tests.
    KvPhotoPtr picture;

    void TearDown() override
    {
        // A click with a modifier leaves that modifier held for the whole
        // application until another event says otherwise: the next test
        // would start with Command down.
        if (QGuiApplication::keyboardModifiers() != Qt::NoModifier)
            for (QWindow *window : QGuiApplication::topLevelWindows())
                if (window->isVisible()) {
                    QTest::keyRelease(window, Qt::Key_Control);
                    // One visible window is enough: the held modifiers belong to the application,
                    // not to a window.
                    break;
                }
        // The window goes before the base fixture is torn down, so the editor is closed while what
        // that fixture set up is still there.
        w.reset();
        EditorLabTest::TearDown();
    }

    // An editor on one inner page of 3000 x 2000 units with an empty layout.
    void openBlank()
    {
        w = std::make_unique<EditorWindow>();
        ComposerScreen::Args a;
        a.product = photoBook();
        a.productVariation = photoBookVariant();
        a.folderProject = newFolder();
        editor = w->open(std::move(a));
        // Opening must have ended before the page lists are replaced below; otherwise the editor
        // would still be loading while the statics change under it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
        page = std::make_shared<ComposerPageModel>();
        page->index = 0;
        page->page_type = 1;
        page->optional = 0;
        page->width = 3000;
        page->height = 2000;
        page->elements = std::make_shared<LayoutOfPage>();
        // An empty list rather than null: addBoxedPhoto() and the drop test push boxes into it
        // without checking.
        page->elements->photos = std::make_shared<ElmentDimensionList>();
        DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>(ComposerPageList{page});
        DragDropComposer::listFullPagesComposer = std::make_shared<ComposerPageList>(ComposerPageList{page});
        DragDropComposer::indexCurrentPage = 0;
        picture =
            makePhoto(cache.path(), QStringLiteral("pic"), QColor(0x2E, 0x86, 0xAB), QSize(600, 400), QSize(150, 100));
        editor->selection()->onTapInPage(true, false);
        settle();
        // Comes after settle(), so that undo steps taken while opening and showing the blank page
        // are gone before the test begins.
        DragDropComposer::clearListUndoRedo();
        // No key held from an earlier test.
        QTest::mouseMove(viewport(), QPoint(1, 1));
    }

    // Adds a copy of the picture to the current page. The rectangle is in scene pixels of the page
    // as fitted to the window, unlike layout boxes, which are in units of the 3000 x 2000 page. A
    // push into the list tells the editor nothing, so call show() afterwards.
    KvPhotoComposerPtr addPhoto(const QString &id, QRectF r, qint64 inLayout = 0)
    {
        auto e = std::make_shared<KvPhotoComposer>(*picture);
        e->GuIdInComposer = id;
        e->indexPageContained = 0;
        e->inLayout = inLayout;
        e->left = r.left();
        e->top = r.top();
        e->width = r.width();
        e->height = r.height();
        DragDropComposer::listPhotoComposerInPage->push_back(e);
        return e;
    }
    KvTextComposerPtr addText(const QString &id, QRectF r)
    {
        auto t = std::make_shared<KvTextComposer>(QStringLiteral("Ciao"));
        t->GuIdInComposer = id;
        t->left = r.left();
        t->top = r.top();
        t->width = r.width();
        t->height = r.height();
        DragDropComposer::listTextComposerInPage->push_back(t);
        return t;
    }
    // A layout box of the page holding `photo` (in page units: a 600-wide
    // box at 1500, 1000).
    KvPhotoComposerPtr addBoxedPhoto(const QString &id)
    {
        auto box = std::make_shared<ElmentDimension>();
        box->left = 1500;
        box->top = 1000;
        box->width = 600;
        box->height = 400;
        // The shared id is what ties box and photo together, along with inLayout = 1 on the photo.
        // The photo's own rectangle below repeats the page units and is not where it appears, so
        // tests take its place on screen from the canvas item "photo:0".
        box->GuIdInComposer = id;
        page->elements->photos->push_back(box);
        return addPhoto(id, QRectF(1500, 1000, 600, 400), 1);
    }
    // Call this after changing the lists by hand; it has the editor take up the page again through
    // a tap on it and waits until that is done.
    void show()
    {
        editor->selection()->onTapInPage(true, false);
        settle();
    }

    QWidget *viewport() const { return editor->canvas()->viewport(); }
    // Rounds to whole viewport pixels. Two points a whole number apart are rounded alike, so a
    // drag by 40 arrives as exactly 40 even from a fractional start.
    QPoint at(QPointF scenePos) const { return editor->canvas()->mapFromScene(scenePos); }
    // Reads the element's fields at the time of the call, so after a move it gives the new middle.
    // It takes no account of a rotation.
    QPointF centre(const KvElementComposer &e) const { return QPointF(e.left + e.width / 2, e.top + e.height / 2); }

    void click(QPointF scenePos, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, at(scenePos));
        settle();
    }
    // Presses at `from` and moves by `by` in `steps` steps; releases unless told.
    void drag(QPointF from, QPointF by, int steps = 4, bool release = true)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, at(from));
        // Each position is worked out from the start, not from the previous step, so no rounding
        // adds up: by 40 in 4 steps gives 10, 20, 30 and 40.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(viewport(), at(from + by * (double(i) / steps)));
        // Without the release the gesture stays open, so that a test can look at guides or sizes
        // in the middle of it. Such a test has to send the release itself, and no settle() has run
        // until then.
        if (release) {
            QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(from + by));
            settle();
        }
    }
    // The handle moves with the box, so during a gesture each call gives a different point.
    QPointF handleCentre(HandlePosition handle) const
    {
        const HandleAreaBase *area = editor->canvas()->transformBox()->handleArea(handle);
        return area->mapToScene(area->boundingRect().center());
    }
    // Sends the events straight to the target, so no widget needs the focus and the auto-repeat
    // flag can be set freely. Press and release both go out: a handler that moved on both would
    // show up as a double step.
    void key(int k, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false, QWidget *to = nullptr)
    {
        QWidget *target = to ? to : viewport();
        QKeyEvent press(QEvent::KeyPress, k, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &release);
        settle();
    }
    // Compare this with a count taken just before the gesture, since selecting or adding something
    // may take steps of its own.
    static size_t snapshots() { return DragDropComposer::listUndoRedo.size(); }
};

TEST_F(EditorPointerTest, DraggingTheBoxMovesThePhotoAndTakesOneSnapshot)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(100, 100, 200, 120));
    show();
    click(centre(*a));
    ASSERT_EQ(DragDropComposer::selectedElementComposer, a);
    ASSERT_TRUE(editor->canvas()->transformBox() && editor->canvas()->transformBox()->isVisible());
    // Writes a screenshot only if the variable names a folder; the checks do not depend on it.
    if (const QString dir = qEnvironmentVariable("KV_EDITOR_SHOTS"); !dir.isEmpty())
        w->window->grab().save(dir + QStringLiteral("/editor-transform-box.png"));
    // Counted after the click, so that only steps taken by the drag are compared. The drag sends
    // ten moves of (4, 3) but may add just one step.
    const size_t before = snapshots();
    drag(centre(*a), QPointF(40, 30), 10);
    EXPECT_NEAR(a->left, 140, 0.01);
    EXPECT_NEAR(a->top, 130, 0.01);
    EXPECT_EQ(snapshots(), before + 1) << "one undo step for the whole gesture";
    EXPECT_EQ(editor->transformBox()->transformRect(), QRectF(a->left, a->top, a->width, a->height));
    for (const LineItem &g : editor->transformBox()->guideLines())
        EXPECT_EQ(g.opacity, 0) << "guides go at the end of a gesture";

    // Not further than 50 beyond the page's edge.
    drag(centre(*a), QPointF(-400, -400), 8);
    // From (140, 130) the drag alone would lead to (-260, -270); both values are held at -50.
    EXPECT_NEAR(a->left, -50, 0.01);
    EXPECT_NEAR(a->top, -50, 0.01);
}

TEST_F(EditorPointerTest, AStepBelow50PixelsMovesTheBoxButNotTheElement)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(100, 100, 200, 120));
    show();
    click(centre(*a));
    // 100 by 60 has the same 5:3 proportion as the 200 x 120 photo, so both sides shrink by half
    // and the result is 100 x 60 whichever side leads. The button stays down because the next
    // moves continue this gesture.
    drag(handleCentre(HandlePosition::bottomRight), QPointF(-100, -60), 4, false);
    EXPECT_NEAR(a->width, 100, 0.5) << "a photo keeps its proportions (scale)";
    EXPECT_NEAR(a->height, 60, 0.5);
    // On to a width of 20: the box follows, the element stays at its last width of 50 or more.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(viewport(), at(handleCentre(HandlePosition::bottomRight) + QPointF(-20 * i, -12 * i)));
    // The handle is read anew for each move, so the offsets add up: from 100 the first takes the
    // width to about 80 and the second to about 40, already under the limit. The box must show
    // that, while the element keeps a width it had before the limit was passed.
    EXPECT_LT(editor->transformBox()->transformRect().width(), 50);
    EXPECT_GE(a->width, 50);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(handleCentre(HandlePosition::bottomRight)));
    settle();
}

TEST_F(EditorPointerTest, ATextResizesOneSideAndABoxedPhotoHasNoBox)
{
    openBlank();
    const KvTextComposerPtr t = addText(QStringLiteral("t"), QRectF(100, 300, 200, 40));
    const KvPhotoComposerPtr boxed = addBoxedPhoto(QStringLiteral("boxed"));
    show();
    click(centre(*t));
    ASSERT_EQ(DragDropComposer::selectedElementComposer, t);
    // The pointer also goes down by 25. The right handle must use only the horizontal part: 200 +
    // 40 gives 240, and the height stays 40.
    drag(handleCentre(HandlePosition::right), QPointF(40, 25), 4);
    EXPECT_NEAR(t->width, 240, 0.01) << "a text is resized freely, side by side";
    EXPECT_NEAR(t->height, 40, 0.01);
    EXPECT_NEAR(t->left, 100, 0.01);

    // The boxed photo's numbers are page units while clicks need scene pixels, so the point comes
    // from the item that the canvas drew for the first photo box.
    const QRectF boxOnScreen = editor->canvas()->itemFor(QStringLiteral("photo:0"))->sceneBoundingRect();
    click(boxOnScreen.center());
    EXPECT_EQ(DragDropComposer::selectedElementComposer, boxed);
    EXPECT_FALSE(editor->canvas()->transformBox()->isVisible()) << "its layout box marks it instead";
}

TEST_F(EditorPointerTest, MultiSelectedPhotosFollowAndGuidesLineUp)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(400, 100, 100, 100));
    const KvPhotoComposerPtr b = addPhoto(QStringLiteral("b"), QRectF(50, 300, 120, 80));
    // Its right edge at 298.5 is what the guide reacts to: a left edge at 300 is 1.5 away, one at
    // 299 only 0.5.
    const KvPhotoComposerPtr edge = addPhoto(QStringLiteral("edge"), QRectF(0, 0, 298.5, 50));
    show();
    click(centre(*a));
    // A step 1.5 pixels from another edge keeps the left guide grey ...
    drag(centre(*a), QPointF(-100, 40), 5, false);
    // 400 - 100 = 300. The button is still down, as the guides' opacity is 0 again once the
    // gesture ends.
    EXPECT_NEAR(a->left, 300, 0.01);
    EXPECT_EQ(editor->transformBox()->guideLines()[0].opacity, 0.5);
    EXPECT_EQ(editor->transformBox()->guideLines()[0].color, QColor::fromRgba(0xFF797979));
    // ... 0.5 pixels turns it green and 2 thick.
    QTest::mouseMove(viewport(), at(centre(*a) + QPointF(-1, 0)));
    // The pointer was on the middle of the photo and centre() has followed it, so one pixel left
    // of that middle moves the photo by exactly one, from 300 to 299.
    EXPECT_NEAR(a->left, 299, 0.01);
    EXPECT_EQ(editor->transformBox()->guideLines()[0].color, QColor::fromRgba(0xFF25D630));
    EXPECT_EQ(editor->transformBox()->guideLines()[0].borderWidth, 2);
    if (const QString dir = qEnvironmentVariable("KV_EDITOR_SHOTS"); !dir.isEmpty())
        w->window->grab().save(dir + QStringLiteral("/editor-guides.png"));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(centre(*a)));
    settle();

    // Photos of the group move along, one snapshot for the gesture.
    b->isMultiSelected = 1;
    const size_t before = snapshots();
    drag(centre(*a), QPointF(30, 20), 6);
    // 50 + 30 and 300 + 20: the follower moves by the same amount as the dragged photo and does
    // not snap to it. The photo "edge" carries no mark and must stay where it is.
    EXPECT_NEAR(b->left, 80, 0.01);
    EXPECT_NEAR(b->top, 320, 0.01);
    EXPECT_EQ(edge->left, 0);
    EXPECT_EQ(snapshots(), before + 1);
}

TEST_F(EditorPointerTest, CommandClickSequences)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(50, 50, 120, 80));
    const KvPhotoComposerPtr b = addPhoto(QStringLiteral("b"), QRectF(250, 50, 120, 80));
    const KvPhotoComposerPtr boxed = addBoxedPhoto(QStringLiteral("boxed"));
    const KvTextComposerPtr t = addText(QStringLiteral("t"), QRectF(50, 250, 200, 40));
    show();
    click(centre(*a));
    ASSERT_EQ(DragDropComposer::selectedElementComposer, a);
    // Command-click on B: B is the selected photo, A joins the group.
    click(centre(*b), Qt::ControlModifier);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, b);
    // The mark is for the other members of the group; the selected photo itself has 0. Code that
    // wants the whole group has to take the selected element and the marked photos together.
    EXPECT_EQ(a->isMultiSelected, 1);
    EXPECT_EQ(b->isMultiSelected, 0);
    // Command-click on A again: A leaves the group, B stays selected.
    click(centre(*a), Qt::ControlModifier);
    // A click on a photo already marked only takes the mark away; it does not make that photo the
    // selected one.
    EXPECT_EQ(DragDropComposer::selectedElementComposer, b);
    EXPECT_EQ(a->isMultiSelected, 0);
    // Once more: A is the selected photo and B in its group.
    click(centre(*a), Qt::ControlModifier);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, a);
    // Stops here if B is not marked, because the checks below, that the group first stays and then
    // ends, would otherwise prove nothing.
    ASSERT_EQ(b->isMultiSelected, 1);
    // A photo in a layout box changes nothing.
    const QRectF boxOnScreen = editor->canvas()->itemFor(QStringLiteral("photo:0"))->sceneBoundingRect();
    click(boxOnScreen.center(), Qt::ControlModifier);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, a);
    EXPECT_EQ(b->isMultiSelected, 1);
    EXPECT_EQ(boxed->isMultiSelected, 0);
    // Command-click on a text selects it and ends the group.
    click(centre(*t), Qt::ControlModifier);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, t);
    EXPECT_EQ(b->isMultiSelected, 0);
    EXPECT_EQ(DragDropComposer::panelCodeComposer, qint64(ComposerPanel::Text));
}

TEST_F(EditorPointerTest, ArrowKeysMoveTheSelectionAndItsGroup)
{
    openBlank();
    // The page's width in scene pixels. Within this test the name hides the fixture's window
    // pointer.
    const double w = editor->pageFit().wPage;
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(100, 100, 100, 80));
    // Its right edge is at w - 5, so a step of ten to the right cannot be taken in full.
    const KvPhotoComposerPtr b = addPhoto(QStringLiteral("b"), QRectF(w - 125, 10, 120, 80));
    show();
    // Nothing selected: nothing moves, no undo step.
    size_t before = snapshots();
    key(Qt::Key_Right);
    EXPECT_EQ(a->left, 100);
    EXPECT_EQ(snapshots(), before);

    click(centre(*a));
    before = snapshots();
    key(Qt::Key_Right);
    EXPECT_EQ(a->left, 101);
    key(Qt::Key_Down, {}, true);
    EXPECT_EQ(a->top, 110) << "a repeating key moves by ten";
    EXPECT_GE(snapshots(), before + 1);
    // Releasing moves nothing.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, {});
    QApplication::sendEvent(viewport(), &release);
    EXPECT_EQ(a->left, 101);

    // With B in the group: B stops at the page's edge, A goes on, up to 50 beyond.
    b->isMultiSelected = 1;
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Right, {}, true);
    // Five steps of ten take A from 101 to 151. B has only 5 pixels left and ends at w - 120, its
    // right edge on the page's. Its stop does not hold A back.
    EXPECT_EQ(a->left, 151);
    EXPECT_EQ(b->left, w - 120);
    a->left = w - 60;
    // The position was set by hand, so the photo is tapped again for the selection to start from
    // the new place.
    editor->selection()->callBackOnTapElementInPage(a, false);
    settle();
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right, {}, true);
    // A is 100 wide, so from w - 60 its right edge is at w + 40. Three steps would take the left
    // to w - 30, but the limit of 50 beyond the page stops it at w - 50.
    EXPECT_EQ(a->left, w + 50 - a->width);

    // Typing in an input is never a move.
    auto *input = new QLineEdit(editor);
    input->show();
    const double left = a->left;
    // The event goes to the input, a child of the editor, as it would while typing. The selected
    // photo must not react to it.
    key(Qt::Key_Left, {}, false, input);
    EXPECT_EQ(a->left, left);
}

TEST_F(EditorPointerTest, DeleteCopyAndPasteKeys)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(100, 100, 100, 80));
    const KvPhotoComposerPtr b = addPhoto(QStringLiteral("b"), QRectF(300, 100, 100, 80));
    show();
    key(Qt::Key_Delete);
    EXPECT_TRUE(messageDialogs().isEmpty()) << "Delete with nothing selected does nothing";
    click(centre(*a));
    click(centre(*b), Qt::ControlModifier);
    ASSERT_EQ(a->isMultiSelected, 1);

    key(Qt::Key_C, Qt::ControlModifier);
    // The selected photo and the one marked with it: copying takes the group as a whole.
    EXPECT_EQ(DragDropComposer::listKvPhotoComposerForCopy.size(), 2u);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 4u);
    // Pasting uses up the copied list, so it is empty again afterwards.
    EXPECT_TRUE(DragDropComposer::listKvPhotoComposerForCopy.empty());

    // Delete asks, then takes the selection and its group away.
    std::vector<KvPhotoComposerPtr> group;
    // Collected before the deletion, as the marks are the only way to tell the copies from the
    // originals. The shared pointers keep the photos alive, so the search by pointer further down
    // still works once they have left the list.
    for (const KvPhotoComposerPtr &p : *DragDropComposer::listPhotoComposerInPage)
        if (p->isSelected == 1 || p->isMultiSelected == 1)
            group.push_back(p);
    ASSERT_EQ(group.size(), 2u) << "the pasted copies are the group now";
    // Backspace has to ask the same question as Delete. Of the four photos the two copies go and
    // the two originals remain.
    key(Qt::Key_Backspace);
    ASSERT_TRUE(pressDialogButton(QStringLiteral("SI"))) << dialogTexts().toStdString();
    settle();
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 2u);
    for (const KvPhotoComposerPtr &p : group)
        EXPECT_EQ(std::count(DragDropComposer::listPhotoComposerInPage->begin(),
                             DragDropComposer::listPhotoComposerInPage->end(), p),
                  0);
    // Delete while typing edits the input only.
    auto *input = new QLineEdit(editor);
    input->setText(QStringLiteral("ab"));
    input->show();
    input->setCursorPosition(2);
    key(Qt::Key_Backspace, {}, false, input);
    EXPECT_EQ(input->text(), QStringLiteral("a"));
    EXPECT_TRUE(messageDialogs().isEmpty());

    // A design cannot be copied.
    auto design = std::make_shared<KvClipartComposer>();
    design->left = 500;
    design->top = 300;
    design->width = 90;
    design->height = 90;
    editor->selection()->addElementInPage(design);
    settle();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Il copia incolla è abilitato solo per Foto e testi")))
        << dialogTexts().toStdString();
}

TEST_F(EditorPointerTest, DropsGoToTheTargetUnderThePointer)
{
    openBlank();
    ASSERT_EQ(editor->design().firstPagePosition, 3);
    auto box = std::make_shared<ElmentDimension>();
    box->left = 2000;
    box->top = 1000;
    box->width = 600;
    box->height = 600;
    page->elements->photos->push_back(box);
    show();
    const double w = editor->pageFit().wPage;

    // A background over the page highlights the third it is over; leaving clears it.
    const std::unique_ptr<QMimeData> bg(composermime::encode(
        ThemeBackground(std::nullopt, QStringLiteral("https://lab.example/bg.jpg")), QPoint(10, 10)));
    // The points are the middles of the three thirds, w/6, w/2 and 5w/6, each moved by 10, the
    // hotspot's x. They lie well inside their third, so the result does not hang on a border.
    editor->drops()->onPayloadMoved(*bg, QPointF(w / 6 + 10, 20));
    EXPECT_EQ(editor->drops()->valueSelectedBG(), 1);
    editor->drops()->onPayloadMoved(*bg, QPointF(w / 2 + 10, 20));
    EXPECT_EQ(editor->drops()->valueSelectedBG(), 2);
    editor->drops()->onPayloadMoved(*bg, QPointF(5 * w / 6 + 10, 20));
    EXPECT_EQ(editor->drops()->valueSelectedBG(), 3);
    ASSERT_TRUE(editor->canvas()->itemFor(QStringLiteral("highlight")));
    editor->drops()->onPayloadDropped(*bg, QPointF(5 * w / 6 + 10, 20));
    settle();
    // The last third ends up in the field element_background_dx, and the highlight value goes back
    // to 0 with the drop.
    EXPECT_EQ(page->elements->element_background_dx, QStringLiteral("https://lab.example/bg.jpg"));
    EXPECT_EQ(editor->drops()->valueSelectedBG(), 0);

    // Over an element the page counts the payload as gone.
    const KvPhotoComposerPtr free = addPhoto(QStringLiteral("free"), QRectF(20, 20, 100, 60));
    show();
    editor->drops()->onPayloadMoved(*bg, QPointF(w / 2, 20));
    // Makes sure a highlight is there, so that the 0 after moving over the photo is a change and
    // not the starting value.
    ASSERT_EQ(editor->drops()->valueSelectedBG(), 2);
    editor->drops()->onPayloadMoved(*bg, centre(*free));
    EXPECT_EQ(editor->drops()->valueSelectedBG(), 0);
    // Takes the free photo away again: the next check counts a single photo after the drop into
    // the box.
    DragDropComposer::listPhotoComposerInPage->clear();
    show();

    // A photo released over the empty box fills the box ...
    const std::unique_ptr<QMimeData> photo(composermime::encode(*picture, QPoint(20, 30)));
    const QRectF boxOnScreen = editor->canvas()->itemFor(QStringLiteral("photo:0"))->sceneBoundingRect();
    editor->drops()->onPayloadMoved(*photo, boxOnScreen.center());
    const size_t before = snapshots();
    editor->drops()->onPayloadDropped(*photo, boxOnScreen.center());
    settle();
    ASSERT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 1u);
    // The value 1 marks it as held by a box. Below, the box must carry the photo's id as well,
    // since the link has two ends.
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->front()->inLayout, 1);
    // (the page view works on a copy of the layout it shows)
    EXPECT_EQ(page->elements->photos->at(0)->GuIdInComposer,
              DragDropComposer::listPhotoComposerInPage->front()->GuIdInComposer);
    EXPECT_GT(snapshots(), before);
    // ... and on the page becomes a free photo at the cursor less the hotspot.
    editor->drops()->onPayloadDropped(*photo, QPointF(120, 90));
    settle();
    ASSERT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 2u);
    const KvPhotoComposerPtr dropped = DragDropComposer::listPhotoComposerInPage->back();
    EXPECT_EQ(dropped->inLayout, 0);
    // The cursor at (120, 90) less the hotspot (20, 30) given when the payload was encoded.
    EXPECT_EQ(QPointF(dropped->left, dropped->top), QPointF(100, 60));
    EXPECT_EQ(DragDropComposer::selectedElementComposer, dropped);
}

TEST_F(EditorPointerTest, SecondaryClickOpensTheMenuOfWhatIsUnderThePointer)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(100, 100, 160, 100));
    show();
    // Sends a context menu event and returns the titles of the menu that opens, with "-" for a
    // separator. The menu has to be open when sendEvent() returns, so this works only with one
    // that does not block. Closed menus may still exist, hence the test for visibility; if none is
    // open the list is empty.
    auto menuTitles = [&](QPointF scenePos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(scenePos), viewport()->mapToGlobal(at(scenePos)));
        QApplication::sendEvent(viewport(), &event);
        QStringList out;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(top);
                menu && menu->objectName() == QLatin1String("composerContextMenu") && menu->isVisible()) {
                for (QAction *action : menu->actions())
                    out << (action->isSeparator() ? QStringLiteral("-") : action->text());
                menu->close();
            }
        settle();
        return out;
    };
    const QStringList onPhoto = menuTitles(centre(*a));
    EXPECT_EQ(DragDropComposer::selectedElementComposer, a) << "the photo is selected for its menu";
    // Only the first four titles are compared; what follows them may change without breaking this
    // test.
    EXPECT_EQ(onPhoto.mid(0, 4), QStringList({"Elimina", "Copia", "-", "Ritaglia"})) << onPhoto.join(',').toStdString();
    EXPECT_EQ(menuTitles(QPointF(500, 350)), QStringList({"Svuota Pagina"}));
}

TEST_F(EditorPointerTest, ElementsTakenBackFromPanelsAndMenus)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(50, 50, 120, 80));
    const KvPhotoComposerPtr b = addPhoto(QStringLiteral("b"), QRectF(250, 50, 120, 80));
    const KvPhotoComposerPtr c = addPhoto(QStringLiteral("c"), QRectF(450, 50, 120, 80));
    const KvPhotoComposerPtr elsewhere = addPhoto(QStringLiteral("d"), QRectF(50, 50, 120, 80));
    // It has the same rectangle as A but belongs to another page. It gets the group's mark below,
    // so the page index alone has to keep it out of the update.
    elsewhere->indexPageContained = 1;
    const KvTextComposerPtr t = addText(QStringLiteral("t"), QRectF(50, 300, 200, 40));
    show();
    click(centre(*a));
    for (const KvPhotoComposerPtr &p : {b, c, elsewhere})
        p->isMultiSelected = 1;

    // Kind 1: the border goes to the group on this page; kind 2 the shadow.
    a->kvEffectProperties = KvEffectProperties();
    a->kvEffectProperties->applyBorder = 1;
    a->kvEffectProperties->borderColor = 0xFFF44336;
    a->kvEffectProperties->borderWidth = 3.0;
    a->kvEffectProperties->applyShadow = 1;
    a->kvEffectProperties->boxShadowColor = 0xFF000000;
    // A has both border and shadow set by now, so the kind passed here decides which of them is
    // copied to the others.
    editor->selection()->callBackUpdateElementInPage(a, ElementUpdate::Border);
    settle();
    for (const KvPhotoComposerPtr &p : {b, c}) {
        ASSERT_TRUE(p->kvEffectProperties);
        EXPECT_EQ(p->kvEffectProperties->borderColor, 0xFFF44336);
        EXPECT_EQ(p->kvEffectProperties->borderWidth, 3.0);
        EXPECT_EQ(p->kvEffectProperties->borderColorOpacity, 0.0) << "unset values come as 0";
        EXPECT_EQ(p->kvEffectProperties->applyShadow, 0) << "a border update copies no shadow";
    }
    EXPECT_FALSE(elsewhere->kvEffectProperties) << "photos of other pages are untouched";
    editor->selection()->callBackUpdateElementInPage(a, ElementUpdate::Shadow);
    settle();
    EXPECT_EQ(b->kvEffectProperties->boxShadowColor, 0xFF000000);
    EXPECT_EQ(b->kvEffectProperties->applyShadow, 1);

    // Kind 3 repaints a photo without an undo step; a text takes one.
    size_t before = snapshots();
    a->left = 60;
    // The position was changed directly in the model; this call is what makes the view and the
    // transform box take it up.
    editor->selection()->callBackUpdateElementInPage(a, ElementUpdate::InPlace);
    settle();
    EXPECT_EQ(snapshots(), before);
    EXPECT_EQ(editor->transformBox()->transformRect().left(), 60) << "the box follows the new geometry";
    t->text = QStringLiteral("Ciao ciao");
    editor->selection()->callBackUpdateElementInPage(t, ElementUpdate::InPlace);
    settle();
    // Still compared with the count from before the photo's update, since that one took no step.
    EXPECT_EQ(snapshots(), before + 1);

    // A photo as the page background: it stays in the list, marked, and the
    // page shows its thumbnail.
    editor->selection()->callBackOnTapElementInPage(c);
    settle();
    editor->selection()->callBackSetBackGroundFromKvPhoto(c->kvPhoto);
    settle();
    EXPECT_EQ(c->isBackground, 1);
    EXPECT_EQ(page->elements->element_background, c->kvPhoto.FullPath_TMB);
    // Once it is the background the photo is no longer an element to edit, so nothing stays
    // selected.
    EXPECT_FALSE(DragDropComposer::selectedElementComposer);
    // Its opacity is the background's.
    c->opacity = 0.4;
    editor->selection()->callBackUpdateElementInPage(c, ElementUpdate::Changed);
    settle();
    EXPECT_EQ(page->elements->opacity_background, 0.4);
}

TEST_F(EditorPointerTest, DetachingAPhotoFromItsBox)
{
    openBlank();
    const KvPhotoComposerPtr boxed = addBoxedPhoto(QStringLiteral("boxed"));
    // The box is now 1200 x 400, a proportion of 3, while the photo has 1.5. The height checked
    // below therefore shows which of the two was used.
    page->elements->photos->at(0)->width = 1200;
    page->elements->photos->at(0)->left = 600;
    page->elements->photos->at(0)->top = 300;
    boxed->kvPhoto.AreaCrop = KvAreaCrop(0.1, 0.1, 0.5, 0.5);
    show();
    const double wPage = editor->pageFit().wPage, hPage = editor->pageFit().hPage;
    editor->selection()->callBackDetachPhotoFromLayout(boxed);
    settle();
    EXPECT_EQ(boxed->inLayout, 0);
    // Page units to scene pixels: 1200 of 3000 is 0.4 of the fitted page's width. The left uses
    // the same factor, the top the one for the height.
    EXPECT_DOUBLE_EQ(boxed->width, 1200 * wPage / 3000);
    EXPECT_DOUBLE_EQ(boxed->height, boxed->width / 1.5) << "the photo's own aspect (600 x 400)";
    EXPECT_DOUBLE_EQ(boxed->left, 600 * wPage / 3000);
    EXPECT_DOUBLE_EQ(boxed->top, 300 * hPage / 2000);
    EXPECT_FALSE(boxed->kvPhoto.AreaCrop);
    // The box stays in the layout and is empty again, ready for another photo.
    EXPECT_TRUE(page->elements->photos->at(0)->GuIdInComposer.isEmpty());
    EXPECT_EQ(DragDropComposer::selectedElementComposer, boxed);
    EXPECT_TRUE(editor->canvas()->transformBox()->isVisible()) << "a free photo now, in the box";
}

TEST_F(EditorPointerTest, AClickWhileTextsRenderIsNotUndoneByTheClearing)
{
    openBlank();
    const KvPhotoComposerPtr a = addPhoto(QStringLiteral("a"), QRectF(50, 50, 120, 80));
    addText(QStringLiteral("t"), QRectF(50, 300, 200, 40));
    show();
    // The pause between texts as the customer has it.
    KvDelay::setScale(1.0);
    editor->selection()->onTapInPage(false, false);
    KvDelay::setScale(0.0);
    // A precondition: if the texts were already done here, the tap below would not fall into the
    // rendering and the test would pass without testing anything. The real pause set for the tap
    // gives it that time.
    ASSERT_FALSE(editor->isSettled()) << "the texts are being rendered";
    editor->selection()->callBackOnTapElementInPage(a);
    settle();
    EXPECT_EQ(DragDropComposer::selectedElementComposer, a);
    EXPECT_EQ(a->isSelected, 1);
}

} // namespace

namespace {

// Waits for a visible crop dialog and returns its body, or null when the time is up, so the caller
// must check. Events are processed while waiting, which lets a dialog opened in a later turn
// appear. The test for visibility skips one that was closed but not yet deleted.
KvCropFill *openCropDialog()
{
    KvCropFill *body = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *d = qobject_cast<QDialog *>(w);
                    d && d->objectName() == QLatin1String("kvCropFillDialog") && d->isVisible())
                    body = d->findChild<KvCropFill *>();
            return body != nullptr;
        }, kvWaitLimitMs);
    return body;
}

// Runs the first action with this title directly, without showing a menu. A missing title is
// recorded as a failure, but the test goes on.
void runMenuEntry(const KvMenu &menu, const QString &title)
{
    for (const KvMenuEntry &e : menu)
        if (e.kind == KvMenuEntry::Action && e.title == title) {
            e.action();
            return;
        }
    ADD_FAILURE() << "no entry " << title.toStdString();
}

} // namespace

TEST_F(EditorPointerTest, CropFromTheMenuGoesIntoThePhotoThatWasCropped)
{
    openBlank();
    const KvPhotoComposerPtr boxed = addBoxedPhoto(QStringLiteral("b"));
    const KvPhotoComposerPtr other = addPhoto(QStringLiteral("o"), QRectF(100, 100, 160, 100));
    show();
    // Any value other than 0 would do: the crop has to set it back to 0, which could not be seen
    // otherwise.
    boxed->kvPhoto.photo_id = 77;
    editor->selection()->callBackOnTapElementInPage(boxed);
    settle();

    runMenuEntry(KvContextMenu::entries(), QStringLiteral("Ritaglia"));
    KvCropFill *body = openCropDialog();
    ASSERT_TRUE(body);
    EXPECT_DOUBLE_EQ(body->currentRatio(), 1.5) << "held to the 600 x 400 box";
    EXPECT_FALSE(body->button(QStringLiteral("Applica bande bianche"))) << "no white bands in the editor";
    // A third of the thumbnail, from its middle.
    body->controller()->setCropSize(QRectF(50, 33, 50, 33.333));
    // Read back from the controller instead of repeating the numbers above: these are fractions of
    // the picture, as AreaCrop holds them, while setCropSize() was given pixels of the thumbnail.
    const QRectF chosen = body->controller()->crop();
    // The selection moves while the dialog is up: the crop still belongs to
    // the photo it was opened for.
    editor->selection()->callBackOnTapElementInPage(other);
    settle();
    const size_t before = snapshots();
    body->button(QStringLiteral("Applica taglio"))->click();
    // The cropped thumbnail is written some time after the click; its path appearing in the photo
    // is the sign that it is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxed->kvPhoto.FullPathCrop_TMB.has_value(); }, kvWaitLimitMs));
    settle();

    ASSERT_TRUE(boxed->kvPhoto.AreaCrop);
    EXPECT_NEAR(boxed->kvPhoto.AreaCrop->left, chosen.left(), 1e-9);
    EXPECT_NEAR(boxed->kvPhoto.AreaCrop->top, chosen.top(), 1e-9);
    EXPECT_NEAR(boxed->kvPhoto.AreaCrop->width, chosen.width(), 1e-9);
    EXPECT_NEAR(boxed->kvPhoto.AreaCrop->height, chosen.height(), 1e-9);
    EXPECT_FALSE(other->kvPhoto.AreaCrop);
    const QString cropped = *boxed->kvPhoto.FullPathCrop_TMB;
    EXPECT_EQ(boxed->fullPathNoFilter_TMB_CROPPED.value_or(QString()), cropped);
    EXPECT_EQ(QFileInfo(cropped).absolutePath(),
              QDir(ConstantsKv::PathDocumentsStorage).filePath(*DragDropComposer::currentFolderProject));
    const QImage cut(cropped);
    // A third of the 150 x 100 thumbnail is 50 x 33.3; one pixel is allowed for rounding.
    EXPECT_NEAR(cut.width(), 50, 1);
    EXPECT_NEAR(cut.height(), 33, 1);
    EXPECT_EQ(boxed->kvPhoto.photo_id, 0);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, other) << "the element selected at the end is selected again";
    EXPECT_GT(snapshots(), before) << "the crop is one undo step";
    const ProjectComposerModel &last = DragDropComposer::listUndoRedo.back();
    ASSERT_TRUE(last.listPhotoComposerInPage);
    bool seen = false;
    // Looked up by id, not by pointer, as a snapshot may hold its own copy of the photo. If the
    // photo is missing altogether, seen stays false and the check fails too.
    for (const KvPhotoComposerPtr &p : *last.listPhotoComposerInPage)
        if (p->GuIdInComposer == QLatin1String("b"))
            seen = p->kvPhoto.AreaCrop.has_value();
    EXPECT_TRUE(seen) << "the snapshot holds the crop";

    // "ANNULLA" keeps the crop, still resets the server id and re-selects.
    editor->selection()->callBackOnTapElementInPage(boxed);
    settle();
    // Set again because the first crop left it at 0. After cancelling, the crop itself does not
    // change, so the return of this id to 0 is the event the wait below can look for.
    boxed->kvPhoto.photo_id = 5;
    runMenuEntry(KvContextMenu::entries(), QStringLiteral("Ritaglia"));
    body = openCropDialog();
    ASSERT_TRUE(body);
    body->button(QStringLiteral("ANNULLA"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxed->kvPhoto.photo_id == 0; }, kvWaitLimitMs));
    // The crop from the first round must survive; cancelling neither removes nor replaces it.
    EXPECT_NEAR(boxed->kvPhoto.AreaCrop->width, chosen.width(), 1e-9);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, boxed);
    settle();
}
