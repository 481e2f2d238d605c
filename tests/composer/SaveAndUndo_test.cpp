/*
 * Drives StaticFunctionComposer::SaveProject along its two paths: a first argument of true to
 * saveArgs offers the document to the undo history, false writes it to the project store. Both
 * read the working document from the shared lists of DragDropComposer, which the tests change
 * directly, so what counts is the state of those lists when the save is called. Results are read
 * from listUndoRedo and indexUndoRedo for the history, and from storedList() for the store.
 * Further tests cover stepping through the history, the text on incomplete pages and the deep copy
 * that isolates a project from later edits.
 */
#include "ComposerTestUtil.h"
#include "composer/KvUndoDigests.h"
#include "composer/models/LayoutOfPage.h"

namespace {

// Every test starts with two pages and no photos, so a photo count equals the number of edits
// made.
class SaveAndUndoTest : public ComposerFixture {
protected:
    bool snapshot() { return runTask(StaticFunctionComposer::SaveProject(saveArgs(true, "P", "F"))); }
    // The four sizes differ from each other, so a value read back shows which argument reached
    // which field.
    bool persist(const QString &folder, const QString &name = "P")
    {
        auto args = saveArgs(false, name, folder);
        args.wCopComposer = 1.0;
        args.hCopComposer = 2.0;
        args.wPageComposer = 3.0;
        args.hPageComposer = 4.0;
        return runTask(StaticFunctionComposer::SaveProject(std::move(args)));
    }
    // An edit the undo history must notice: a new photo on page 1.
    void edit(int n) { DragDropComposer::listPhotoComposerInPage->push_back(photoElement(1, QString("e%1").arg(n))); }
    // Reads the list held by the history entry, not the working list, and so can show that a later
    // edit left the entry alone.
    size_t photosInSnapshot(size_t i) { return DragDropComposer::listUndoRedo[i].listPhotoComposerInPage->size(); }
    void SetUp() override
    {
        ComposerFixture::SetUp();
        // The cover has a title and page 1 has none. CompletenessText depends on this: one is
        // reported by title, the other by its index plus one.
        DragDropComposer::listPagesComposer->push_back(page(0, 0, "Cover"));
        DragDropComposer::listPagesComposer->push_back(page(1));
    }
};

TEST_F(SaveAndUndoTest, HistoryHoldsTheLastTwenty)
{
    // Round i stores i + 1 photos. With 21 rounds, one more than the history keeps, the entry with
    // 1 photo drops out and entry 0 is the one with 2.
    for (int i = 0; i < 21; ++i) {
        edit(i);
        snapshot();
    }
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 20u);
    EXPECT_EQ(DragDropComposer::indexUndoRedo, 19);
    EXPECT_EQ(photosInSnapshot(0), 2u); // the first snapshot (1 photo) went
}

TEST_F(SaveAndUndoTest, NewSnapshotCutsTheRedoTail)
{
    for (int i = 0; i < 3; ++i) {
        edit(i);
        snapshot();
    }
    // Moves only the position. The working list still has three photos, since no state is loaded
    // as moveUndoRedo would do.
    DragDropComposer::indexUndoRedo = 0;
    // Zero photos is a count no earlier snapshot has (they hold 1, 2 and 3), so entry 1 is certain
    // to be the new one.
    DragDropComposer::listPhotoComposerInPage->clear();
    snapshot();
    ASSERT_EQ(DragDropComposer::listUndoRedo.size(), 2u);
    EXPECT_EQ(DragDropComposer::indexUndoRedo, 1);
    EXPECT_EQ(photosInSnapshot(0), 1u);
    EXPECT_EQ(photosInSnapshot(1), 0u);
}

TEST_F(SaveAndUndoTest, SelectionAloneAndEmptyProjectsPushNothing)
{
    edit(0);
    snapshot();
    const auto md5 = DragDropComposer::md5UndoRedo;
    // Set through the pointer in the working list. The history entry must still read 0 below,
    // which holds only if it has its own copy of the photo.
    DragDropComposer::listPhotoComposerInPage->at(0)->isSelected = 1;
    snapshot();
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u);
    EXPECT_EQ(DragDropComposer::md5UndoRedo, md5);
    EXPECT_EQ(DragDropComposer::listUndoRedo[0].listPhotoComposerInPage->at(0)->isSelected, 0);

    // A change of the photo tray or the name alone is no edit either.
    runTask(StaticFunctionComposer::SaveProject(saveArgs(true, "Other name", "F")));
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u);

    // The photo from edit(0) stays in its list, so having no pages is enough for a project to
    // count as empty.
    DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>();
    DragDropComposer::clearListUndoRedo();
    snapshot();
    EXPECT_TRUE(DragDropComposer::listUndoRedo.empty());
}

TEST_F(SaveAndUndoTest, EmptiedHistoryTakesTheSameStateAgain)
{
    edit(0);
    snapshot();
    // Emptying the history must also forget the last MD5. Otherwise the next snapshot would look
    // unchanged and be skipped, leaving the history empty.
    DragDropComposer::clearListUndoRedo();
    snapshot(); // same MD5 as before
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u);
    EXPECT_EQ(DragDropComposer::indexUndoRedo, 0);
}

TEST_F(SaveAndUndoTest, UndoEditUndoReturnsTheStateBeforeTheEdit)
{
    snapshot(); // state 0: no photo
    edit(1);
    snapshot(); // state 1: one photo
    ASSERT_TRUE(StaticFunctionComposer::moveUndoRedo(-1));
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 0u);
    // Edit after the undo, without a snapshot yet: the stored state 0 stays.
    edit(2);
    EXPECT_EQ(photosInSnapshot(0), 0u);
    // The redo replaces the unsaved edit with state 1, and the undo after it must give state 0
    // again, without the photo of edit(2).
    ASSERT_TRUE(StaticFunctionComposer::moveUndoRedo(+1));
    ASSERT_TRUE(StaticFunctionComposer::moveUndoRedo(-1));
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 0u);
    EXPECT_FALSE(StaticFunctionComposer::moveUndoRedo(-1));
}

TEST_F(SaveAndUndoTest, PersistKeepsTheFirstDateAndOrderedCount)
{
    Json old = project("F", "1/1/2020");
    old["orderedCount"] = 3;
    // F is stored second, behind G, to show that a save finds its project by folder, whatever its
    // name, and replaces it in place at index 1. The unknown folder N goes to the end.
    storeRaw(Json::array({project("G", "2/1/2020"), old}));
    ASSERT_TRUE(persist("F", "Renamed"));
    ASSERT_TRUE(persist("N"));
    const Json stored = storedList();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1]["projectName"], "Renamed");
    EXPECT_EQ(stored[1]["dataProject"], "1/1/2020");
    EXPECT_EQ(stored[1]["orderedCount"], 3);
    EXPECT_EQ(stored[1]["wPageComposer"], 3.0);
    EXPECT_EQ(stored[2]["kvFolderProject"], "N");
    EXPECT_EQ(QString::fromStdString(stored[2]["dataProject"]), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(stored[2]["orderedCount"], 0);
    EXPECT_EQ(stored[2]["isCompleted"], 0);
}

TEST_F(SaveAndUndoTest, CompletenessText)
{
    EXPECT_EQ(runTask(StaticFunctionComposer::checkProjectIsCompleted()), "Cover: incompleta\nPagina 2: incompleta\n");
    auto hidden = page(2);
    // This page has no content at all, yet the final text is empty: hidden pages are not asked to
    // be complete.
    hidden->hidden_in_preview = 1;
    DragDropComposer::listPagesComposer->push_back(hidden);
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(0, "a"));
    auto text = std::make_shared<KvTextComposer>(QString("ciao"));
    // Ties the text to the second page. A text alone completes a page, just as the photo alone
    // completes the cover.
    text->indexPageContained = 1;
    DragDropComposer::listTextComposerInPage->push_back(text);
    EXPECT_EQ(runTask(StaticFunctionComposer::checkProjectIsCompleted()), "");
}

} // namespace

namespace {

// A save writes the document as it was when the save was asked for: edits
// made while its text is made on a worker reach the next save, and a later
// save of the same project never lands under an earlier one.
TEST_F(SaveAndUndoTest, SavesWriteTheDocumentAsAskedForInTheOrderAsked)
{
    edit(1);
    const KvPhotoComposerPtr moved = DragDropComposer::listPhotoComposerInPage->back();
    moved->left = 10;
    // A QCoro task starts running when it is called, so the copy with left at 10 is taken before
    // the next line changes the photo.
    QCoro::Task<bool> first = StaticFunctionComposer::SaveProject(saveArgs(false, "P", "A"));
    moved->left = 20; // edited in place while the first save runs
    edit(2);
    QCoro::Task<bool> second = StaticFunctionComposer::SaveProject(saveArgs(false, "P", "B"));
    // This save and the next share folder F. The older one has left at 20, the newer 30, and only
    // the newer may remain.
    QCoro::Task<bool> older = StaticFunctionComposer::SaveProject(saveArgs(false, "Older", "F"));
    moved->left = 30;
    QCoro::Task<bool> newer = StaticFunctionComposer::SaveProject(saveArgs(false, "Newer", "F"));
    // All four saves are already under way, so the order of these waits does not set the order of
    // the writes.
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_TRUE(runTask(std::move(older)));
    EXPECT_TRUE(runTask(std::move(newer)));

    const Json stored = storedList();
    ASSERT_EQ(stored.size(), 3u);
    const auto photosOf = [&](const char *folder) {
        for (const Json &p : stored)
            if (p["kvFolderProject"] == folder)
                return p["listPhotoComposerInPage"];
        // An unknown folder gives an empty Json, so the size checks for A and B fail before an
        // element is read.
        return Json();
    };
    ASSERT_EQ(photosOf("A").size(), 1u);
    EXPECT_EQ(photosOf("A")[0]["left"], 10.0);
    ASSERT_EQ(photosOf("B").size(), 2u);
    EXPECT_EQ(photosOf("B")[0]["left"], 20.0);
    EXPECT_EQ(stored[2]["projectName"], "Newer");
    EXPECT_EQ(photosOf("F")[0]["left"], 30.0);
}

// The frozen copy a save writes is the document's text byte for byte,
// selection marks and all.
TEST_F(SaveAndUndoTest, TheFrozenCopyOfASaveIsTheDocumentsText)
{
    edit(1);
    edit(2);
    snapshot(); // copies shared with the history
    DragDropComposer::listPhotoComposerInPage->front()->isSelected = 1;
    DragDropComposer::listPhotoComposerInPage->back()->left = 12.5;
    // Nested parts: a caption, a layout box, a margin cut.
    auto caption = std::make_shared<KvTextComposer>(QStringLiteral("Estate"));
    caption->textProperties->font_size = QStringLiteral("24");
    DragDropComposer::listTextComposerInPage->push_back(caption);
    const ComposerPagePtr cover = DragDropComposer::listPagesComposer->front();
    cover->elements = std::make_shared<LayoutOfPage>();
    cover->elements->photos = std::make_shared<ElmentDimensionList>();
    auto box = std::make_shared<ElmentDimension>();
    box->width = 300;
    cover->elements->photos->push_back(box);
    cover->margin_cut = std::make_shared<MarginCut>(QStringLiteral("WHITE"), 5900, 2900, 1, 150, 40);
    ProjectComposerModel project;
    project.projectName = QStringLiteral("P");
    project.kvFolderProject = QStringLiteral("F");
    project.kvPhotoList = std::make_shared<KvPhotoList>();
    project.autoSave = true;
    DragDropComposer::workingListsInto(project);
    const ProjectComposerModel frozen = KvUndoDigests::deepCopyOf(project);
    EXPECT_EQ(kvjson::dumpCompact(frozen.toJson()), kvjson::dumpCompact(project.toJson()));
    // Frozen: the working document edited afterwards, nested parts too,
    // leaves it as it was.
    const std::string before = kvjson::dumpCompact(frozen.toJson());
    DragDropComposer::listPhotoComposerInPage->back()->left = 99;
    DragDropComposer::listTextComposerInPage->front()->textProperties->font_size = QStringLiteral("40");
    DragDropComposer::listPagesComposer->front()->elements->photos->front()->width = 1;
    DragDropComposer::listPagesComposer->front()->margin_cut->margin_color = QStringLiteral("BLACK");
    EXPECT_EQ(kvjson::dumpCompact(frozen.toJson()), before);
}

} // namespace
