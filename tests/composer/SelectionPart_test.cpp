// The selection part made alone: fakes of the page drawing and the editor's
// running work, the editor's arguments and page fit, and the document filled
// by the test. What the selection asks of the panel, the transform box, the
// style panels and the undo history is read from its signals.

#include "ComposerTestUtil.h"
#include "PartFakes.h"

#include "composer/parts/ComposerSelection.h"

#include <QSignalSpy>

namespace {

using partstest::FakeDrawing;
using partstest::FakeTasks;

// The part is held by pointer, built once the pages are in place and dropped before the base
// fixture is torn down. Tests change and read the fakes after it is built, for example
// tasks.closed while a render is held, so it must work on these very objects and not on copies.
class SelectionPartTest : public ComposerFixture {
protected:
    FakeDrawing drawing;
    FakeTasks tasks;
    ComposerArgs args;
    PageFit fit;
    QWidget window;
    std::unique_ptr<ComposerSelection> selection;
    std::unique_ptr<QSignalSpy> panels, boxes, released, changed;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        window.show();
        DragDropComposer::listPagesComposer->push_back(page(0, 0, "Cover"));
        DragDropComposer::listPagesComposer->push_back(page(1));
        DragDropComposer::indexCurrentPage = 1;
        selection = std::make_unique<ComposerSelection>(
            ComposerSelection::Deps{.drawing = drawing, .tasks = tasks, .args = args, .pageFit = fit});
        panels = std::make_unique<QSignalSpy>(selection.get(), &ComposerSelection::panelRequested);
        boxes = std::make_unique<QSignalSpy>(selection.get(), &ComposerSelection::transformBoxRequested);
        released = std::make_unique<QSignalSpy>(selection.get(), &ComposerSelection::transformBoxReleased);
        changed = std::make_unique<QSignalSpy>(selection.get(), &ComposerSelection::selectionChanged);
    }
    void TearDown() override
    {
        // Key state belongs to the application, not to the fixture. A test that stops at a failed
        // ASSERT can leave Control down, and the next test's plain click would then count as a
        // Command-click.
        commandUp();
        selection.reset();
        ComposerFixture::TearDown();
    }
    // The photo joins the page's list and the caller keeps a pointer to the same object, so a test
    // reads straight from it what the selection wrote. inLayout is left alone here; a test that
    // wants a boxed photo sets it afterwards.
    KvPhotoComposerPtr freePhoto(const QString &id, double left = 0, double top = 0, double w = 100, double h = 40)
    {
        KvPhotoComposerPtr e = photoElement(1, id);
        e->left = left;
        e->top = top;
        e->width = w;
        e->height = h;
        DragDropComposer::listPhotoComposerInPage->push_back(e);
        return e;
    }
    // Command (Control) held or let go, as the pointer's clicks carry it.
    void commandDown() { QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier); }
    void commandUp() { QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier); }
    // Needs at least one request recorded: last() on an empty spy is not allowed, which is why the
    // first test asserts that the spy is not empty before it calls this.
    ComposerPanel lastPanel() const { return panels->last().at(0).value<ComposerPanel>(); }
};

TEST_F(SelectionPartTest, ATappedElementIsSelectedWithItsPanelAndTheBoxGoesRoundFreeOnes)
{
    auto design = [](qint64 type) {
        auto d = std::make_shared<KvClipartComposer>();
        d->itemsDetailDesign.id_design_type = type;
        return KvElementComposerPtr(d);
    };
    KvPhotoComposerPtr inLayout = photoElement(1, "boxed");
    inLayout->inLayout = 1;
    struct Case {
        const char *name;
        KvElementComposerPtr element;
        ComposerPanel panel;
        bool boxed;
    };
    // The cases run on one selection, so from the second on each tap also takes over from the
    // element before. The last two differ only in id_design_type: 1 asks for the quotes' panel, 2
    // for the designs'.
    const Case cases[] = {
        {"free photo", photoElement(1, "free"), ComposerPanel::Photos, true},
        {"photo in a layout box", inLayout, ComposerPanel::Photos, false},
        {"free text", std::make_shared<KvTextComposer>(), ComposerPanel::Text, true},
        {"quote", design(1), ComposerPanel::Quotes, true},
        {"design", design(2), ComposerPanel::Designs, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panels->clear();
        boxes->clear();
        drawing.repaints.clear();
        // This spy is not cleared between cases like panels and boxes, so the count before the tap
        // is kept and exactly one more is expected.
        const int changes = changed->count();

        selection->callBackOnTapElementInPage(c.element);

        EXPECT_EQ(DragDropComposer::selectedElementComposer, c.element);
        EXPECT_EQ(c.element->isSelected, 1);
        ASSERT_FALSE(panels->isEmpty());
        EXPECT_EQ(lastPanel(), c.panel);
        EXPECT_EQ(boxes->count(), c.boxed ? 1 : 0);
        EXPECT_EQ(changed->count(), changes + 1);
        ASSERT_EQ(drawing.repaints.size(), 1u);
        EXPECT_EQ(drawing.repaints[0].selected, c.element);
        EXPECT_TRUE(drawing.repaints[0].saveUndo);
    }
}

TEST_F(SelectionPartTest, CommandClickGathersPhotosAndTakesThemOutAgain)
{
    KvPhotoComposerPtr a = freePhoto("a"), b = freePhoto("b");
    KvPhotoComposerPtr boxed = freePhoto("boxed");
    boxed->inLayout = 1;
    selection->callBackOnTapElementInPage(a);

    commandDown();
    // The photo clicked becomes the selection; the one before joins its group.
    selection->callBackOnTapElementInPage(b);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, b);
    EXPECT_EQ(b->isSelected, 1);
    EXPECT_EQ(b->isMultiSelected, 0);
    EXPECT_EQ(a->isSelected, 0);
    EXPECT_EQ(a->isMultiSelected, 1);

    // A second Command-click takes a photo of the group out; the selection stays.
    drawing.repaints.clear();
    selection->callBackOnTapElementInPage(a);
    EXPECT_EQ(a->isMultiSelected, 0);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, b);
    ASSERT_EQ(drawing.repaints.size(), 1u);
    EXPECT_EQ(drawing.repaints[0].selected, b);

    // A photo in a layout box never joins.
    drawing.repaints.clear();
    selection->callBackOnTapElementInPage(boxed);
    EXPECT_EQ(boxed->isMultiSelected, 0);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, b);
    EXPECT_TRUE(drawing.repaints.empty());

    // A plain click starts over: the group goes.
    selection->callBackOnTapElementInPage(a);
    // Clicking a again made it the selection and moved b into the group. Without this check the
    // one after the plain click could pass on a group that was empty all along.
    ASSERT_EQ(b->isMultiSelected, 1);
    commandUp();
    selection->callBackOnTapElementInPage(a);
    EXPECT_EQ(b->isMultiSelected, 0);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, a);
}

TEST_F(SelectionPartTest, AlignmentMovesTheGroupAgainstTheSelectedPhoto)
{
    using composergeometry::AlignCommand;
    struct Case {
        AlignCommand command;
        double left, top, width;
    };
    // The anchor spans 100 to 300 across and 50 to 150 down; the member is 100 by 40 at the
    // origin. Centres: the anchor's middle is 200, less half the member's width gives 150. Right:
    // 300 - 100 = 200. Bottom: 150 - 40 = 110. The fields a command does not concern stay as they
    // were.
    const Case cases[] = {
        {AlignCommand::Left, 100, 0, 100},   {AlignCommand::Centres, 150, 0, 100}, {AlignCommand::Right, 200, 0, 100},
        {AlignCommand::Bottom, 0, 110, 100}, {AlignCommand::SameWidth, 0, 0, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.command));
        DragDropComposer::listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
        KvPhotoComposerPtr anchor = freePhoto("anchor", 100, 50, 200, 100);
        KvPhotoComposerPtr member = freePhoto("member");
        KvPhotoComposerPtr other = freePhoto("other");
        member->isMultiSelected = 1;
        DragDropComposer::selectedElementComposer = anchor;
        // Holding the old list keeps it alive, so a new one cannot be given the same address and
        // the comparison below is sound.
        const auto before = DragDropComposer::listPhotoComposerInPage;

        selection->alignSelected(c.command);

        EXPECT_DOUBLE_EQ(member->left, c.left);
        EXPECT_DOUBLE_EQ(member->top, c.top);
        EXPECT_DOUBLE_EQ(member->width, c.width);
        EXPECT_EQ(other->left, 0);
        EXPECT_EQ(anchor->left, 100);
        // The list is replaced whole, never changed in place.
        EXPECT_NE(DragDropComposer::listPhotoComposerInPage, before);
    }
    // Drawing the moved stacks may finish after alignSelected has returned, so the event loop is
    // run until the count reaches one draw for each of the five commands.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawing.stacksDrawn == int(std::size(cases)); }, kvWaitLimitMs));

    // Nothing selected: nothing moves.
    DragDropComposer::selectedElementComposer.reset();
    const auto before = DragDropComposer::listPhotoComposerInPage;
    selection->alignSelected(AlignCommand::Left);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage, before);
}

TEST_F(SelectionPartTest, ATapOnThePageRendersTheTextsThenClearsTheSelection)
{
    KvPhotoComposerPtr a = freePhoto("a"), b = freePhoto("b");
    selection->callBackOnTapElementInPage(a);
    b->isMultiSelected = 1;
    // The Filters panel is set as the open one because the clearing has to replace it; the request
    // for Photos checked below depends on this.
    DragDropComposer::panelCodeComposer = qint64(ComposerPanel::Filters);
    drawing.repaints.clear();

    runTask(selection->onTapInPageTask(true, false, false));

    EXPECT_EQ(tasks.textRenders, 1);
    EXPECT_FALSE(DragDropComposer::selectedElementComposer);
    EXPECT_EQ(a->isSelected, 0);
    EXPECT_EQ(b->isMultiSelected, 0);
    EXPECT_EQ(released->count(), 1);
    // A style panel needs a selection: the photos' panel takes its place.
    EXPECT_EQ(lastPanel(), ComposerPanel::Photos);
    EXPECT_EQ(drawing.staleMarks, 1);
    ASSERT_EQ(drawing.repaints.size(), 1u);
    EXPECT_FALSE(drawing.repaints[0].selected);
    // Clearing redraws the page but is recorded neither as an undo step nor as a change, unlike
    // selecting an element, which saves undo.
    EXPECT_FALSE(drawing.repaints[0].saveUndo);
    EXPECT_FALSE(drawing.repaints[0].countsAsChange);
}

TEST_F(SelectionPartTest, AClickMadeWhileTheTextsRenderWinsOverTheClearing)
{
    KvPhotoComposerPtr a = freePhoto("a"), b = freePhoto("b");
    selection->callBackOnTapElementInPage(a);

    // Holding the render keeps the page tap waiting half way, so the click on b falls between its
    // start and its clearing.
    tasks.holdTexts();
    selection->onTapInPage();
    EXPECT_EQ(tasks.launched, 1);
    selection->callBackOnTapElementInPage(b);
    tasks.releaseTexts();
    // Only once the tasks are idle has the page tap had its chance to clear; checked earlier, b
    // would still be selected in either case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tasks.idle(); }, kvWaitLimitMs));
    EXPECT_EQ(DragDropComposer::selectedElementComposer, b);

    // Closed meanwhile: the clearing does nothing either.
    EXPECT_EQ(b->isSelected, 1);
    tasks.holdTexts();
    selection->onTapInPage();
    // b is still selected and no new click comes this time, so the closed flag alone is what must
    // stop the clearing.
    tasks.closed = true;
    tasks.releaseTexts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tasks.idle(); }, kvWaitLimitMs));
    EXPECT_EQ(DragDropComposer::selectedElementComposer, b);
}

} // namespace
