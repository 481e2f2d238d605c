/*
 * Checks how an editor comes up by its different roads: a new book composed automatically or by
 * hand, a stored project, a made one, and the choice screen before it, as well as a missing
 * network and a design that fails to load. A test prepares the fake lab, the store or the static
 * document first, opens the screen in an EditorWindow, turns the event loop until the editor is
 * settled, and then reads the static lists of DragDropComposer that the editor worked on. Those
 * lists are shared by all editors, so the tests of stored projects clear them before each opening.
 */
#include "EditorSupport.h"
#include "composer/CallBackComposer.h"
#include "composer/ChooseComposerType.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/widgets/ComposerWarmUp.h"
#include "generik_widget/KvImageCache.h"
#include "support/LabFixture.h"

#include <QTemporaryDir>

using namespace editortest;

namespace {

// Leaves ConstantsKv::isFirstStart as it finds it; a test that wants it false says so in its body.
class EditorOpenTest : public LabTest {
protected:
    QTemporaryDir cache;

    void SetUp() override
    {
        LabTest::SetUp();
        storeAccessToken();
        storeCustomer();
        DragDropComposer::resetForTests();
        KvImageCache::resetForTests();
        KvImageCache::setCacheDirectory(cache.path());
        ComposerImageStore::instance().resetForTests();
    }
    void TearDown() override
    {
        closeDialogs();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        DragDropComposer::resetForTests();
        LabTest::TearDown();
    }
    // The pictures lie in the demo folder, apart from the Project_1 folder that newBook names.
    // Colours repeat every six, so photo7 takes colors[1]. A count of 0 gives an empty list, not a
    // null one.
    KvPhotoListPtr photos(int count)
    {
        auto list = std::make_shared<KvPhotoList>();
        const QColor colors[] = {QColor(0x2E, 0x86, 0xAB), QColor(0xF2, 0x8F, 0x3B), QColor(0x4C, 0xAF, 0x50),
                                 QColor(0xC0, 0x39, 0x2B), QColor(0x8E, 0x44, 0xAD), QColor(0x16, 0xA0, 0x85)};
        for (int i = 0; i < count; ++i)
            list->push_back(
                makePhoto(docs.filePath(QStringLiteral("demo")), QStringLiteral("photo%1").arg(i), colors[i % 6]));
        return list;
    }
    // A stored photo book in `folder` with `pages` pages (the cover first),
    // none of them optional.
    static ProjectComposerModel storedBook(const QString &folder, int pages)
    {
        ProjectComposerModel project;
        project.kvFolderProject = folder;
        project.dataProject = QStringLiteral("14/12/2026");
        project.product = photoBook();
        project.productVariation = photoBookVariant();
        for (int i = 0; i < pages; ++i) {
            auto page = std::make_shared<ComposerPageModel>();
            page->index = i;
            page->optional = 0;
            page->page_type = i ? 1 : 0;
            page->width = 3600;
            page->height = 2400;
            // Both lists hold the same page object, so a change made through one, such as the
            // ratios set in the fitting test, shows in the other until the project is written out
            // as Json.
            project.listPagesComposer->push_back(page);
            project.listFullPagesComposer->push_back(page);
        }
        return project;
    }
    // Mode 1 composes automatically and asks first, so its callers must answer SI before the
    // editor can settle; modes 0 and 2 open without that question.
    ComposerScreen::Args newBook(qint64 mode, KvPhotoListPtr list)
    {
        ComposerScreen::Args a;
        a.compositionMode = mode;
        a.product = photoBook();
        a.productVariation = photoBookVariant();
        a.folderProject = QStringLiteral("Project_1");
        a.photoList = std::move(list);
        return a;
    }
};

// The main road: a new photo book from the design, composed automatically.
TEST_F(EditorOpenTest, NewPhotoBookIsComposedAndShown)
{
    ConstantsKv::isFirstStart = false;
    ComposerScreen::Args args = newBook(1, photos(14));
    args.product.description = QStringLiteral("Fotolibro Viaggi");
    args.productVariation = photoBookVariant(1031);
    EditorWindow w;
    ComposerScreen *editor = w.open(std::move(args));
    // Nothing is composed until the question is answered, so this wait has to come before the one
    // for the settled editor.
    ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
    // The design has 13 pages, one of them optional: the full list keeps all 13, the list in use
    // 13 - 1 = 12. All 14 photos find a place on those pages.
    EXPECT_EQ(DragDropComposer::listFullPagesComposer->size(), 13u);
    EXPECT_EQ(DragDropComposer::listPagesComposer->size(), 12u) << "the optional page is left out";
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), 14u);
    const ComposerPageModel &cover = *DragDropComposer::listPagesComposer->at(0);
    ASSERT_TRUE(cover.elements);
    editor->goToPage(0);
    settle();
    EXPECT_GT(editor->pageFit().spineWidth, 0) << "the cover shows its spine";
    // With KV_EDITOR_SHOTS set, two pictures are saved there for looking at by eye. The folder
    // must exist already: save() makes none, and its result is not tested. Without the variable
    // the steps still run and only the saving is skipped.
    const QString dir = qEnvironmentVariable("KV_EDITOR_SHOTS");
    if (!dir.isEmpty())
        w.window->grab().save(dir + QStringLiteral("/editor-cover.png"));
    editor->goToPage(2);
    settle();
    if (!dir.isEmpty())
        w.window->grab().save(dir + QStringLiteral("/editor-page.png"));
}

// The editor's bars and panels made off screen while the first screen waits
// for the customer: they write nothing of the working document, and an
// editor opened afterwards shows its page as ever.
TEST_F(EditorOpenTest, TheStartUpPreparationsLeaveTheDocumentAloneAndTheEditorOpensAfterThem)
{
    ConstantsKv::isFirstStart = false;
    EditorWindow w;
    // The undo list is compared with its own size before the preparations, so the test does not
    // rely on its starting empty.
    const qint64 undoBefore = qint64(DragDropComposer::listUndoRedo.size());
    composerwarmup::start(w.window.get(), 0);
    ASSERT_TRUE(QTest::qWaitFor([] { return composerwarmup::isDone(); }, kvWaitLimitMs));
    EXPECT_TRUE(DragDropComposer::listPagesComposer->empty());
    EXPECT_TRUE(DragDropComposer::listPhotoComposerInPage->empty());
    EXPECT_EQ(DragDropComposer::selectedElementComposer, nullptr);
    EXPECT_EQ(qint64(DragDropComposer::listUndoRedo.size()), undoBefore);
    // The same window is used on purpose: the editor has to open where the preparations ran, and
    // its canvas must hold items.
    ComposerScreen *editor = w.open(newBook(1, photos(14)));
    ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
    ASSERT_NE(editor->canvas(), nullptr);
    EXPECT_FALSE(editor->canvas()->canvasItems().isEmpty());
}

// Only the design's pages that are not optional are in use.
TEST_F(EditorOpenTest, NewProjectTakesTheDesignPagesWithoutOptionalOnes)
{
    // All three scripted pages are optional, which sets the two lists as far apart as they can be:
    // three pages in the full list, none in use.
    Json reply = {{"code", 200},
                  {"pos_first_page", 2},
                  {"spine_book", 40},
                  {"margin_cut_cover",
                   {{"margin_color", "white"},
                    {"margin_width", 100},
                    {"margin_height", 100},
                    {"margin_border_width", 1},
                    {"margin_alfa", 128}}},
                  {"cover_backgrounds", {"a.png", "b.png", "c.png"}},
                  {"pages", Json::array()}};
    for (int i = 0; i < 3; ++i)
        reply["pages"].push_back(
            {{"index", i}, {"optional", 1}, {"page_type", i ? 1 : 0}, {"width", 3600}, {"height", 2400}});
    // Scripted before the editor opens, since opening is what asks for the design; the script
    // serves one request only.
    lab->scriptOnce("get_product_design", FakeLab::Script::reply(reply));
    EditorWindow w;
    // Mode 0 with no photos raises no question, so the wait needs no button pressed and the test
    // can end by expecting no dialog at all.
    ComposerScreen *editor = w.open(newBook(0, photos(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isSettled() && !editor->isLoading(); }, kvWaitLimitMs));
    EXPECT_EQ(DragDropComposer::listFullPagesComposer->size(), 3u);
    EXPECT_TRUE(DragDropComposer::listPagesComposer->empty());
    EXPECT_EQ(editor->design().firstPagePosition, 2);
    ASSERT_EQ(editor->design().coverBackgrounds.size(), 3u);
    // The reply gives the backgrounds as bare file names, so there is no id to take over.
    EXPECT_FALSE(editor->design().coverBackgrounds[0].id);
    ASSERT_TRUE(DragDropComposer::marginCutCover);
    // spine_book stands at the top level of the reply, beside margin_cut_cover, yet is kept inside
    // the margin record.
    EXPECT_EQ(DragDropComposer::marginCutCover->spine_book, 40);
    // The scripted reply carries no designs, so a filled list shows that the editor got them in
    // another way.
    EXPECT_FALSE(editor->design().designs.empty());
    EXPECT_TRUE(dialogTexts().isEmpty()) << dialogTexts().toStdString();
}

// A project opened from the store keeps its pages, name and autosave flag,
// and starts saved whatever the editor before it left.
TEST_F(EditorOpenTest, StoredProjectKeepsItsPagesNameAndFlags)
{
    ProjectComposerModel project = storedBook(QStringLiteral("Project_9"), 2);
    project.projectName = QStringLiteral("Vacanze al mare");
    project.autoSave = true;
    runTask(StaticFunctionComposer::setProjectStorage({project.toJson()}));

    EditorWindow w;
    // Empties the document before the project is read, so that what the editor shows afterwards
    // can come only from the stored project.
    DragDropComposer::clearForTests();
    const std::optional<ProjectComposerModel> stored =
        runTask(StaticFunctionComposer::LoadProject(QStringLiteral("Project_9")));
    ASSERT_TRUE(stored);
    ComposerScreen *editor = w.open(ComposerScreen::Args::fromProject(*stored));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isSettled() && !editor->isLoading(); }, kvWaitLimitMs));
    EXPECT_EQ(editor->saving()->projectName(), QStringLiteral("Vacanze al mare"));
    EXPECT_TRUE(editor->saving()->autoSave());
    // The stored book has two pages, far fewer than the design brings, so the count tells the two
    // sources apart.
    EXPECT_EQ(DragDropComposer::listPagesComposer->size(), 2u) << "the design's pages are not taken";
    EXPECT_EQ(DragDropComposer::currentFolderProject, QStringLiteral("Project_9"));
    EXPECT_TRUE(DragDropComposer::isProjectSaved);

    // The next, new editor starts from its own project: not saved.
    DragDropComposer::clearForTests();
    ComposerScreen *fresh = w.open(newBook(0, photos(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->isSettled() && !fresh->isLoading(); }, kvWaitLimitMs));
    // The saved flag is static and was true for the editor before; a new project has to start with
    // it false and without a name.
    EXPECT_FALSE(DragDropComposer::isProjectSaved);
    EXPECT_TRUE(fresh->saving()->projectName().isEmpty());
}

// The editor keeps the copy its opener read from the store instead of
// reading the store again, and fits the pages in place: a project whose
// pages were shown at another size (and one marked for a ratio change)
// comes out of either road the same, its kept copy apart from the document.
TEST_F(EditorOpenTest, StoredProjectFitsAlikeFromTheOpenersCopyAndFromTheStore)
{
    // Each pass writes the project to the store again, so the second starts from unfitted values
    // and not from what the first pass made of them.
    for (const qint64 changeRatio : {0, 1}) {
        SCOPED_TRACE(changeRatio);
        ProjectComposerModel project = storedBook(QStringLiteral("Project_7"), 4);
        project.need_change_ratio = changeRatio;
        for (int i = 0; i < 4; ++i) {
            // Shown 450 wide when the elements were placed.
            project.listPagesComposer->at(size_t(i))->w_rapp_page_orig_tmb = 8.0;
            // The ratios are original size over shown size: 3600 / 8 = 450 wide and 2400 / 8 = 300
            // high. The fit compares them with the size the page has now.
            project.listPagesComposer->at(size_t(i))->h_rapp_page_orig_tmb = 8.0;
            auto free = std::make_shared<KvPhotoComposer>();
            free->GuIdInComposer = QStringLiteral("free-%1").arg(i);
            free->indexPageContained = i;
            free->left = 40;
            free->top = 30;
            free->width = 200;
            free->height = 100;
            project.listPhotoComposerInPage->push_back(free);
        }
        runTask(StaticFunctionComposer::setProjectStorage({project.toJson()}));

        // Opens the stored project by one of the two roads and returns two Json values: the
        // working document, then the copy the editor kept. The window is local, so each editor is
        // gone before the next opens, and the Json outlives it. On a failure the pair is empty and
        // the EXPECT has already reported it.
        auto open = [&](bool openersCopy) {
            EditorWindow w;
            DragDropComposer::clearForTests();
            std::optional<StaticFunctionComposer::OpenedProject> opened =
                runTask(StaticFunctionComposer::OpenProject(QStringLiteral("Project_7")));
            EXPECT_TRUE(opened);
            if (!opened)
                return std::pair<Json, Json>();
            // The stored copy is moved into the arguments, so opened->asStored must not be read
            // after this.
            ComposerScreen *editor = w.open(
                openersCopy ? ComposerScreen::Args::fromStoredProject(opened->project, std::move(opened->asStored))
                            : ComposerScreen::Args::fromProject(opened->project));
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor->isSettled() && !editor->isLoading(); }, kvWaitLimitMs));
            EXPECT_TRUE(editor->loadedProject());
            if (!editor->loadedProject())
                return std::pair<Json, Json>();
            // The kept copy must have lists of its own: were they shared, fitting the document
            // would change the copy too, and it would no longer say what the store holds.
            EXPECT_NE(editor->loadedProject()->listPagesComposer.get(), DragDropComposer::listPagesComposer.get());
            EXPECT_NE(editor->loadedProject()->listPhotoComposerInPage.get(),
                      DragDropComposer::listPhotoComposerInPage.get());
            // Puts the document's lists into a copy of the kept project, so that the comparison
            // covers the whole project and not the lists alone.
            ProjectComposerModel working = *editor->loadedProject();
            DragDropComposer::workingListsInto(working);
            return std::make_pair(working.toJson(), editor->loadedProject()->toJson());
        };
        // The road through the store runs first. Equal kept copies also show that the first
        // opening left nothing fitted behind in the store for the second.
        const auto [readAgain, keptRead] = open(false);
        const auto [copied, keptCopy] = open(true);
        EXPECT_EQ(copied, readAgain);
        EXPECT_EQ(keptCopy, keptRead);
        // The window differs from the one the elements were placed in: the
        // fit moved them, and the kept copy still says what the store holds.
        EXPECT_NE(copied["listPhotoComposerInPage"][1]["width"], Json(200.0));
        // Element 1 is the photo of page 1, stored 200 wide; the same field differs in the fitted
        // document.
        EXPECT_EQ(keptCopy["listPhotoComposerInPage"][1]["width"], Json(200.0));
    }
}

// The page is drawn on a turn after it is asked for, and the drawing writes
// into the document (each photo's low-quality mark): the editor is settled
// only once that drawing has run.
TEST_F(EditorOpenTest, IsSettledOnlyOnceThePageItAskedForIsDrawn)
{
    ProjectComposerModel project = storedBook(QStringLiteral("Project_5"), 2);
    auto free = std::make_shared<KvPhotoComposer>();
    free->GuIdInComposer = QStringLiteral("free");
    free->indexPageContained = 0;
    free->width = 200;
    free->height = 100;
    project.listPhotoComposerInPage->push_back(free);
    runTask(StaticFunctionComposer::setProjectStorage({project.toJson()}));
    EditorWindow w;
    DragDropComposer::clearForTests();
    std::optional<StaticFunctionComposer::OpenedProject> opened =
        runTask(StaticFunctionComposer::OpenProject(QStringLiteral("Project_5")));
    ASSERT_TRUE(opened);
    ComposerScreen *editor =
        w.open(ComposerScreen::Args::fromStoredProject(opened->project, std::move(opened->asStored)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isSettled() && !editor->isLoading(); }, kvWaitLimitMs));
    // A shared pointer to the document's own element, so it sees what a later drawing writes into
    // it.
    const KvPhotoComposerPtr shown = DragDropComposer::listPhotoComposerInPage->at(0);
    EXPECT_EQ(shown->checkQuality, 1) << "a photo without its original size is marked";

    // Put back to 0 by hand, so that a 1 afterwards can come only from the new drawing.
    shown->checkQuality = 0;
    editor->redrawPage();
    // Must be asked before the event loop turns again: redrawPage() only requests the drawing, and
    // the first wait would let it run.
    EXPECT_FALSE(editor->isSettled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isSettled(); }, kvWaitLimitMs));
    EXPECT_EQ(shown->checkQuality, 1);
}

// Opens a made project with four photo elements and expects two of them back. The crops of "a" and
// "b" are brought into range; "gone", with width 0, and "nan", whose width is no number, are
// dropped.
TEST_F(EditorOpenTest, PhotoElementsAreRepairedAtOpening)
{
    auto page = std::make_shared<ComposerPageModel>();
    page->index = 0;
    page->width = 3600;
    page->height = 2400;
    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->photos = std::make_shared<ElmentDimensionList>();
    auto box = std::make_shared<ElmentDimension>();
    // The layout box names the element that is about to be dropped, so the repair has to clear
    // this reference as well.
    box->GuIdInComposer = QStringLiteral("gone");
    page->elements->photos->push_back(box);
    DragDropComposer::listPagesComposer->push_back(page);
    // The height is fixed at a valid 50, so the width alone decides whether an element can be
    // shown.
    auto element = [](QString guid, double w, KvAreaCrop crop, qint64 inLayout = 0) {
        auto e = std::make_shared<KvPhotoComposer>();
        e->GuIdInComposer = guid;
        e->width = w;
        e->height = 50;
        e->inLayout = inLayout;
        e->kvPhoto.AreaCrop = crop;
        return e;
    };
    *DragDropComposer::listPhotoComposerInPage = {
        element(QStringLiteral("a"), 100, KvAreaCrop(0, 0.3, 0.9, 0.5)),
        element(QStringLiteral("b"), 100, KvAreaCrop(-0.1, -0.2, -1, 1.05)),
        element(QStringLiteral("gone"), 0, KvAreaCrop(0, 0, 1, 1), 1),
        element(QStringLiteral("nan"), std::nan(""), KvAreaCrop(0, 0, 1, 1)),
    };
    // A made project with those pages.
    ComposerScreen::Args args = newBook(0, photos(0));
    args.document = ComposerScreen::Args::Document::Made;
    args.madeProject = std::make_shared<ProjectComposerModel>();
    // The lists built above are handed to the made project before the window opens, so the editor
    // takes them from its arguments.
    DragDropComposer::workingListsInto(*args.madeProject);
    EditorWindow w;
    ComposerScreen *editor = w.open(std::move(args));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isSettled(); }, kvWaitLimitMs));
    const auto &list = *DragDropComposer::listPhotoComposerInPage;
    // Asserted, not merely expected, because the next lines index the list; the survivors keep
    // their order.
    ASSERT_EQ(list.size(), 2u);
    // Second and third value together may not pass 1: 0.3 + 0.9 = 1.2, so 0.9 becomes 1 - 0.3 =
    // 0.7. The other values are in range and stay.
    EXPECT_EQ(*list[0]->kvPhoto.AreaCrop, KvAreaCrop(0, 0.3, 0.7, 0.5));
    // Negative offsets become 0, and the sizes -1 and 1.05, one below the range and one above it,
    // both become the full 1.
    EXPECT_EQ(*list[1]->kvPhoto.AreaCrop, KvAreaCrop(0, 0, 1, 1));
    // The box made above is looked at directly, so this holds only if the repair works on the page
    // object itself and not on a copy.
    EXPECT_TRUE(box->GuIdInComposer.isEmpty()) << "the box shows empty";
}

// Without a network the editor tells the user and stays open, and although it was opened in mode 1
// it does not go on to ask about composing.
TEST_F(EditorOpenTest, NoNetworkKeepsTheEditorOpen)
{
    reachability->hostResolves = false;
    EditorWindow w;
    // A QPointer turns null if the editor is deleted, so the comparison below would not read a
    // dangling pointer.
    QPointer<ComposerScreen> editor = w.open(newBook(1, photos(2)));
    ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(QStringLiteral("Connessione internet")); }, kvWaitLimitMs));
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(50);
    EXPECT_EQ(w.navigator->top(), editor.data());
    EXPECT_FALSE(dialogTexts().contains(QStringLiteral("Autocomposizione")));
}

// A failed design load closes the editor; nothing runs on for it afterwards.
TEST_F(EditorOpenTest, FailedDesignClosesTheEditorWithoutComposing)
{
    lab->scriptOnce("get_product_design", FakeLab::Script::malformedBody());
    // This answer is held back 200 ms so that it arrives after the design has failed, when the
    // editor is closing or closed.
    lab->script("get_elements_design", FakeLab::Script::delay(200));
    EditorWindow w;
    QPointer<ComposerScreen> editor = w.open(newBook(1, photos(3)));
    ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(QStringLiteral("Errore imprevisto")); }, kvWaitLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() != editor.data(); }, kvWaitLimitMs));
    // The delayed answer (200 ms) must come and start nothing: a look past
    // it, not a wait for an event.
    QTest::qWait(600);
    EXPECT_FALSE(dialogTexts().contains(QStringLiteral("Autocomposizione")));
    EXPECT_TRUE(DragDropComposer::listPhotoComposerInPage->empty());
    // The QPointer empties by itself when the editor is deleted, which tells a deleted editor from
    // one merely taken off the navigator.
    EXPECT_TRUE(editor.isNull()) << "the closed editor is gone and its loaders stopped";
    // Its callback record outlives it and does nothing.
    ASSERT_TRUE(DragDropComposer::callBackComposer);
    EXPECT_FALSE(DragDropComposer::callBackComposer->isAlive());
    EXPECT_EQ(DragDropComposer::callBackComposer->context(), nullptr);
    // Nothing is compared after these two calls; the test is that they return without reaching for
    // the deleted editor.
    DragDropComposer::callBackComposer->tapPanelManagement(ComposerPanel::Text);
    DragDropComposer::callBackComposer->onTapInPage();
}

// Runs the choice screen twice over the same folder: first with too few photos for the automatic
// way, then with a document that is already filled, where the editor opens without a choice.
TEST_F(EditorOpenTest, CompositionChoiceOpensTheEditorInItsMode)
{
    EditorWindow w;
    ChooseComposerType::Args args;
    args.folderProject = QStringLiteral("Project_2");
    args.product = photoBook();
    args.variant = photoBookVariant();
    // Ten photos against a minimum of twenty: the automatic way is refused with a message naming
    // the minimum, and no editor opens.
    args.variant.numMinPhotos = 20;
    args.photos = photos(10);
    auto *choice = new ChooseComposerType(args);
    QList<qint64> modes;
    QObject::connect(choice, &ChooseComposerType::editorOpened, [&](qint64 mode) { modes << mode; });
    w.navigator->push(choice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !choice->isLoading(); }, kvWaitLimitMs));
    EXPECT_FALSE(choice->autoCompositionAllowed());
    choice->chooseAutomatic();
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("info Autocomposizione")));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("minimo di 20 foto")));
    EXPECT_TRUE(modes.isEmpty());
    closeDialogs();
    choice->chooseManual();
    // Read straight after the call, with no wait: editorOpened has to be emitted within
    // chooseManual(), and the editor has to be on top by then.
    EXPECT_EQ(modes, QList<qint64>{2});
    auto *editor = qobject_cast<ComposerScreen *>(w.navigator->top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->args().compositionMode, 2);
    EXPECT_EQ(editor->args().photoList->size(), 10u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isSettled(); }, kvWaitLimitMs));
    EXPECT_FALSE(dialogTexts().contains(QStringLiteral("Autocomposizione"))) << "composing by hand asks nothing";

    // A project whose every page already has its photos skips the choice.
    modes.clear();
    // Gives every page in use one photo and takes its layout away, so that no empty layout box is
    // left to fill. The lists are those the first editor left behind, which the second choice
    // screen finds.
    for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
        auto e = std::make_shared<KvPhotoComposer>();
        e->indexPageContained = page->index.value_or(0);
        DragDropComposer::listPhotoComposerInPage->push_back(e);
        page->elements.reset();
    }
    w.navigator->push(new ChooseComposerType(args));
    auto *skipped = qobject_cast<ChooseComposerType *>(w.navigator->top());
    ASSERT_TRUE(skipped);
    // Connected only after the push, so the test relies on the signal coming later, from the event
    // loop, and not during the push.
    QObject::connect(skipped, &ChooseComposerType::editorOpened, [&](qint64 mode) { modes << mode; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !modes.isEmpty(); }, kvWaitLimitMs));
    EXPECT_EQ(modes, QList<qint64>{2});
}

// Resizes one open choice screen down and up in turn, so that a panel which only grows or only
// shrinks with its window would fail.
TEST_F(EditorOpenTest, CompositionChoiceFollowsItsWindowBothWays)
{
    EditorWindow w(QSize(1920, 1080));
    ChooseComposerType::Args args;
    args.folderProject = QStringLiteral("Project_2");
    args.product = photoBook();
    args.variant = photoBookVariant();
    args.photos = photos(10);
    auto *choice = new ChooseComposerType(args);
    w.navigator->push(choice);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !choice->isLoading(); }, kvWaitLimitMs));
    auto *panel = choice->findChild<QWidget *>(QStringLiteral("choicePanel"));
    ASSERT_TRUE(panel);
    // The panel takes its share of the window's width and lies wholly inside
    // the screen, smaller and larger windows alike, down to the window of a
    // 1280x720 screen. (In a window smaller still, the cards' wrapped texts
    // need more height than the screen has: the panel keeps them whole.)
    const auto fitted = [&](QSize size) {
        // The panel's position is taken in the choice screen's coordinates, since its direct
        // parent may be another widget.
        const QRect placed(panel->mapTo(choice, QPoint(0, 0)), panel->size());
        // The window size is part of the condition, so that a poll made before the resize has
        // taken effect cannot pass on the old layout. The width is 80 percent, rounded: 1280 gives
        // 1024 and 1190 gives 952.
        return w.window->size() == size && panel->width() == qRound(size.width() * 0.8)
            && QRect(QPoint(0, 0), choice->size()).contains(placed);
    };
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(1190, 670), QSize(1440, 900)}) {
        w.window->resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fitted(size); }, kvWaitLimitMs))
            << size.width() << "x" << size.height() << ": window " << w.window->width() << "x" << w.window->height()
            << ", panel " << panel->width() << "x" << panel->height() << " at " << panel->mapTo(choice, QPoint(0, 0)).x()
            << "," << panel->mapTo(choice, QPoint(0, 0)).y();
    }
}

} // namespace
