#include "ComposerTestUtil.h"

namespace {

class SaveAndUndoTest : public ComposerFixture {
protected:
    bool snapshot() { return runTask(StaticFunctionComposer::SaveProject(saveArgs(true, "P", "F"))); }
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
    size_t photosInSnapshot(size_t i) { return DragDropComposer::listUndoRedo[i].listPhotoComposerInPage->size(); }
    void SetUp() override
    {
        ComposerFixture::SetUp();
        DragDropComposer::listPagesComposer->push_back(page(0, 0, "Cover"));
        DragDropComposer::listPagesComposer->push_back(page(1));
    }
};

TEST_F(SaveAndUndoTest, HistoryHoldsTheLastTwenty)
{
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
    DragDropComposer::indexUndoRedo = 0;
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
    DragDropComposer::listPhotoComposerInPage->at(0)->isSelected = 1;
    snapshot();
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u);
    EXPECT_EQ(DragDropComposer::md5UndoRedo, md5);
    EXPECT_EQ(DragDropComposer::listUndoRedo[0].listPhotoComposerInPage->at(0)->isSelected, 0);

    // A change of the photo tray or the name alone is no edit either.
    runTask(StaticFunctionComposer::SaveProject(saveArgs(true, "Other name", "F")));
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u);

    DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>();
    DragDropComposer::clearListUndoRedo();
    snapshot();
    EXPECT_TRUE(DragDropComposer::listUndoRedo.empty());
}

TEST_F(SaveAndUndoTest, EmptiedHistoryTakesTheSameStateAgain)
{
    edit(0);
    snapshot();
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
    ASSERT_TRUE(StaticFunctionComposer::moveUndoRedo(+1));
    ASSERT_TRUE(StaticFunctionComposer::moveUndoRedo(-1));
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 0u);
    EXPECT_FALSE(StaticFunctionComposer::moveUndoRedo(-1));
}

TEST_F(SaveAndUndoTest, PersistKeepsTheFirstDateAndOrderedCount)
{
    Json old = project("F", "1/1/2020");
    old["orderedCount"] = 3;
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
    hidden->hidden_in_preview = 1;
    DragDropComposer::listPagesComposer->push_back(hidden);
    DragDropComposer::listPhotoComposerInPage->push_back(photoElement(0, "a"));
    auto text = std::make_shared<KvTextComposer>(QString("ciao"));
    text->indexPageContained = 1;
    DragDropComposer::listTextComposerInPage->push_back(text);
    EXPECT_EQ(runTask(StaticFunctionComposer::checkProjectIsCompleted()), "");
}

} // namespace
