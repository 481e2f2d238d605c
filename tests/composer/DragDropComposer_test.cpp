/*
 * Checks the static state that the editor's parts share through DragDropComposer: what a clear
 * replaces and what it keeps, how the selected element is classified, and the z-index range over
 * the placed elements. The tests write straight into the static members and read the result back.
 * Since that state outlives a test, the fixture resets it on both sides.
 */
#include "composer/DragDropComposer.h"
#include "support/KvTestReset.h"

#include <gtest/gtest.h>

class DragDropComposerTest : public ::testing::Test {
protected:
    // Reset before as well as after, so that a test neither inherits state from an earlier one nor
    // leaves its own behind.
    void SetUp() override { kvResetForTests(); }
    void TearDown() override { kvResetForTests(); }
};

TEST_F(DragDropComposerTest, ClearAllDataReplacesListsAndKeepsWhatOutlivesAProject)
{
    // A second owner of the page list: it tells a list that was replaced from one that was emptied
    // in place. With the latter, heldPages would drop to 0 entries as well.
    const ComposerPageListPtr heldPages = DragDropComposer::listPagesComposer;
    heldPages->push_back(std::make_shared<ComposerPageModel>());
    DragDropComposer::listKvPhoto->push_back(std::make_shared<KvPhoto>());
    DragDropComposer::listKvPhotoComposerForCopy.push_back(std::make_shared<KvPhotoComposer>());
    DragDropComposer::kvTextComposerForCopy = std::make_shared<KvTextComposer>();
    DragDropComposer::listUndoRedo.resize(3);
    DragDropComposer::indexUndoRedo = 2;
    DragDropComposer::md5UndoRedo = QStringLiteral("abc");
    DragDropComposer::KvFullVersion = QStringLiteral("Realese: 1 - 2.4.0");
    DragDropComposer::currentFolderProject = QStringLiteral("2026121410305");
    DragDropComposer::indexCurrentPage = 4;
    DragDropComposer::marginCutPage = std::make_shared<MarginCut>();
    DragDropComposer::isProjectSaved = true;
    DragDropComposer::importedFolderProject = QStringLiteral("imported");

    DragDropComposer::clearForTests();

    // A list someone still holds keeps its content; the holder has a new one.
    EXPECT_EQ(heldPages->size(), 1u);
    EXPECT_NE(DragDropComposer::listPagesComposer.get(), heldPages.get());
    EXPECT_TRUE(DragDropComposer::listPagesComposer->empty());
    EXPECT_TRUE(DragDropComposer::listKvPhoto->empty());
    EXPECT_TRUE(DragDropComposer::listUndoRedo.empty());
    EXPECT_EQ(DragDropComposer::indexUndoRedo, 0);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 0);
    EXPECT_TRUE(DragDropComposer::KvFullVersion.isEmpty());
    EXPECT_FALSE(DragDropComposer::currentFolderProject);
    EXPECT_FALSE(DragDropComposer::marginCutPage);
    // Kept: copy buffers, the last snapshot's MD5, the saved flag, the import.
    EXPECT_EQ(DragDropComposer::listKvPhotoComposerForCopy.size(), 1u);
    EXPECT_TRUE(DragDropComposer::kvTextComposerForCopy);
    EXPECT_EQ(DragDropComposer::md5UndoRedo, QStringLiteral("abc"));
    EXPECT_TRUE(DragDropComposer::isProjectSaved);
    EXPECT_EQ(DragDropComposer::importedFolderProject, QStringLiteral("imported"));
}

TEST_F(DragDropComposerTest, SelectedElementKinds)
{
    EXPECT_EQ(DragDropComposer::getKvSelectedElementTypes(), KvElementTypes::None);

    auto photo = std::make_shared<KvPhotoComposer>();
    DragDropComposer::selectedElementComposer = photo;
    EXPECT_EQ(DragDropComposer::getKvSelectedElementTypes(), KvElementTypes::PhotoComposer);
    // The class alone does not decide for photos: as created the element is a free photo, with
    // inLayout 1 it belongs to a layout, and another value such as 2 counts as no selection.
    photo->inLayout = 1;
    EXPECT_EQ(DragDropComposer::getKvSelectedElementTypes(), KvElementTypes::PhotoLayout);
    photo->inLayout = 2;
    EXPECT_EQ(DragDropComposer::getKvSelectedElementTypes(), KvElementTypes::None);

    DragDropComposer::selectedElementComposer = std::make_shared<KvTextComposer>();
    EXPECT_EQ(DragDropComposer::getKvSelectedElementTypes(), KvElementTypes::TextComposer);
    DragDropComposer::selectedElementComposer = std::make_shared<KvClipartComposer>();
    EXPECT_EQ(DragDropComposer::getKvSelectedElementTypes(), KvElementTypes::ClipArtComposer);
    // A plain base element is none of the derived kinds, so it is classified like an empty
    // selection.
    DragDropComposer::selectedElementComposer = std::make_shared<KvElementComposer>();
    EXPECT_EQ(DragDropComposer::getKvSelectedElementTypes(), KvElementTypes::None);
}

TEST_F(DragDropComposerTest, ZIndexRangeStartsAtZero)
{
    EXPECT_EQ(DragDropComposer::getZindexElementsInPage(ZIndexTypes::Min), 0.0);
    EXPECT_EQ(DragDropComposer::getZindexElementsInPage(ZIndexTypes::Max), 0.0);

    auto photo = std::make_shared<KvPhotoComposer>();
    photo->zindex = 3.0;
    auto text = std::make_shared<KvTextComposer>();
    text->zindex = 7.0;
    text->indexPageContained = 5; // every page counts
    DragDropComposer::listPhotoComposerInPage->push_back(photo);
    DragDropComposer::listTextComposerInPage->push_back(text);
    // The lowest element is at 3.0, yet the minimum stays 0.0, because zero takes part in the
    // comparison. The maximum is the text's 7.0.
    EXPECT_EQ(DragDropComposer::getZindexElementsInPage(ZIndexTypes::Min), 0.0);
    EXPECT_EQ(DragDropComposer::getZindexElementsInPage(ZIndexTypes::Max), 7.0);

    // Only an element below zero moves the minimum.
    auto design = std::make_shared<KvClipartComposer>();
    design->zindex = -2.0;
    DragDropComposer::listKvClipartComposerInPage->push_back(design);
    EXPECT_EQ(DragDropComposer::getZindexElementsInPage(ZIndexTypes::Min), -2.0);
}
