// The saving part made alone: fakes of the editor's running work, the
// editor's arguments and sizes, and the document filled by the test.

#include "ComposerTestUtil.h"
#include "PartFakes.h"

#include "composer/parts/ComposerSaving.h"
#include "utils/AppLocalStorage.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>

#include <functional>

namespace {

using partstest::FakeTasks;

// Keeps the part's surroundings as members, so that a test can change an argument or a size after
// the part is made and see the next save use it.
class SavingPartTest : public ComposerFixture {
protected:
    FakeTasks tasks;
    ComposerArgs args;
    FittedSizes sizes;
    QWidget window;
    // Declared last and reset first in TearDown, because the part works with the tasks, arguments,
    // sizes and window above and must go before them.
    std::unique_ptr<ComposerSaving> saving;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        DragDropComposer::listPagesComposer->push_back(page(0, 0, "Cover"));
        DragDropComposer::listPagesComposer->push_back(page(1));
        args.folderProject = QStringLiteral("F1");
        args.photoList = std::make_shared<KvPhotoList>();
        sizes.wCop = 610;
        sizes.hCop = 305;
        sizes.wPage = 300;
        sizes.hPage = 305;
        saving = std::make_unique<ComposerSaving>(
            ComposerSaving::Deps{.tasks = tasks, .args = args, .sizes = sizes, .dialogParent = &window});
    }
    void TearDown() override
    {
        saving.reset();
        ComposerFixture::TearDown();
    }
    // Reads through LoadProject, so the checks see what a save delivered and not the working
    // lists. Empty when the folder has no project.
    std::optional<ProjectComposerModel> stored(const QString &folder)
    {
        return runTask(StaticFunctionComposer::LoadProject(folder));
    }
    void edit(const QString &id) { DragDropComposer::listPhotoComposerInPage->push_back(photoElement(1, id)); }
};

TEST_F(SavingPartTest, SaveRendersTheTextsThenWritesTheProjectAndMarksItSaved)
{
    ProjectComposerModel found;
    found.projectName = QStringLiteral("Viaggio");
    found.autoSave = true;
    saving->restore(found);
    edit("e1");
    // Cleared first, so that true afterwards can only come from the save.
    DragDropComposer::isProjectSaved = false;
    QSignalSpy ended(saving.get(), &ComposerSaving::saveEnded);

    runTask(saving->onTapSaveProject());

    EXPECT_EQ(tasks.textRenders, 1);
    EXPECT_TRUE(DragDropComposer::isProjectSaved);
    EXPECT_EQ(ended.count(), 1);
    const std::optional<ProjectComposerModel> project = stored("F1");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->projectName, "Viaggio");
    EXPECT_EQ(project->autoSave, true);
    EXPECT_EQ(project->wCopComposer, 610);
    EXPECT_EQ(project->wPageComposer, 300);
    ASSERT_EQ(project->listPhotoComposerInPage->size(), 1u);
    EXPECT_EQ(project->listPhotoComposerInPage->at(0)->GuIdInComposer, "e1");
}

TEST_F(SavingPartTest, TheDialogsNameIsTheOneSaved)
{
    // With no project to restore, the part starts with an empty name and autosave off.
    saving->restore(std::nullopt);
    EXPECT_TRUE(saving->projectName().isEmpty());
    EXPECT_FALSE(saving->autoSave());
    QSignalSpy ended(saving.get(), &ComposerSaving::saveEnded);

    saving->openSaveDialog();
    QDialog *dialog = partstest::shownDialog(QStringLiteral("saveProjectDialog"));
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("saveProjectName"))->setText(QStringLiteral("Mare"));
    // A second opening raises the dialog already shown.
    saving->openSaveDialog();
    dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave"))->click();
    // The click only launches the save. Its end is known from saveEnded, so name, dialog and store
    // are checked after the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kvWaitLimitMs));

    EXPECT_EQ(saving->projectName(), "Mare");
    EXPECT_EQ(tasks.launched, 1);
    // Also shows that the second opening made no dialog of its own, as that one would still be on
    // screen.
    EXPECT_FALSE(partstest::shownDialog(QStringLiteral("saveProjectDialog")));
    const std::optional<ProjectComposerModel> project = stored("F1");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->projectName, "Mare");
}

TEST_F(SavingPartTest, UndoAndRedoStepThroughTheSnapshotsAndSayWhenTheDocumentChanged)
{
    QSignalSpy restored(saving.get(), &ComposerSaving::documentRestored);
    edit("e1");
    saving->saveProjectUndoRedo();
    // The snapshot runs as a launched task. Waiting until it is done keeps the second photo out of
    // the first entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tasks.idle(); }, kvWaitLimitMs));
    edit("e2");
    saving->saveProjectUndoRedo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tasks.idle(); }, kvWaitLimitMs));
    EXPECT_EQ(tasks.launched, 2);
    ASSERT_EQ(DragDropComposer::listUndoRedo.size(), 2u);
    EXPECT_TRUE(ComposerSaving::canUndo());
    EXPECT_FALSE(ComposerSaving::canRedo());

    saving->undoRedo(1); // nothing to redo
    // documentRestored is sent only when a step was really made, so a listener need not reload the
    // document after a step past either end.
    EXPECT_EQ(restored.count(), 0);

    saving->undoRedo(-1);
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(DragDropComposer::indexUndoRedo, 0);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 1u);

    saving->undoRedo(-1); // nothing before the first snapshot
    EXPECT_EQ(restored.count(), 1);

    saving->undoRedo(1);
    EXPECT_EQ(restored.count(), 2);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 2u);
}

TEST_F(SavingPartTest, AutosaveWritesTheProjectWithTheArgumentsAsTheyStandNow)
{
    saving->restore(std::nullopt);
    // The editor's tray changed after the part was made: the save takes it.
    auto photos = std::make_shared<KvPhotoList>();
    photos->push_back(std::make_shared<KvPhoto>());
    photos->back()->Photo_Guid = QStringLiteral("tray1");
    args.photoList = photos;
    sizes.wPage = 320;
    DragDropComposer::isProjectSaved = false;

    runTask(saving->autoSaveProject());

    EXPECT_TRUE(DragDropComposer::isProjectSaved);
    const std::optional<ProjectComposerModel> project = stored("F1");
    ASSERT_TRUE(project);
    ASSERT_EQ(project->kvPhotoList->size(), 1u);
    EXPECT_EQ(project->kvPhotoList->at(0)->Photo_Guid, "tray1");
    EXPECT_EQ(project->wPageComposer, 320);
    // Unlike onTapSaveProject, which renders the texts once, an autosave does not render them.
    EXPECT_EQ(tasks.textRenders, 0);
}

// The saved mark says the store holds what the editor holds: an edit made
// after a save copied the document, while its text is written or in the
// second an autosave waits before marking, leaves the project unsaved, and
// the store keeps the document as it was when the save began.
TEST_F(SavingPartTest, AnEditMadeWhileASaveRunsLeavesTheProjectUnsaved)
{
    struct Case {
        const char *name;
        bool autoSave;
        // False makes the edit as soon as the save call returns control. True first waits until
        // the project is in the store, which places the edit between the write and the saved mark.
        bool afterTheWrite;
    };
    const Case cases[] = {
        {"dialog save, edit while the text is made", false, false},
        {"autosave, edit while the text is made", true, false},
        {"autosave, edit in the second after the write", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DragDropComposer::listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
        // The store is emptied for each case. Otherwise the wait for a stored project could be
        // satisfied by the previous case's write.
        runTask(StaticFunctionComposer::setProjectStorage({}));
        saving->restore(std::nullopt);
        edit("before");
        DragDropComposer::isFirstRepaintDone = true;
        DragDropComposer::isProjectSaved = false;
        // Started, it runs until its text is made on a worker.
        QCoro::Task<> save = c.autoSave ? saving->autoSaveProject() : saving->onTapSaveProject();
        auto editNow = [this] {
            edit("during");
            DragDropComposer::repaintElementsInPage({}, {});
        };
        if (c.afterTheWrite) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return stored("F1").has_value(); }, kvWaitLimitMs));
        }
        editNow();
        // Runs the save to its end, past the point where it would set the saved mark, so the flag
        // checked below is final.
        runTask(std::move(save));

        EXPECT_FALSE(DragDropComposer::isProjectSaved);
        const std::optional<ProjectComposerModel> project = stored("F1");
        ASSERT_TRUE(project);
        // One photo, not two: the save copied the document before "during" was added.
        ASSERT_EQ(project->listPhotoComposerInPage->size(), 1u);
        EXPECT_EQ(project->listPhotoComposerInPage->at(0)->GuIdInComposer, "before");
    }
}

} // namespace

namespace {

// The message dialogs over the editor's window that say `text`.
int messagesSaying(QWidget &window, const QString &text)
{
    // findChildren also returns hidden dialogs, so this counts the messages made and not yet
    // deleted, not just those on screen.
    int n = 0;
    for (QDialog *d : window.findChildren<QDialog *>(QStringLiteral("kvMessageDialog")))
        for (QLabel *label : d->findChildren<QLabel *>())
            if (label->text() == text)
                ++n;
    return n;
}

// A save the store cannot write tells the customer why, in the save dialog
// or, for the autosave, once in a message; the store keeps what it had and
// the project stays unsaved.
TEST_F(SavingPartTest, AFailedWriteIsToldWithItsReason)
{
    const QString store = QDir(docs.path()).filePath(AppLocalStorage::projectListStore);
    struct Case {
        const char *name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        QString reason;
    };
    const Case cases[] = {
        {"the list's file cannot be replaced",
         [&] {
             // A folder now has the name of the list's file, so the file cannot be put in place.
             QFile::remove(store);
             QDir().mkpath(store);
         },
         [&] { QDir(store).removeRecursively(); },
         QStringLiteral("il file dei progetti (%1) non si può sostituire.").arg(store)},
        {"the documents folder is gone",
         [&] {
             // A plain file takes the folder's name, so the folder cannot simply be created again
             // by the save.
             QDir(docs.path()).removeRecursively();
             QFile blocker(docs.path());
             // ASSERT_TRUE returns from this lambda only. The test records the failure but goes
             // on.
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         [&] {
             QFile::remove(docs.path());
             QDir().mkpath(docs.path());
         },
         QStringLiteral("la cartella dei documenti (%1) non c'è più.").arg(docs.path())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString told = ComposerSaving::saveFailureText(c.reason);
        saving->restore(std::nullopt);
        edit("kept");
        // A good save first gives the store a project with one photo, against which the failed
        // saves are measured.
        runTask(saving->onTapSaveProject());
        ASSERT_TRUE(stored("F1"));
        edit("lost");
        DragDropComposer::isProjectSaved = false;
        c.breakIt();

        saving->openSaveDialog();
        QDialog *dialog = partstest::shownDialog(QStringLiteral("saveProjectDialog"));
        ASSERT_TRUE(dialog);
        // Made after the good save, so the count begins at zero. The signal is also sent when a
        // save fails.
        QSignalSpy ended(saving.get(), &ComposerSaving::saveEnded);
        dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kvWaitLimitMs));
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("saveProjectError"));
        ASSERT_TRUE(error);
        // isVisible() is true only if the dialog around the label is shown as well.
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), told);
        EXPECT_TRUE(partstest::shownDialog(QStringLiteral("saveProjectDialog")));
        EXPECT_FALSE(DragDropComposer::isProjectSaved);
        // Closes the dialog that the failure left open, so that the next case opens its own.
        dialog->reject();
        ASSERT_TRUE(stored("F1"));
        // Read while the file is still broken, so the answer cannot come from the file. The
        // project handed out is the earlier one, without "lost".
        EXPECT_EQ(stored("F1")->listPhotoComposerInPage->size(), 1u);

        // Autosave at every page change: told once.
        runTask(saving->autoSaveProject());
        runTask(saving->autoSaveProject());
        // The failure told in the dialog made no message and did not use up the autosave's single
        // one: two failed autosaves give exactly one.
        EXPECT_EQ(messagesSaying(window, told), 1);
        EXPECT_FALSE(DragDropComposer::isProjectSaved);

        // Once a save succeeded, a new failure is told again.
        c.mendIt();
        // This success is what allows the next failure to be told. Without it the count would stay
        // at 1.
        runTask(saving->autoSaveProject());
        EXPECT_TRUE(DragDropComposer::isProjectSaved);
        c.breakIt();
        runTask(saving->autoSaveProject());
        // Two, because the first message is still a child of the window.
        EXPECT_EQ(messagesSaying(window, told), 2);
        c.mendIt();
        // Deleted at once, not just closed, so that no message remains for the next case to count.
        for (QDialog *d : window.findChildren<QDialog *>(QStringLiteral("kvMessageDialog")))
            delete d;
        // The next case expects one stored photo, so "kept" and "lost" must be gone before it adds
        // its own.
        DragDropComposer::listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
    }
}

} // namespace
