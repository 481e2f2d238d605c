// The page-command part made alone: a fake page drawing, the editor's
// arguments and measures, and the document filled by the test. The
// questions open over a plain window and are answered as the customer would.

#include "ComposerTestUtil.h"
#include "EditorSupport.h"
#include "PartFakes.h"

#include "composer/parts/ComposerPageCommands.h"

#include <QSignalSpy>

namespace {

using partstest::FakeDrawing;

// Sets up a book of four pages and a command part on its own. Tests call the callBack methods as
// the editor would, answer the questions that open, and read the outcome from the static lists of
// DragDropComposer, the counters of the fake drawing and the signal spies.
class PageCommandsPartTest : public ComposerFixture {
protected:
    // These are handed to the part in SetUp and declared before it, so they are destroyed after
    // it. Tests read the counters of this same drawing object, so it has to stay the one the part
    // uses.
    FakeDrawing drawing;
    ComposerArgs args;
    ComposerDesign design;
    FittedSizes sizes;
    ComposerAreas areas;
    QWidget window;
    std::unique_ptr<ComposerPageCommands> commands;
    std::unique_ptr<QSignalSpy> pagesChanged, cleared;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        window.resize(800, 600);
        window.show();
        args.photoList = std::make_shared<KvPhotoList>();
        // The product's pages: a cover, one page always there, two optional.
        auto full = std::make_shared<ComposerPageList>();
        // The product's list is the source for added pages; its last two pages are the optional
        // ones.
        full->push_back(page(0, 0, "Cover"));
        full->push_back(page(1, 1, "Pag. 1"));
        for (qint64 i : {2, 3}) {
            full->push_back(page(i, 1, QStringLiteral("Pag. %1").arg(i)));
            full->back()->optional = 1;
        }
        DragDropComposer::listFullPagesComposer = full;
        auto used = std::make_shared<ComposerPageList>();
        // Each page is cloned, so that editing or renumbering a page of the book does not reach
        // the product's list.
        for (const ComposerPagePtr &p : *full)
            used->push_back(std::make_shared<ComposerPageModel>(p->clone()));
        DragDropComposer::listPagesComposer = used;
        commands = std::make_unique<ComposerPageCommands>(ComposerPageCommands::Deps{.drawing = drawing,
                                                                                     .args = args,
                                                                                     .design = design,
                                                                                     .sizes = sizes,
                                                                                     .areas = areas,
                                                                                     .dialogParent = &window});
        // The spies are attached once the part exists and start from zero, so a test counts just
        // the signals its own calls cause.
        pagesChanged = std::make_unique<QSignalSpy>(commands.get(), &ComposerPageCommands::pagesChanged);
        cleared = std::make_unique<QSignalSpy>(commands.get(), &ComposerPageCommands::selectionClearRequested);
    }
    void TearDown() override
    {
        // Questions still open are closed while the part that opened them exists, and the part
        // itself goes before the base fixture is torn down.
        editortest::closeDialogs();
        commands.reset();
        ComposerFixture::TearDown();
    }
    static QStringList pageLabels()
    {
        QStringList out;
        for (const ComposerPagePtr &p : *DragDropComposer::listPagesComposer)
            out << p->page_info_desc;
        return out;
    }
    // Joins identifier and page, as in "c@2", so one comparison shows both which photos are left
    // and where they are.
    static QStringList photoIds()
    {
        QStringList out;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            out << QStringLiteral("%1@%2").arg(e->GuIdInComposer).arg(e->indexPageContained);
        return out;
    }
};

TEST_F(PageCommandsPartTest, AddingAPageTakesTheProductsNextPageUntilNoneIsLeft)
{
    // Cutting the book to two pages leaves pages 2 and 3 of the product still to be added.
    DragDropComposer::listPagesComposer->resize(2);
    DragDropComposer::indexCurrentPage = 1;

    commands->callBackAddPage();
    EXPECT_EQ(pageLabels(), QStringList({"Cover", "Pag. 1", "Pag. 2"}));
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 2);
    EXPECT_EQ(cleared->count(), 1);
    EXPECT_EQ(drawing.staleMarks, 1);
    // The page is the product's own, copied: editing it leaves the product alone.
    EXPECT_NE(DragDropComposer::listPagesComposer->back(), DragDropComposer::listFullPagesComposer->at(2));

    // This call adds the last page; the one after it is refused with a message and leaves the
    // count at 4.
    commands->callBackAddPage();
    EXPECT_EQ(pageLabels().size(), 4);
    commands->callBackAddPage();
    EXPECT_EQ(pageLabels().size(), 4);
    EXPECT_TRUE(editortest::dialogTexts().contains("numero massimo di pagine"));
    // Two pages were added, so the selection was cleared twice; the refused try does not clear it.
    EXPECT_EQ(cleared->count(), 2);
    // The price is asked again after each try.
    EXPECT_EQ(pagesChanged->count(), 3);
}

TEST_F(PageCommandsPartTest, DeletingAPageAsksThenTakesItsElementsAndRenumbersTheRest)
{
    // Just the first pair spells out its type; the others take theirs from it.
    for (const auto &[id, onPage] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}})
        DragDropComposer::listPhotoComposerInPage->push_back(photoElement(onPage, id));
    DragDropComposer::indexCurrentPage = 2;

    commands->callBackDelPage();
    EXPECT_EQ(pageLabels().size(), 4); // nothing before the answer
    ASSERT_TRUE(editortest::pressDialogButton("SI"));

    // The old page 3 moves into the gap: its label becomes "Pag. 2", its index 2, and photo c
    // follows from page 3 to page 2, while b goes with the deleted page.
    EXPECT_EQ(pageLabels(), QStringList({"Cover", "Pag. 1", "Pag. 2"}));
    EXPECT_EQ(DragDropComposer::listPagesComposer->at(2)->index, 2);
    EXPECT_EQ(photoIds(), QStringList({"a@1", "c@2"}));
    // The page before the deleted one becomes current.
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 1);
    EXPECT_EQ(cleared->count(), 1);
    EXPECT_EQ(pagesChanged->count(), 1);
}

TEST_F(PageCommandsPartTest, PagesThatMustStayAreNotDeleted)
{
    struct Case {
        const char *name;
        qint64 current;
        size_t pages;
        const char *refusal;
    };
    const Case cases[] = {
        {"the cover", 0, 4, "Non puoi eliminare la copertina"},
        {"a page the book needs", 1, 2, "numero sufficiente di pagine"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes run from 4 down to 2. Keep new cases in falling order, because growing the
        // list would add null pages.
        DragDropComposer::listPagesComposer->resize(c.pages);
        DragDropComposer::indexCurrentPage = c.current;
        commands->callBackDelPage();
        // The question comes up even for a page that must stay; the refusal follows the yes.
        ASSERT_TRUE(editortest::pressDialogButton("SI"));
        EXPECT_TRUE(editortest::dialogTexts().contains(c.refusal)) << editortest::dialogTexts().toStdString();
        EXPECT_EQ(pageLabels().size(), qsizetype(c.pages));
        EXPECT_EQ(DragDropComposer::indexCurrentPage, c.current);
        // Closes the refusal, so the next case does not find the text of this one.
        editortest::closeDialogs();
    }
    EXPECT_EQ(cleared->count(), 0);
}

TEST_F(PageCommandsPartTest, EmptyingThePageTakesOnlyItsOwnElementsOnceConfirmed)
{
    for (const auto &[id, onPage] : {std::pair{"a", 1}, {"b", 1}, {"c", 2}})
        DragDropComposer::listPhotoComposerInPage->push_back(photoElement(onPage, id));
    auto layout = std::make_shared<LayoutOfPage>();
    layout->element_background = QStringLiteral("/bg.jpg");
    DragDropComposer::listPagesComposer->at(1)->elements = layout;
    DragDropComposer::indexCurrentPage = 1;
    // The selected element is one of those about to go, so the selection has to be dropped with
    // it.
    DragDropComposer::selectedElementComposer = DragDropComposer::listPhotoComposerInPage->at(0);

    commands->callBackClearPage();
    // A no leaves all three photos in place, and the single clear signal counted at the end
    // belongs to the second round.
    ASSERT_TRUE(editortest::pressDialogButton("NO"));
    EXPECT_EQ(photoIds().size(), 3);

    commands->callBackClearPage();
    ASSERT_TRUE(editortest::pressDialogButton("SI"));
    EXPECT_EQ(photoIds(), QStringList({"c@2"}));
    EXPECT_EQ(DragDropComposer::listPagesComposer->at(1)->elements->element_background, "#no_background");
    EXPECT_FALSE(DragDropComposer::selectedElementComposer);
    EXPECT_EQ(cleared->count(), 1);
}

TEST_F(PageCommandsPartTest, ANewTextGoesInTheCurrentPageAndIsSelected)
{
    DragDropComposer::indexCurrentPage = 3;
    QSignalSpy selected(commands.get(), &ComposerPageCommands::selectRequested);
    auto text = std::make_shared<KvTextComposer>();

    commands->callBackInsertTextInPage(text);

    ASSERT_EQ(DragDropComposer::listTextComposerInPage->size(), 1u);
    // The list holds the caller's own object and not a copy, so setting its page changes the text
    // passed in.
    EXPECT_EQ(DragDropComposer::listTextComposerInPage->at(0), text);
    EXPECT_EQ(text->indexPageContained, 3);
    ASSERT_EQ(selected.count(), 1);
    // The drawing may come after the call has returned, so the wait keeps the event loop running
    // until it is counted or the limit is reached.
    EXPECT_EQ(selected.at(0).at(0).value<KvElementComposerPtr>(), text);
    // The page is drawn with it once the document built its stack.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawing.stacksDrawn == 1; }, kvWaitLimitMs));
}

} // namespace
