/*
 * Drives a live editor by clicks, key presses and direct calls, and checks its undo history, its
 * saves to the store and the way home. Much of the state checked is static in DragDropComposer,
 * shared by the editor and the tests, so the buttons are compared with the same lists and flags
 * the editor works on. Snapshots, repaints and change signals are posted as events, so an edit is
 * followed by settle() before its effects are read. What a save wrote is read back from the store,
 * not from the editor's lists.
 */
#include "EditorLabFixture.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/widgets/IconTextButton.h"
#include "config/KvSettings.h"
#include "screens/widgets/common/AppButton.h"
#include "utils/KvChanges.h"
#include "widgets/KvNavigate.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace editortest;

namespace {

class EditorSaveUndoTest : public EditorLabTest {
protected:
    QAbstractButton *button(ComposerScreen *editor, const char *name)
    {
        return editor->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }
    // Filters by page because the list can hold texts of several pages; its plain size would not
    // tell what undo did to one page.
    qint64 textsOn(qint64 page)
    {
        return std::count_if(DragDropComposer::listTextComposerInPage->begin(),
                             DragDropComposer::listTextComposerInPage->end(),
                             [page](const KvTextComposerPtr &t) { return t->indexPageContained == page; });
    }
    // Visibility counts, so a dialog that is hidden but not yet deleted reads as closed. Null is
    // therefore also what a test waits for after a save.
    QDialog *saveDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("saveProjectDialog") && w->isVisible())
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }
    std::optional<ProjectComposerModel> stored(const QString &folder)
    {
        return runTask(StaticFunctionComposer::LoadProject(folder));
    }
};

TEST_F(EditorSaveUndoTest, UndoAndRedoFollowTheHistoryOfThePage)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    runTask(editor->changePage(2));
    settle();
    QAbstractButton *undo = button(editor, "undoButton");
    QAbstractButton *redo = button(editor, "redoButton");
    ASSERT_TRUE(undo && redo);
    // Arrival on a page: one snapshot, nothing to step to.
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // A baseline, since the composition may already have put texts on the page.
    const qint64 before = textsOn(2);

    // Settling after each text gives each its own snapshot: the arrival, "uno" and "due" make 3.
    addText(editor, 2, QStringLiteral("uno"), 20);
    settle();
    addText(editor, 2, QStringLiteral("due"), 60);
    settle();
    ASSERT_EQ(DragDropComposer::listUndoRedo.size(), 3u);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // Two steps back, from index 2 to index 0, the arrival snapshot.
    undo->click();
    undo->click();
    settle();
    EXPECT_EQ(textsOn(2), before);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    // The restored page is a copy: editing it leaves the history alone.
    ASSERT_FALSE(DragDropComposer::listPhotoComposerInPage->empty());
    // The lists hold shared pointers, so copying only the list would leave snapshot 0 and the page
    // with the same photo. Moving the working one by 77 would then show in the history.
    const KvPhotoComposerPtr working = DragDropComposer::listPhotoComposerInPage->front();
    const double recordedLeft = DragDropComposer::listUndoRedo[0].listPhotoComposerInPage->front()->left;
    working->left += 77;
    EXPECT_EQ(DragDropComposer::listUndoRedo[0].listPhotoComposerInPage->front()->left, recordedLeft);
    working->left -= 77;

    redo->click();
    settle();
    EXPECT_EQ(textsOn(2), before + 1);
    // An edit after an undo drops the redo tail.
    addText(editor, 2, QStringLiteral("tre"), 100);
    settle();
    // The redo stood at index 1, so "due" is dropped and "tre" appended: 2 kept + 1 new = 3, with
    // index 2 last. The size equals the one before the undo, hence the look at the last snapshot's
    // text below.
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 3u);
    EXPECT_EQ(DragDropComposer::indexUndoRedo, 2);
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(std::any_of(DragDropComposer::listUndoRedo.back().listTextComposerInPage->begin(),
                            DragDropComposer::listUndoRedo.back().listTextComposerInPage->end(),
                            [](const KvTextComposerPtr &t) { return t->text == QStringLiteral("tre"); }));

    // A page change starts a new history.
    runTask(editor->changePage(3));
    settle();
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), 1u);
}

TEST_F(EditorSaveUndoTest, SavingUnderANameStoresTheProjectAndMarksItSaved)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    addText(editor, 1, QStringLiteral("Estate al mare"));
    settle();
    EXPECT_FALSE(DragDropComposer::isProjectSaved);

    button(editor, "saveButton")->click();
    QDialog *dialog = saveDialog();
    ASSERT_TRUE(dialog);
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("saveProjectName"));
    ASSERT_TRUE(name);
    QTest::keyClicks(name, QString(60, QLatin1Char('a')));
    EXPECT_EQ(name->text().size(), 50) << "at most 50 characters";
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Vacanze 2026"));
    // The name reaches the editor while it is typed, before the save button is pressed.
    EXPECT_EQ(editor->saving()->projectName(), QStringLiteral("Vacanze 2026"));
    dialog->findChild<QCheckBox *>(QStringLiteral("saveProjectAutoSave"))->click();
    EXPECT_TRUE(editor->saving()->autoSave());
    dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave"))->click();
    // The save finishes later than the click, and the dialog's closing is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saveDialog() == nullptr; }, kvWaitLimitMs));
    settle();
    EXPECT_EQ(button(editor, "saveButton")->findChild<QLabel *>()->text(), QStringLiteral("Salvato"));

    const std::optional<ProjectComposerModel> project = stored(folder);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->projectName, QStringLiteral("Vacanze 2026"));
    EXPECT_EQ(project->autoSave, true);
    EXPECT_GT(project->wPageComposer, 0);
    // The stored text must also carry the path of its picture, not only its words.
    EXPECT_TRUE(std::any_of(
        project->listTextComposerInPage->begin(), project->listTextComposerInPage->end(),
        [](const KvTextComposerPtr &t) { return t->text == QStringLiteral("Estate al mare") && t->fullPathPng; }));
    EXPECT_EQ(project->listPagesComposer->size(), DragDropComposer::listPagesComposer->size());

    // An edit clears the mark; with autosave on, a page change saves again.
    addText(editor, 1, QStringLiteral("seconda riga"), 80);
    settle();
    // Needed before the page change: with the flag still true, the wait below would pass at once
    // without any new save.
    EXPECT_FALSE(DragDropComposer::isProjectSaved);
    runTask(editor->changePage(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));
    const std::optional<ProjectComposerModel> again = stored(folder);
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::any_of(again->listTextComposerInPage->begin(), again->listTextComposerInPage->end(),
                            [](const KvTextComposerPtr &t) { return t->text == QStringLiteral("seconda riga"); }));
}

// A save that cannot reach the store leaves the project unsaved and the
// dialog open.
// The toolbar's "Home" goes home like every other way home: asked first
// when unsaved, then the editor and the screens beneath the new home, which
// nothing can go back to, close.
TEST_F(EditorSaveUndoTest, ToolbarHomeClosesTheEditorBeneathTheHome)
{
    EditorWindow w;
    w.navigator->setRoutes({{KvRoutes::home, [] {
                                 auto *home = new QLabel(QStringLiteral("home"));
                                 home->setObjectName(QStringLiteral("homeMarker"));
                                 return home;
                             }}});
    // QPointer turns null when the editor is destroyed, which the wait at the end relies on.
    QPointer<ComposerScreen> editor = openComposed(w, newFolder());
    ASSERT_TRUE(editor);
    settle();
    // Clears message dialogs left from opening, so the "SI" pressed later answers the question
    // about leaving.
    closeDialogs();
    QAbstractButton *home = nullptr;
    for (IconTextButton *b : editor->findChildren<IconTextButton *>())
        if (b->toolTip() == QLatin1String("Home"))
            home = b;
    ASSERT_TRUE(home);
    DragDropComposer::isProjectSaved = false;
    home->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.navigator->top() && w.navigator->top()->objectName() == QLatin1String("homeMarker"); }, kvWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Processing events does not by itself deliver deferred deletes, so they are sent
            // explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !editor;
        }, kvWaitLimitMs));
    // Only the home is left: the "below" label the window started with has gone along with the
    // editor.
    EXPECT_EQ(w.navigator->depth(), 1);
    // Given up, not saved: only a save that landed marks the project saved.
    EXPECT_FALSE(DragDropComposer::isProjectSaved);
}

TEST_F(EditorSaveUndoTest, FailedSaveIsNotMarkedSaved)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    const QString store = KvSettings::current().documentsPath() + QStringLiteral("/kelvora_project_list");
    // A folder where the store file should be: the write cannot happen.
    QFile::remove(store);
    // The file has to go first, as no folder can be made where a file of that name stands.
    ASSERT_TRUE(QDir().mkpath(store));
    button(editor, "saveButton")->click();
    QDialog *dialog = saveDialog();
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("saveProjectName")), QStringLiteral("Nome"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave"))->click();
    settle();
    EXPECT_FALSE(DragDropComposer::isProjectSaved);
    // The very same dialog is still visible, so the customer can try again or cancel.
    EXPECT_EQ(saveDialog(), dialog);
    EXPECT_TRUE(QFileInfo(store).isDir());
    dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectCancel"))->click();
    EXPECT_EQ(editor->saving()->projectName(), QStringLiteral("Nome")) << "the name typed stays in the editor";
}

} // namespace

TEST_F(EditorSaveUndoTest, CartAndCustomerChangesLeaveTheEditorAlone)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    settle();
    QLabel *caption = button(editor, "saveButton")->findChild<QLabel *>();
    ASSERT_TRUE(caption);
    const QString shown = caption->text();
    // The saved flag flipped behind the editor's back shows only after a
    // refresh of the editor.
    DragDropComposer::isProjectSaved = shown != QStringLiteral("Salvato");
    // The caption expected once the editor refreshes: if "Salva" was shown, the flag is now true
    // and this is "Salvato".
    const QString flipped = DragDropComposer::isProjectSaved ? QStringLiteral("Salvato") : QStringLiteral("Salva");
    // wait() needs an emission after it starts, so the test counts on the signal coming later than
    // markDirty().
    QSignalSpy changed(&KvChanges::instance(), &KvChanges::changed);

    KvChanges::markDirty(KvChanges::Cart | KvChanges::User);
    ASSERT_TRUE(changed.wait(kvWaitLimitMs));
    // The flag already disagrees with the caption, so a refresh of the editor would have shown
    // here.
    EXPECT_EQ(caption->text(), shown);

    {
        // A refresh of the document's views, not a change of the document.
        const KvChanges::NotAnEdit refreshOnly;
        // Outside the NotAnEdit scope this mark would count as an edit and take the saved flag
        // away, spoiling the flipped value.
        KvChanges::markDirty(KvChanges::Document);
    }
    ASSERT_TRUE(changed.wait(kvWaitLimitMs));
    EXPECT_EQ(caption->text(), flipped);
}
