// Unsaved work is never dropped without a question: every change of the
// working document, whichever code makes it, takes the saved mark away (also
// from under a save already running), every way out of an editor holding
// unsaved work asks first, and closing the window waits for the saves in
// flight.

#include "EditorLabFixture.h"
#include "composer/ComposerArgs.h"
#include "composer/ComposerMime.h"
#include "composer/MultipleView.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "platform/KvPlatform.h"
#include "platform/QtWindowManager.h"
#include "screens/PhotoIntakeArgs.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProjectScreen.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "screens/widgets/project/ItemProjectScreen.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvAsync.h"
#include "utils/KvJson.h"
#include "utils/KvWritesInFlight.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"

#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QRegularExpression>

using namespace editortest;

namespace {

// The document as the store would hold it: pages and elements, without the
// selection marks, which no save is about, and without the unfiltered
// thumbnail path, which the store's reader fills in.
std::string documentText(const ProjectComposerModel &project)
{
    // Read back as the store's reader reads it, so both sides spell absent
    // values alike.
    Json json = ProjectComposerModel::fromJson(project.toJson()).toJson();
    Json out = Json::object();
    for (const char *key :
         {"listPagesComposer", "listPhotoComposerInPage", "listTextComposerInPage", "listKvClipartComposerInPage"})
        out[key] = json.contains(key) ? json[key] : Json();
    std::string text = kvjson::dumpCompact(out);
    return QString::fromStdString(text)
        .remove(QRegularExpression(QStringLiteral("\"isSelected\":[0-9]+,?")))
        .remove(QRegularExpression(QStringLiteral("\"fullPathNoFilter_TMB\":\"[^\"]*\",?")))
        .toStdString();
}

std::string workingDocumentText()
{
    ProjectComposerModel project;
    DragDropComposer::workingListsInto(project);
    return documentText(project);
}

class EditorUnsavedWorkTest : public EditorLabTest {
protected:
    QDialog *saveDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("saveProjectDialog") && w->isVisible())
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }
    // Presses the toolbar's "Salva" and the dialog's "Salva".
    void pressSave(ComposerScreen *editor, const QString &name = QStringLiteral("Libro 12"))
    {
        editor->findChild<QAbstractButton *>(QStringLiteral("saveButton"))->click();
        QDialog *dialog = saveDialog();
        ASSERT_TRUE(dialog);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("saveProjectName"));
        if (field->text() != name)
            field->setText(name);
        dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave"))->click();
    }
    void save(ComposerScreen *editor)
    {
        pressSave(editor);
        ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved && KvWritesInFlight::count() == 0; },
                                    kvWaitLimitMs));
        settle();
    }
    std::optional<ProjectComposerModel> stored(const QString &folder)
    {
        return runTask(StaticFunctionComposer::LoadProject(folder, false));
    }
    QByteArray storeBytes() const
    {
        QFile f(docs.filePath(QStringLiteral("kelvora_project_list")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString saveCaption(ComposerScreen *editor)
    {
        return editor->findChild<QAbstractButton *>(QStringLiteral("saveButton"))->findChild<QLabel *>()->text();
    }
    static bool dotShown(ComposerScreen *editor)
    {
        QWidget *dot = editor->findChild<QWidget *>(QStringLiteral("unsavedDot"));
        return dot && dot->isVisibleTo(editor);
    }
    // A payload of the panels released over the canvas at a scene point, as
    // a drag from a panel ends.
    static void drop(ComposerScreen *editor, const QMimeData &mime, QPointF scenePos)
    {
        QWidget *viewport = editor->canvas()->viewport();
        const QPoint at = editor->canvas()->mapFromScene(scenePos);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &event);
    }
    static QPointF boxCentre(ComposerScreen *editor, int box)
    {
        ComposerCanvasItem *item = editor->canvas()->itemFor(QStringLiteral("photo:%1").arg(box));
        EXPECT_TRUE(item) << "no layout box " << box;
        return item ? item->sceneBoundingRect().center() : QPointF();
    }
    // The first photo box of the current page left empty, as a customer
    // leaves one by taking its photo out.
    static void emptyFirstBox()
    {
        const ComposerPagePtr page = DragDropComposer::currentPage();
        ASSERT_TRUE(page && page->elements && page->elements->photos && !page->elements->photos->empty());
        const ElmentDimensionPtr box = page->elements->photos->front();
        auto kept = std::make_shared<KvPhotoComposerList>();
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            if (!(e && e->GuIdInComposer == box->GuIdInComposer))
                kept->push_back(e);
        DragDropComposer::listPhotoComposerInPage = kept;
        box->GuIdInComposer = QString();
    }
};

// One row per kind of change, each made after a save through the editor's
// own input: the header shows "Salva" with its dot, the logo asks, a save
// that copied the document before the change does not mark it saved, and
// "Salva" then stores the change.
TEST_F(EditorUnsavedWorkTest, EveryKindOfChangeAfterASaveMarksTheProjectUnsaved)
{
    struct Change {
        const char *what;
        std::function<void(ComposerScreen *)> prepare;
        std::function<void(ComposerScreen *, EditorWindow &)> make;
    };
    const std::vector<Change> changes = {
        {"a tray photo dropped into an empty layout box", [](ComposerScreen *) { emptyFirstBox(); },
         [](ComposerScreen *editor, EditorWindow &) {
             const std::unique_ptr<QMimeData> mime(
                 composermime::encode(*DragDropComposer::listKvPhoto->back(), QPoint(10, 10)));
             drop(editor, *mime, boxCentre(editor, 0));
         }},
        {"a theme background dropped on a layout box", [](ComposerScreen *) { emptyFirstBox(); },
         [](ComposerScreen *editor, EditorWindow &) {
             const std::unique_ptr<QMimeData> mime(composermime::encode(
                 ThemeBackground(std::nullopt, QStringLiteral("https://lab.example/sfondo.jpg")), QPoint(10, 10)));
             drop(editor, *mime, boxCentre(editor, 0));
         }},
        {"a layout dropped on an element",
         [this](ComposerScreen *editor) { addText(editor, 2, QStringLiteral("Estate"), 20); },
         [](ComposerScreen *editor, EditorWindow &) {
             ASSERT_FALSE(editor->design().pageLayouts.empty());
             const LayoutOfPage layout = editor->design().pageLayouts.back();
             const std::unique_ptr<QMimeData> mime(composermime::encode(layout, QPoint(10, 10)));
             const KvTextComposerPtr text = DragDropComposer::listTextComposerInPage->back();
             drop(editor, *mime, QPointF(text->left + text->width / 2, text->top + text->height / 2));
         }},
        {"a border from the styling panel", nullptr,
         [](ComposerScreen *editor, EditorWindow &) {
             KvPhotoComposerPtr photo;
             for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
                 if (e->indexPageContained == DragDropComposer::indexCurrentPage)
                     photo = e;
             ASSERT_TRUE(photo);
             photo->kvEffectProperties = KvEffectProperties{};
             photo->kvEffectProperties->applyBorder = 1;
             photo->kvEffectProperties->borderWidth = 3;
             Q_EMIT editor->styling()->elementUpdated(photo, ElementUpdate::Border);
         }},
        {"a page command: the page emptied", nullptr,
         [](ComposerScreen *editor, EditorWindow &) {
             editor->pageCommands()->callBackClearPage();
             ASSERT_TRUE(pressDialogButton(QStringLiteral("SI"))) << dialogTexts().toStdString();
         }},
        {"a page moved in the page overview", nullptr,
         [](ComposerScreen *editor, EditorWindow &w) {
             kvLaunch(editor->goToMultipleView(false), "preview run");
             MultipleView *view = nullptr;
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     view = qobject_cast<MultipleView *>(w.navigator->top());
                     return view && !view->isLoading();
                 },
                 kvWaitLimitMs));
             runTask(view->movePage(2, 4));
             view->returnToComposer(2);
             ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == editor; }, kvWaitLimitMs));
         }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        DragDropComposer::resetForTests();
        const QString folder = newFolder();
        EditorWindow w;
        ComposerScreen *editor = openComposed(w, folder);
        runTask(editor->changePage(2));
        settle();
        if (c.prepare) {
            c.prepare(editor);
            editor->selection()->onTapInPage(true, false);
            settle();
        }
        save(editor);
        ASSERT_EQ(saveCaption(editor), QStringLiteral("Salvato"));
        EXPECT_FALSE(dotShown(editor));
        const std::string before = workingDocumentText();

        // "Salva" again; the change comes as soon as the save has copied the
        // document (the press holds one write, the store's save a second),
        // before anything of the save goes on.
        bool made = false;
        const QMetaObject::Connection copied =
            QObject::connect(&KvWritesInFlight::instance(), &KvWritesInFlight::countChanged, editor, [&](int count) {
                if (count != 2 || made)
                    return;
                made = true;
                QMetaObject::invokeMethod(
                    editor, [&] { c.make(editor, w); }, Qt::QueuedConnection);
            });
        pressSave(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return made && KvWritesInFlight::count() == 0; }, kvWaitLimitMs));
        QObject::disconnect(copied);
        settle();
        const std::string changed = workingDocumentText();
        ASSERT_NE(changed, before) << "the row changed nothing";
        EXPECT_FALSE(DragDropComposer::isProjectSaved);
        EXPECT_EQ(saveCaption(editor), QStringLiteral("Salva"));
        EXPECT_TRUE(dotShown(editor));
        std::optional<ProjectComposerModel> inStore = stored(folder);
        ASSERT_TRUE(inStore);
        EXPECT_EQ(documentText(*inStore), before) << "the save in flight holds the document it copied";

        // The logo asks; "NO" stays with everything.
        editor->findChild<Header *>()->onLogoTap();
        ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
        ASSERT_TRUE(pressDialogButton(QStringLiteral("NO")));
        QTest::qWait(10);
        EXPECT_EQ(w.navigator->top(), editor);
        EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
        EXPECT_EQ(workingDocumentText(), changed);

        // "Salva" writes the change.
        save(editor);
        EXPECT_EQ(saveCaption(editor), QStringLiteral("Salvato"));
        inStore = stored(folder);
        ASSERT_TRUE(inStore);
        EXPECT_EQ(documentText(*inStore), workingDocumentText());
        closeDialogs();
    }
}

// A drop the rules do not apply (a background over a photo) redraws the
// page and changes nothing: the project stays saved.
TEST_F(EditorUnsavedWorkTest, ADropTheRulesIgnoreLeavesTheProjectSaved)
{
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, newFolder());
    runTask(editor->changePage(2));
    settle();
    save(editor);
    const quint64 edits = DragDropComposer::documentEdits;
    const std::unique_ptr<QMimeData> mime(composermime::encode(
        ThemeBackground(std::nullopt, QStringLiteral("https://lab.example/sfondo.jpg")), QPoint(10, 10)));
    drop(editor, *mime, boxCentre(editor, 0));
    settle();
    EXPECT_TRUE(DragDropComposer::isProjectSaved);
    EXPECT_EQ(DragDropComposer::documentEdits, edits);
    EXPECT_EQ(saveCaption(editor), QStringLiteral("Salvato"));
}

// Loading a saved project, its first drawing and a save's own refresh of the
// header are no changes; photos the intake just added to a stored project
// are one.
TEST_F(EditorUnsavedWorkTest, LoadsAndSavesAreNoChangesTheIntakeIsOne)
{
    const QString folder = newFolder();
    {
        EditorWindow w;
        ComposerScreen *editor = openComposed(w, folder);
        save(editor);
        const quint64 edits = DragDropComposer::documentEdits;
        QTest::qWait(50);
        settle();
        EXPECT_TRUE(DragDropComposer::isProjectSaved);
        EXPECT_EQ(DragDropComposer::documentEdits, edits);
    }
    settle();
    // Opened from the store: saved.
    std::optional<StaticFunctionComposer::OpenedProject> opened = runTask(StaticFunctionComposer::OpenProject(folder));
    ASSERT_TRUE(opened);
    {
        EditorWindow w;
        ComposerScreen *editor = w.open(ComposerArgs::fromStoredProject(opened->project, std::move(opened->asStored)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
        settle();
        EXPECT_TRUE(DragDropComposer::isProjectSaved);
        EXPECT_EQ(saveCaption(editor), QStringLiteral("Salvato"));

        // The photo intake of this editor hands a longer tray to a new
        // editor of the same project: that is not in the store yet.
        PhotoIntakeArgs intake;
        intake.product = editor->args().product;
        intake.variant = editor->args().productVariation;
        intake.photos = std::make_shared<KvPhotoList>(*editor->args().photoList);
        intake.photos->push_back(makePhoto(ConstantsKv::PathDocumentsStorage + folder, QStringLiteral("nuova"),
                                           Qt::darkGreen, QSize(600, 400), QSize(300, 200)));
        ComposerScreen *next = w.open(ComposerArgs::fromIntake(intake, folder, KvCompositionMode::AsTheyAre));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !next->isLoading() && next->isSettled(); }, kvWaitLimitMs));
        settle();
        EXPECT_FALSE(DragDropComposer::isProjectSaved);
        EXPECT_EQ(saveCaption(next), QStringLiteral("Salva"));
        EXPECT_TRUE(DragDropComposer::hasUnsavedWork());
        save(next);
        const std::optional<ProjectComposerModel> inStore = stored(folder);
        ASSERT_TRUE(inStore && inStore->kvPhotoList);
        EXPECT_EQ(inStore->kvPhotoList->size(), intake.photos->size());
    }
}

// Each way that closes or replaces the editor from the screens over it
// (the full header the page overview shows, and what it leads to): with
// unsaved work it asks, "NO" keeps the editor and its work, "SI" goes on;
// with the work saved it goes on without a question.
TEST_F(EditorUnsavedWorkTest, EveryRoadOutOfAnEditorWithUnsavedWorkAsksFirst)
{
    struct Road {
        const char *what;
        // Opens the screens over the editor and takes the road; true once
        // the road has gone on (what it leads to is shown).
        std::function<void(EditorWindow &, Header *)> take;
        std::function<bool(EditorWindow &)> wentOn;
    };
    const auto topIs = [](EditorWindow &w, const char *className) {
        return w.navigator->top() && QLatin1String(w.navigator->top()->metaObject()->className()) == className;
    };
    const std::vector<Road> roads = {
        {"the logo", [](EditorWindow &, Header *header) { header->onLogoTap(); },
         [](EditorWindow &w) {
             return w.navigator->top() && w.navigator->top()->objectName() == QLatin1String("homeMarker");
         }},
        {"\"I miei progetti\", then \"Modifica\"",
         [](EditorWindow &w, Header *header) {
             header->openProjects();
             ProjectScreen *projects = nullptr;
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] {
                     projects = qobject_cast<ProjectScreen *>(w.navigator->top());
                     return projects && projects->model()->rowCount() > 0 && !projects->isBusy();
                 },
                 kvWaitLimitMs));
             projects->onCardAction(ItemProjectScreen::Edit, 0);
         },
         [&topIs](EditorWindow &w) { return topIs(w, "ComposerScreen"); }},
        {"the cart, then a line's \"Modifica\"",
         [](EditorWindow &w, Header *) {
             ProjectComposerModel project;
             DragDropComposer::workingListsInto(project);
             project.kvFolderProject = DragDropComposer::currentFolderProject.value_or(QString());
             project.product = photoBook();
             project.productVariation = photoBookVariant();
             ModelItemPreOrder::Fields f;
             f.product = photoBook();
             f.variant = photoBookVariant();
             f.pages = qint64(project.listPagesComposer->size());
             f.photos = std::make_shared<KvPhotoList>();
             f.project = std::make_shared<ProjectComposerModel>(project.clone());
             f.guidInPreOrder = QStringLiteral("riga-libro");
             const ModelItemPreOrderPtr line = ModelItemPreOrder::make(std::move(f));
             auto *cart = new PreOrderScreen({line});
             w.navigator->push(cart);
             ASSERT_TRUE(QTest::qWaitFor([&] { return cart->isMerged(); }, kvWaitLimitMs));
             cart->editLine(KvCartRules::idOf(*line));
         },
         [&topIs](EditorWindow &w) { return topIs(w, "ComposerScreen"); }},
        {"\"Prodotti\", then a product's variant",
         [](EditorWindow &w, Header *) {
             auto *sheet = new ProductSheet({101, QStringLiteral("category"), std::nullopt});
             w.navigator->push(sheet);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, kvWaitLimitMs));
             sheet->chooseVariant(0);
         },
         [](EditorWindow &) { return DragDropComposer::listPagesComposer->empty(); }},
        {"the account's \"Esci\"",
         [](EditorWindow &, Header *header) {
             header->chooseAccountEntry(3);
             ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
         },
         [](EditorWindow &w) {
             return w.navigator->top() && w.navigator->top()->objectName() == QLatin1String("homeMarker");
         }},
    };
    for (const Road &road : roads) {
        for (const bool unsaved : {true, false}) {
            SCOPED_TRACE(std::string(road.what) + (unsaved ? ", unsaved" : ", saved"));
            DragDropComposer::resetForTests();
            storeCustomer();
            ConstantsKv::userIsLogged = true;
            const QString folder = newFolder();
            EditorWindow w;
            w.navigator->setRoutes({
                {KvRoutes::home,
                 [] {
                     auto *home = new QLabel(QStringLiteral("home"));
                     home->setObjectName(QStringLiteral("homeMarker"));
                     return home;
                 }},
                {KvRoutes::projectScreen, [] { return new ProjectScreen(); }},
            });
            QPointer<ComposerScreen> editor = openComposed(w, folder);
            save(editor);
            if (unsaved) {
                addText(editor, 1, QStringLiteral("da non perdere"), 90);
                settle();
                ASSERT_TRUE(DragDropComposer::hasUnsavedWork());
            }
            const std::string work = workingDocumentText();
            // The screen the overview shows, with its full header, over the
            // editor that waits beneath it.
            auto *over = new QWidget;
            auto *layout = new QVBoxLayout(over);
            auto *header = new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true}, over);
            layout->addWidget(header);
            w.navigator->push(over);
            const QByteArray storeBefore = storeBytes();

            road.take(w, header);
            if (unsaved) {
                ASSERT_TRUE(
                    QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
                ASSERT_TRUE(pressDialogButton(QStringLiteral("NO")));
                QTest::qWait(20);
                EXPECT_FALSE(road.wentOn(w));
                ASSERT_TRUE(editor);
                EXPECT_FALSE(editor->isClosed());
                EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
                EXPECT_EQ(workingDocumentText(), work);
                EXPECT_FALSE(DragDropComposer::isProjectSaved);
                // Again, and leave.
                if (QLatin1String(w.navigator->top()->metaObject()->className()) != "QWidget")
                    w.navigator->pop();
                ASSERT_EQ(w.navigator->top(), over);
                road.take(w, header);
                ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return road.wentOn(w); }, kvWaitLimitMs)) << dialogTexts().toStdString();
            EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "asked once at most";
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !editor || editor->isClosed();
                },
                kvWaitLimitMs))
                << "the editor left";
            EXPECT_EQ(storeBytes(), storeBefore) << "leaving writes nothing";
            closeDialogs();
            settle();
        }
    }
}

// Where no editor holds a document (a fresh start on the saved projects, or
// after the editor closed) the logo goes home without a question.
TEST_F(EditorUnsavedWorkTest, WithoutAnEditorNothingIsAsked)
{
    EditorWindow w;
    w.navigator->setRoutes({{KvRoutes::home, [] {
                                 auto *home = new QLabel(QStringLiteral("home"));
                                 home->setObjectName(QStringLiteral("homeMarker"));
                                 return home;
                             }}});
    ASSERT_FALSE(DragDropComposer::isProjectSaved) << "the flag starts false";
    auto *header = new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true});
    w.navigator->push(header);
    header->onLogoTap();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w.navigator->top() && w.navigator->top()->objectName() == QLatin1String("homeMarker"); },
        kvWaitLimitMs));
    EXPECT_TRUE(messageDialogs().isEmpty()) << dialogTexts().toStdString();
}

// The main window over the navigator, closed by the platform as its close
// box does; the window manager holds the close back for the application.
struct ClosableWindow {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    Navigator *navigator = nullptr;
    QtWindowManager *manager = nullptr;

    ClosableWindow()
    {
        window->resize(1440, 900);
        navigator = new Navigator;
        window->setCentralWidget(navigator);
        navigator->push(new QLabel(QStringLiteral("below")));
        auto owned = std::make_unique<QtWindowManager>(window.get());
        manager = owned.get();
        KvPlatform::install(std::move(owned));
        KvNavigate::watchWindowClose(navigator);
        window->show();
    }
    ComposerScreen *open(ComposerScreen::Args args)
    {
        auto *screen = new ComposerScreen(std::move(args));
        navigator->push(screen);
        return screen;
    }
    bool closeBox() { return window->close(); }
};

// The close box with unsaved work asks like every other way out; "NO" keeps
// the window and the work, "SI" closes it. With nothing unsaved it closes at
// once. A save pressed in the same turn as the close reaches the store
// before the window goes.
TEST_F(EditorUnsavedWorkTest, ClosingTheWindowAsksAndWaitsForTheSavesInFlight)
{
    struct Case {
        const char *what;
        bool edit;
        bool pressSaveFirst;
        const char *answer; // to the question, or null when none may come
        bool closes;
    };
    const Case cases[] = {
        {"nothing unsaved", false, false, nullptr, true},
        {"unsaved, stay", true, false, "NO", false},
        {"unsaved, leave", true, false, "SI", true},
        {"\"Salva\" and the close box in one turn", true, true, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DragDropComposer::resetForTests();
        const QString folder = newFolder();
        ClosableWindow w;
        ComposerScreen *editor = w.open(composedArgs(folder));
        ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
        settle();
        save(editor);
        if (c.edit) {
            addText(editor, 1, QStringLiteral("ultima modifica"), 90);
            settle();
        }
        const QByteArray storeBefore = storeBytes();
        const std::string work = workingDocumentText();

        if (c.pressSaveFirst)
            pressSave(editor, QStringLiteral("Chiuso subito"));
        EXPECT_FALSE(w.closeBox()) << "the close is held back";
        if (c.answer) {
            ASSERT_TRUE(
                QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
            ASSERT_TRUE(pressDialogButton(QString::fromLatin1(c.answer)));
        }
        if (c.closes) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window->isVisible(); }, kvWaitLimitMs));
            EXPECT_EQ(KvWritesInFlight::count(), 0) << "the saves landed first";
        } else {
            QTest::qWait(50);
            EXPECT_TRUE(w.window->isVisible());
            EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
            EXPECT_EQ(workingDocumentText(), work);
            // Asked again at the next close.
            EXPECT_FALSE(w.closeBox());
            ASSERT_TRUE(
                QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
            closeDialogs();
        }
        const std::optional<ProjectComposerModel> inStore = stored(folder);
        ASSERT_TRUE(inStore);
        if (c.pressSaveFirst) {
            // With the last edit (its text rendered by the save).
            EXPECT_EQ(inStore->projectName, QStringLiteral("Chiuso subito"));
            EXPECT_EQ(documentText(*inStore), workingDocumentText());
            EXPECT_NE(documentText(*inStore).find("ultima modifica"), std::string::npos);
        } else {
            EXPECT_EQ(storeBytes(), storeBefore);
        }
        closeDialogs();
        settle();
    }
}

} // namespace
