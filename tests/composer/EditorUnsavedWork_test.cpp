// Unsaved work is never dropped without a question: every change of the
// working document, whichever code makes it, takes the saved mark away (also
// from under a save already running), every way out of an editor holding
// unsaved work asks first, and closing the window waits for the saves in
// flight.

#include "EditorLabFixture.h"
#include "composer/ComposerArgs.h"
#include "composer/ComposerMime.h"
#include "composer/MultipleView.h"
#include "composer/PreviewRun.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/parts/ComposerCartHandOver.h"
#include "composer/stylePanels/ColorComposerPiker.h"
#include "composer/stylePanels/FiltersDialog.h"
#include "composer/stylePanels/KvColorPickerDialog.h"
#include "composer/widgets/ComposerToolbar.h"
#include "composer/widgets/IconTextButton.h"
#include "platform/KvPlatform.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtWindowManager.h"
#include "screens/AccountProfileScreen.h"
#include "screens/IntakeHandOver.h"
#include "screens/KvOpen.h"
#include "screens/MyOrdersListScreen.h"
#include "screens/PhotoIntakeArgs.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/ProjectScreen.h"
#include "screens/PromotionsScreen.h"
#include "screens/SendPhotosScreen.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "screens/widgets/project/ItemProjectScreen.h"
#include "services/models/KvBackendCodes.h"
#include "support/KvScreenTestUtil.h"
#include "support/KvWorkDroppedGuard.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvJson.h"
#include "utils/SimpleModal.h"
#include "utils/KvWritesInFlight.h"
#include "utils/KvZip.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QProcess>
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

// The screens that stand for the home and the saved projects, on the
// editor's window.
void setRoutes(EditorWindow &w)
{
    w.navigator->setRoutes({
        {KvRoutes::home,
         [] {
             auto *home = new QLabel(QStringLiteral("home"));
             home->setObjectName(QStringLiteral("homeMarker"));
             return home;
         }},
        {KvRoutes::projectScreen, [] { return new ProjectScreen(); }},
    });
}

bool homeOnTop(EditorWindow &w)
{
    return w.navigator->top() && w.navigator->top()->objectName() == QLatin1String("homeMarker");
}

// The screen the page overview shows over the editor, with its full header.
Header *pushOverview(EditorWindow &w)
{
    auto *over = new QWidget;
    over->setObjectName(QStringLiteral("overviewStandIn"));
    auto *layout = new QVBoxLayout(over);
    auto *header = new Header({.logoGoesHome = true, .showProjects = true, .showAccount = true}, over);
    layout->addWidget(header);
    w.navigator->push(over);
    return header;
}

// A cart line of the working document, as the editor hands it over.
ModelItemPreOrderPtr lineOfTheWork()
{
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
    return ModelItemPreOrder::make(std::move(f));
}

// The cart over the overview, its lines read and merged.
PreOrderScreen *pushCart(EditorWindow &w, ModelItemPreOrderPtr line = {})
{
    auto *cart = new PreOrderScreen({std::move(line)});
    w.navigator->push(cart, KvRoutes::preorderScreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cart->isMerged(); }, kvWaitLimitMs));
    return cart;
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
    ~ClosableWindow() { letGoOfEditors(navigator); }
    ClosableWindow(const ClosableWindow &) = delete;
    ClosableWindow &operator=(const ClosableWindow &) = delete;
    ComposerScreen *open(ComposerScreen::Args args) { return openEditor(navigator, std::move(args)); }
    bool closeBox() { return window->close(); }
};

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
    // An editor of a project just saved, on the closable window.
    ComposerScreen *openSaved(ClosableWindow &w, const QString &folder)
    {
        DragDropComposer::resetForTests();
        ComposerScreen *editor = w.open(composedArgs(folder));
        if (!QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs)
            || !QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs)) {
            ADD_FAILURE() << "the editor did not open";
            return nullptr;
        }
        settle();
        save(editor);
        return editor;
    }
    std::optional<ProjectComposerModel> stored(const QString &folder)
    {
        return runTask(StaticFunctionComposer::LoadProject(folder));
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
             dropOnCanvas(editor, *mime, boxCentre(editor, 0));
         }},
        {"a theme background dropped on a layout box", [](ComposerScreen *) { emptyFirstBox(); },
         [](ComposerScreen *editor, EditorWindow &) {
             const std::unique_ptr<QMimeData> mime(composermime::encode(
                 ThemeBackground(std::nullopt, QStringLiteral("https://lab.example/sfondo.jpg")), QPoint(10, 10)));
             dropOnCanvas(editor, *mime, boxCentre(editor, 0));
         }},
        {"a layout dropped on an element",
         [this](ComposerScreen *editor) { addText(editor, 2, QStringLiteral("Estate"), 20); },
         [](ComposerScreen *editor, EditorWindow &) {
             ASSERT_FALSE(editor->design().pageLayouts.empty());
             const LayoutOfPage layout = editor->design().pageLayouts.back();
             const std::unique_ptr<QMimeData> mime(composermime::encode(layout, QPoint(10, 10)));
             const KvTextComposerPtr text = DragDropComposer::listTextComposerInPage->back();
             dropOnCanvas(editor, *mime, QPointF(text->left + text->width / 2, text->top + text->height / 2));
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
             MultipleView *view = openOverview(w, editor);
             ASSERT_TRUE(view);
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
        setRoutes(w);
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
    dropOnCanvas(editor, *mime, boxCentre(editor, 0));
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

// Each way that closes or replaces the editor, taken from the screens over
// it (the page overview with its full header, and what it leads to) or from
// the editor itself: with unsaved work the editor asks, in the words of the
// road; "NO" brings the customer back to the editor with the work, where
// "Salva" stores it; "SI" goes on and leaves the store as it was. With the
// work saved it goes on without a question. No road drops unsaved work
// without the customer's "SI".
TEST_F(EditorUnsavedWorkTest, EveryRoadOutOfAnEditorWithUnsavedWorkAsksFirst)
{
    struct Road {
        const char *what;
        // Whether the question names the home.
        bool home;
        // Takes the road from the overview over the editor.
        std::function<void(EditorWindow &, ComposerScreen *, Header *)> take;
        // The road went on: what it leads to is shown.
        std::function<bool(EditorWindow &, ComposerScreen *)> wentOn = [](EditorWindow &w, ComposerScreen *) {
            return homeOnTop(w);
        };
    };
    const auto anotherEditorOnTop = [](EditorWindow &w, ComposerScreen *editor) {
        return qobject_cast<ComposerScreen *>(w.navigator->top()) && w.navigator->top() != editor;
    };
    const auto click = [](QWidget *screen, const QString &text) {
        for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
            if (b->text() == text || b->toolTip() == text || b->objectName() == text) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no control " << text.toStdString();
    };
    const std::vector<Road> roads = {
        {"the logo", true, [](EditorWindow &, ComposerScreen *, Header *header) { header->onLogoTap(); }},
        {"the editor's own house", true,
         [](EditorWindow &w, ComposerScreen *editor, Header *) {
             w.navigator->popUntil([editor](QWidget *s, const QString &) { return s == editor; });
             Q_EMIT editor->findChild<ComposerToolbar *>()->homeRequested();
         }},
        {"\"I miei progetti\", then \"Modifica\"", false,
         [](EditorWindow &w, ComposerScreen *, Header *header) {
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
         anotherEditorOnTop},
        {"the cart, then a line's \"Modifica\"", false,
         [](EditorWindow &w, ComposerScreen *, Header *) {
             const ModelItemPreOrderPtr line = lineOfTheWork();
             pushCart(w, line)->editLine(KvCartRules::idOf(*line));
         },
         anotherEditorOnTop},
        {"the cart's house", true, [](EditorWindow &w, ComposerScreen *, Header *) { pushCart(w)->goHome(); }},
        {"the empty cart's \"Home\"", true,
         [click](EditorWindow &w, ComposerScreen *, Header *) {
             PreOrderScreen *cart = pushCart(w);
             click(cart->findChild<QWidget *>(QStringLiteral("kvCartEmpty")), QStringLiteral("Home"));
         }},
        {"\"CONTINUA GLI ACQUISTI\"", true,
         [](EditorWindow &w, ComposerScreen *, Header *) { pushCart(w, lineOfTheWork())->continueShopping(); }},
        {"the product list's breadcrumb \"Home\"", true,
         [](EditorWindow &w, ComposerScreen *, Header *) {
             StaticBreadCrumpManager::SetInizialRoute();
             StaticBreadCrumpManager::AddRoute({QStringLiteral("Home"), KvRoutes::home});
             auto *list = new ProductsScreen({{}, {}, {}, QStringLiteral("Prodotti")});
             w.navigator->push(list);
             BreadCrumpKv *crumbs = list->findChild<BreadCrumpKv *>();
             ASSERT_TRUE(crumbs && !crumbs->items().isEmpty());
             crumbs->items().front()->click();
         }},
        {"\"Prodotti\", then a product's variant", false,
         [](EditorWindow &w, ComposerScreen *, Header *) {
             auto *sheet = new ProductSheet({101, QStringLiteral("category"), std::nullopt});
             w.navigator->push(sheet);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, kvWaitLimitMs));
             sheet->chooseVariant(0);
         },
         [](EditorWindow &, ComposerScreen *) { return DragDropComposer::listPagesComposer->empty(); }},
        {"the account page's house", true,
         [click](EditorWindow &w, ComposerScreen *, Header *) {
             auto *account = new AccountProfileScreen();
             w.navigator->push(account);
             click(account, QStringLiteral("accountHomeButton"));
         }},
        {"the orders list's house", true,
         [](EditorWindow &w, ComposerScreen *, Header *) {
             auto *orders = new MyOrdersListScreen();
             w.navigator->push(orders);
             orders->goHome();
         }},
        {"a promotion without a product", true,
         [](EditorWindow &w, ComposerScreen *, Header *) {
             PromotionModel promotion;
             promotion.idProduct = 0;
             auto *promotions = new PromotionsScreen({QStringLiteral("Promozioni"), {promotion}});
             w.navigator->push(promotions);
             promotions->onTapItem(0);
         }},
        {"\"Vai alla home\" after an order", true,
         [](EditorWindow &w, ComposerScreen *, Header *) {
             auto *sending = new SendPhotosScreen(SendPhotosScreen::Args{});
             w.navigator->push(sending, KvRoutes::sendPhotos);
             sending->goHome();
         }},
        {"the account's \"Esci\"", false,
         [](EditorWindow &, ComposerScreen *, Header *header) {
             header->chooseAccountEntry(3);
             ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
         }},
        {"new photos, and a new editor of the project", false,
         [](EditorWindow &, ComposerScreen *editor, Header *header) {
             PhotoIntakeArgs intake;
             intake.product = editor->args().product;
             intake.variant = editor->args().productVariation;
             intake.photos = std::make_shared<KvPhotoList>(*editor->args().photoList);
             IntakeHandOver::openComposer(header, KvCompositionMode::AsTheyAre, intake, editor->args().folderProject);
         },
         anotherEditorOnTop},
    };
    for (const Road &road : roads) {
        for (const bool unsaved : {true, false}) {
            SCOPED_TRACE(std::string(road.what) + (unsaved ? ", unsaved" : ", saved"));
            DragDropComposer::resetForTests();
            KvCartService::resetForTests();
            storeCustomer();
            ConstantsKv::userIsLogged = true;
            const QString folder = newFolder();
            EditorWindow w;
            setRoutes(w);
            QPointer<ComposerScreen> editor = openComposed(w, folder);
            save(editor);
            const int dropped = ComposerScreen::workDroppedUnasked();
            if (unsaved) {
                addText(editor, 1, QStringLiteral("da non perdere"), 90);
                settle();
                ASSERT_TRUE(DragDropComposer::hasUnsavedWork());
                const std::string work = workingDocumentText();
                const QByteArray storeBefore = storeBytes();

                road.take(w, editor, pushOverview(w));
                ASSERT_TRUE(
                    QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
                const QString asked = dialogTexts();
                EXPECT_EQ(asked.contains(KvNavigate::unsavedText), road.home) << asked.toStdString();
                EXPECT_EQ(asked.contains(KvNavigate::unsavedLeaveText), !road.home) << asked.toStdString();
                ASSERT_TRUE(pressDialogButton(QStringLiteral("NO")));
                QTest::qWait(20);
                // Back at the work, with everything as it was.
                ASSERT_TRUE(editor);
                EXPECT_EQ(w.navigator->top(), editor.data());
                EXPECT_FALSE(road.wentOn(w, editor));
                EXPECT_FALSE(editor->isClosed());
                EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
                EXPECT_EQ(workingDocumentText(), work);
                EXPECT_FALSE(DragDropComposer::isProjectSaved);
                EXPECT_EQ(storeBytes(), storeBefore) << "staying writes nothing";
                EXPECT_TRUE(messageDialogs().isEmpty()) << dialogTexts().toStdString();
                // The customer's own "Salva" stores the change.
                save(editor);
                std::optional<ProjectComposerModel> inStore = stored(folder);
                ASSERT_TRUE(inStore);
                EXPECT_EQ(documentText(*inStore), workingDocumentText());
                EXPECT_NE(documentText(*inStore).find("da non perdere"), std::string::npos);

                // More work, and this time the customer leaves it.
                addText(editor, 1, QStringLiteral("lasciato"), 130);
                settle();
                ASSERT_TRUE(DragDropComposer::hasUnsavedWork());
            }
            const QByteArray storeBefore = storeBytes();
            road.take(w, editor, pushOverview(w));
            if (unsaved) {
                ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return road.wentOn(w, editor); }, kvWaitLimitMs))
                << dialogTexts().toStdString();
            EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "asked once at most";
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !editor || editor->isClosed();
                },
                kvWaitLimitMs))
                << "the editor left";
            EXPECT_EQ(storeBytes(), storeBefore) << "leaving writes nothing";
            EXPECT_EQ(ComposerScreen::workDroppedUnasked(), dropped);
            closeDialogs();
            settle();
        }
    }
}

// Whatever the navigator or the document's new owner does to an editor
// holding unsaved work, the editor is asked first: no change of the stack,
// no new editor and no new product closes it or empties its document while
// the customer has not given the work up. Closing it otherwise is counted.
TEST_F(EditorUnsavedWorkTest, NothingClosesAnEditorWithUnsavedWorkUnasked)
{
    // Another book, saved: the roads that open a made project open it.
    const QString other = newFolder();
    {
        EditorWindow first;
        save(openComposed(first, other));
    }
    struct Way {
        const char *what;
        std::function<void(EditorWindow &, ComposerScreen *)> close;
        // The road opens a book the store holds: the new document is saved.
        bool opensASavedBook = false;
    };
    const auto label = [] { return new QLabel(QStringLiteral("altro")); };
    const std::vector<Way> ways = {
        {"pop", [](EditorWindow &w, ComposerScreen *) { w.navigator->pop(); }},
        {"remove", [](EditorWindow &w, ComposerScreen *editor) { w.navigator->remove(editor); }},
        {"replace", [label](EditorWindow &w, ComposerScreen *) { w.navigator->replace(label()); }},
        {"pop until the first", [](EditorWindow &w, ComposerScreen *) { w.navigator->popUntil({}); }},
        {"close beneath the top",
         [label](EditorWindow &w, ComposerScreen *) {
             w.navigator->push(label());
             w.navigator->closeUnreachableBeneathTop();
         }},
        {"home on top", [](EditorWindow &w, ComposerScreen *) { KvNavigate::goHome(w.navigator); }},
        {"home in place",
         [](EditorWindow &w, ComposerScreen *) { KvNavigate::goHome(w.navigator, KvNavigate::HomeWay::InPlace); }},
        {"the document for something new",
         [](EditorWindow &w, ComposerScreen *) {
             KvOpen::freeDocument(w.navigator, [] { DragDropComposer::clearForTests(); });
         }},
        {"a new editor",
         [this](EditorWindow &w, ComposerScreen *) { KvOpen::editor(w.navigator, composedArgs(newFolder())); }},
        // The project is read first, then the editor opened: reading puts
        // nothing into the document the editor beneath still holds.
        {"a stored project, read first",
         [other](EditorWindow &w, ComposerScreen *) {
             std::optional<StaticFunctionComposer::OpenedProject> opened =
                 runTask(StaticFunctionComposer::OpenProject(other));
             ASSERT_TRUE(opened);
             KvOpen::editor(w.navigator,
                            ComposerArgs::fromStoredProject(std::move(opened->project), std::move(opened->asStored)));
         },
         true},
        {"a cart line's editor",
         [other](EditorWindow &w, ComposerScreen *) {
             const std::optional<ProjectComposerModel> project = runTask(StaticFunctionComposer::LoadProject(other));
             ASSERT_TRUE(project);
             ModelItemPreOrder line;
             line.guidInPreOrder = QStringLiteral("riga-1");
             line.project_composer_model = std::make_shared<ProjectComposerModel>(*project);
             KvOpen::editor(w.navigator, PreOrderScreen::editorArgs(line));
         },
         true},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        DragDropComposer::resetForTests();
        EditorWindow w;
        setRoutes(w);
        QPointer<ComposerScreen> editor = openComposed(w, newFolder());
        addText(editor, 1, QStringLiteral("da non perdere"), 90);
        settle();
        ASSERT_TRUE(DragDropComposer::hasUnsavedWork());
        const int dropped = ComposerScreen::workDroppedUnasked();
        const QStringList stack = w.navigator->routeStack();
        const std::string work = workingDocumentText();

        way.close(w, editor);
        ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
        ASSERT_TRUE(pressDialogButton(QStringLiteral("NO")));
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(editor);
        EXPECT_EQ(w.navigator->top(), editor.data());
        EXPECT_EQ(w.navigator->routeStack(), stack);
        EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
        EXPECT_EQ(workingDocumentText(), work) << "the document is the editor's, as it was";
        EXPECT_EQ(ComposerScreen::workDroppedUnasked(), dropped);

        // "SI" lets the same change through, and nothing is counted.
        way.close(w, editor);
        ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return !editor || editor->isClosed() || !DragDropComposer::holdsDocument(editor);
            },
            kvWaitLimitMs));
        EXPECT_EQ(ComposerScreen::workDroppedUnasked(), dropped);
        if (!way.opensASavedBook) {
            EXPECT_FALSE(DragDropComposer::isProjectSaved) << "leaving marks nothing saved";
        }
        closeDialogs();
        settle();
    }

    // The count sees an editor that goes with its work by a way that does
    // not ask: one taken off the stack by hand.
    DragDropComposer::resetForTests();
    EditorWindow w;
    QPointer<ComposerScreen> editor = openComposed(w, newFolder());
    addText(editor, 1, QStringLiteral("persa"), 90);
    settle();
    const int dropped = ComposerScreen::workDroppedUnasked();
    kvtest::expectWorkDropped(1);
    delete editor.data();
    EXPECT_EQ(ComposerScreen::workDroppedUnasked(), dropped + 1);
}

// An editor whose design fails after the customer began: it closes, and the
// work it drops without a question is counted.
TEST_F(EditorUnsavedWorkTest, AnEditorClosingOnAFailureCountsTheWorkItDrops)
{
    FakeLab::Script late = FakeLab::Script::malformedBody();
    late.delayMs = 1500;
    lab->scriptOnce("get_product_design", late);
    EditorWindow w;
    QPointer<ComposerScreen> editor = w.open(composedArgs(newFolder(), 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor && editor->isInitialised(); }, kvWaitLimitMs));
    const int dropped = ComposerScreen::workDroppedUnasked();
    // A change of the customer's before the design came.
    KvChanges::markDirty(KvChanges::Document);
    QCoreApplication::processEvents();
    ASSERT_TRUE(DragDropComposer::hasUnsavedWork());
    kvtest::expectWorkDropped(1);
    ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(QStringLiteral("Errore imprevisto")); },
                                kvWaitLimitMs));
    EXPECT_EQ(ComposerScreen::workDroppedUnasked(), dropped + 1);
}

// Run only by the test below, in a process of its own: it drops the work of
// an editor unasked and does not say so, which the guard must fail.
TEST_F(EditorUnsavedWorkTest, DISABLED_DropsWorkUnaskedWithoutSayingSo)
{
    EditorWindow w;
    QPointer<ComposerScreen> editor = openComposed(w, newFolder());
    addText(editor, 1, QStringLiteral("persa"), 90);
    settle();
    delete editor.data();
}

// The guard every test program installs fails a test during which an
// editor's unsaved work went unasked, though the test itself saw nothing.
TEST(WorkDroppedGuard, FailsATestThatDropsWorkUnasked)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sharded runs would hand the one test to one shard only.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=EditorUnsavedWorkTest.DISABLED_DropsWorkUnaskedWithoutSayingSo")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_NE(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("1 editor(s) holding unsaved work went without the customer's answer"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("[  FAILED  ] EditorUnsavedWorkTest.DISABLED_DropsWorkUnaskedWithoutSayingSo"))
        << output.toStdString();
}

// "Esci" from the page overview over unsaved work: "NO" brings the editor
// back on the page the customer left it on, not the overview's last page;
// "SI" logs the customer out and goes home, though the overview whose
// header asked goes with the editor.
TEST_F(EditorUnsavedWorkTest, LeavingFromTheOverviewEndsWhereTheCustomerSaid)
{
    ConstantsKv::userIsLogged = true;
    EditorWindow w;
    setRoutes(w);
    QPointer<ComposerScreen> editor = openComposed(w, newFolder());
    addText(editor, 1, QStringLiteral("da non perdere"), 90);
    settle();
    ASSERT_EQ(DragDropComposer::indexCurrentPage, 1);
    const auto esci = [&] {
        MultipleView *overview = openOverview(w, editor);
        EXPECT_TRUE(overview);
        if (!overview)
            return;
        EXPECT_NE(DragDropComposer::indexCurrentPage, 1) << "the run ends on its last page";
        auto *header = overview->findChild<Header *>();
        EXPECT_TRUE(header);
        if (!header)
            return;
        header->chooseAccountEntry(3);
        EXPECT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
        EXPECT_TRUE(
            QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
    };

    esci();
    ASSERT_TRUE(pressDialogButton(QStringLiteral("NO")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == editor.data() && editor->isSettled(); },
                                kvWaitLimitMs));
    settle();
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 1);
    EXPECT_TRUE(ConstantsKv::userIsLogged);

    esci();
    ASSERT_TRUE(pressDialogButton(QStringLiteral("SI")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return homeOnTop(w); }, kvWaitLimitMs)) << dialogTexts().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ConstantsKv::userIsLogged; }, kvWaitLimitMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !editor;
        },
        kvWaitLimitMs));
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

// The close box with unsaved work asks like every other way out; "NO" keeps
// the window and the work, "SI" closes it. With nothing unsaved it closes at
// once. A save pressed in the same turn as the close reaches the store
// before the window goes; a close while the save dialog is open is answered
// once the dialog has closed, after its save.
TEST_F(EditorUnsavedWorkTest, ClosingTheWindowAsksAndWaitsForTheSavesInFlight)
{
    enum class Save { None, InTheSameTurn, DialogOpen };
    struct Case {
        const char *what;
        bool edit;
        Save save;
        const char *answer; // to the question, or null when none may come
        bool closes;
    };
    const Case cases[] = {
        {"nothing unsaved", false, Save::None, nullptr, true},
        {"unsaved, stay", true, Save::None, "NO", false},
        {"unsaved, leave", true, Save::None, "SI", true},
        {"\"Salva\" and the close box in one turn", true, Save::InTheSameTurn, nullptr, true},
        {"the close box while the save dialog is open", true, Save::DialogOpen, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = newFolder();
        ClosableWindow w;
        ComposerScreen *editor = openSaved(w, folder);
        ASSERT_TRUE(editor);
        if (c.edit) {
            addText(editor, 1, QStringLiteral("ultima modifica"), 90);
            settle();
        }
        const QByteArray storeBefore = storeBytes();
        const std::string work = workingDocumentText();

        if (c.save == Save::InTheSameTurn)
            pressSave(editor, QStringLiteral("Chiuso subito"));
        if (c.save == Save::DialogOpen)
            editor->findChild<QAbstractButton *>(QStringLiteral("saveButton"))->click();
        EXPECT_FALSE(w.closeBox()) << "the close is held back";
        if (c.save == Save::DialogOpen) {
            QTest::qWait(50);
            EXPECT_TRUE(w.window->isVisible());
            EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "nothing asked over the dialog";
            // The dialog holds the window's input without blocking it for
            // Qt, which drops a close box pressed on a blocked window.
            EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
            for (IconTextButton *b : editor->findChildren<IconTextButton *>())
                if (b->toolTip() == QLatin1String("Home"))
                    QTest::mouseClick(b, Qt::LeftButton);
            QTest::qWait(20);
            EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "the editor under the dialog takes no click";
            QDialog *dialog = saveDialog();
            ASSERT_TRUE(dialog);
            dialog->findChild<QLineEdit *>(QStringLiteral("saveProjectName"))->setText(QStringLiteral("Chiuso subito"));
            dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave"))->click();
        }
        if (c.answer) {
            ASSERT_TRUE(
                QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
            EXPECT_TRUE(dialogTexts().contains(KvNavigate::unsavedLeaveText)) << "the close goes nowhere near home";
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
        if (c.save != Save::None) {
            // With the last edit (its text rendered by the save).
            EXPECT_EQ(inStore->projectName, QStringLiteral("Chiuso subito"));
            EXPECT_EQ(documentText(*inStore), workingDocumentText());
            EXPECT_NE(documentText(*inStore).find("ultima modifica"), std::string::npos);
        } else {
            EXPECT_EQ(storeBytes(), storeBefore);
        }
        EXPECT_FALSE(!c.closes && DragDropComposer::isProjectSaved) << "staying marks nothing saved";
        closeDialogs();
        settle();
    }
}

// The close box pressed while a dialog of the editor is open, with unsaved
// work: the window stays and nothing is asked over the dialog, which is not
// modal to Qt (Qt drops a close box pressed on a window that a modal window
// blocks). Once the customer cancels the dialog the question comes: "NO"
// keeps the window and the work, and the next close asks again, where "SI"
// closes the window.
TEST_F(EditorUnsavedWorkTest, TheCloseBoxPressedOverADialogIsAnsweredOnceItHasClosed)
{
    // The page photo the styling dialogs work on, selected as a tap does.
    const auto selectPhoto = [](ComposerScreen *editor) {
        KvPhotoComposerPtr photo;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            if (e->indexPageContained == DragDropComposer::indexCurrentPage)
                photo = e;
        EXPECT_TRUE(photo);
        editor->selection()->callBackOnTapElementInPage(photo);
        settle();
    };
    std::optional<QCoro::Task<QStringList>> picking;
    struct Case {
        const char *what;
        bool ownWindow; // a window over the editor's, rather than drawn in it
        std::function<QDialog *(ComposerScreen *)> open;
        std::function<QAbstractButton *(QDialog *)> cancel;
    };
    const Case cases[] = {
        {"the filters dialog", true,
         [&](ComposerScreen *editor) -> QDialog * {
             selectPhoto(editor);
             editor->tapPanelManagement(ComposerPanel::Filters);
             return editor->findChild<FiltersDialog *>();
         },
         [](QDialog *d) { return static_cast<FiltersDialog *>(d)->cancelButton(); }},
        {"the colour picker of the borders panel", false,
         [&](ComposerScreen *editor) -> QDialog * {
             selectPhoto(editor);
             editor->tapPanelManagement(ComposerPanel::Borders);
             settle();
             auto *card = editor->styling()->stylePanel()->findChild<ColorComposerPiker *>();
             if (!card)
                 return nullptr;
             QTest::mouseClick(card->plusButton(), Qt::LeftButton);
             return card->pickerDialog();
         },
         [](QDialog *d) { return static_cast<KvColorPickerDialog *>(d)->cancelButton(); }},
        {"a card with no window to draw in", true,
         [](ComposerScreen *) -> QDialog * {
             auto *card = new SimpleModal(new QLabel(QStringLiteral("Attendere")));
             card->open();
             return card;
         },
         [](QDialog *d) { return d->findChild<QAbstractButton *>(QStringLiteral("simpleModalClose")); }},
        {"the photo picker", true,
         [&](ComposerScreen *) -> QDialog * {
             KvPlatform::install(std::make_unique<QtFileDialogs>());
             picking.emplace(KvPlatform::fileDialogs().pickImages(docs.path()));
             return kvscreen::openFileDialog();
         },
         [](QDialog *d) {
             return d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = newFolder();
        ClosableWindow w;
        ComposerScreen *editor = openSaved(w, folder);
        ASSERT_TRUE(editor);
        addText(editor, 1, QStringLiteral("ultima modifica"), 90);
        settle();
        const QByteArray storeBefore = storeBytes();

        QPointer<QDialog> dialog = c.open(editor);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->isWindow(), c.ownWindow);
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "Qt delivers the close box";
        EXPECT_FALSE(w.closeBox()) << "the close is held back";
        QTest::qWait(50);
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "nothing asked over the dialog";
        if (c.ownWindow) {
            for (IconTextButton *b : editor->findChildren<IconTextButton *>())
                if (b->toolTip() == QLatin1String("Home"))
                    QTest::mouseClick(b, Qt::LeftButton);
            QTest::qWait(20);
            EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle))
                << "the editor under the dialog takes no click";
        }

        QTest::mouseClick(c.cancel(dialog), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
        EXPECT_TRUE(!dialog || !dialog->isVisible());
        // What the editor does once the dialog has closed (a text's picture
        // drawn) is part of the work kept.
        settle();
        const std::string work = workingDocumentText();
        ASSERT_TRUE(pressDialogButton(QStringLiteral("NO")));
        settle();
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_TRUE(DragDropComposer::holdsDocument(editor));
        EXPECT_TRUE(workingDocumentText() == work) << "the work stays as it was";
        EXPECT_TRUE(DragDropComposer::hasUnsavedWork());

        EXPECT_FALSE(w.closeBox());
        ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); }, kvWaitLimitMs));
        ASSERT_TRUE(pressDialogButton(QStringLiteral("SI")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window->isVisible(); }, kvWaitLimitMs));
        EXPECT_EQ(storeBytes(), storeBefore) << "leaving stores nothing";
        if (picking) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return picking->isReady(); }, kvWaitLimitMs));
            picking.reset();
        }
        closeDialogs();
        settle();
    }
}

// A write of the customer's work that never ends (a cart line being stored,
// a line's archive being copied, a save) holds the close for the one limit
// in all: the question comes once it has passed, and after "SI" the window
// closes at once rather than waiting the limit a second time.
// The close box pressed while "Aggiungi al carrello" runs, over unsaved work
// on its way into a cart line: the close waits for the run, as for a save,
// and ends the program once the line is stored whole. Pressed over the
// run's own question, or once the run has started.
TEST_F(EditorUnsavedWorkTest, TheCloseBoxDuringAHandOverEndsOnceTheLineIsStored)
{
    for (const bool duringTheRun : {false, true}) {
        SCOPED_TRACE(duringTheRun ? "during the run" : "over the question before it");
        KvCartService::resetForTests();
        ClosableWindow w;
        ComposerScreen *editor = openSaved(w, newFolder());
        ASSERT_TRUE(editor);
        addText(editor, 1, QStringLiteral("verso il carrello"), 90);
        settle();
        ASSERT_TRUE(DragDropComposer::hasUnsavedWork());
        const size_t linesBefore = runTask(KvCartService::readStored()).lines.size();

        editor->cartHandOver()->callBackAddCart();
        ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(QStringLiteral("senza aver salvato")); },
                                    kvWaitLimitMs));
        if (!duringTheRun) {
            EXPECT_FALSE(w.closeBox());
        }
        ASSERT_TRUE(pressDialogButton(QStringLiteral("SI")));
        if (duringTheRun) {
            // The page check's "Attenzione!!!" may come first.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    pressDialogButton(QStringLiteral("SI"));
                    return editor->previewMode() == PreviewRun::Cart;
                },
                kvWaitLimitMs));
            EXPECT_FALSE(w.closeBox());
        }
        // Whatever is asked meanwhile is answered "SI", as the customer
        // who pressed the close box would.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                pressDialogButton(QStringLiteral("SI"));
                return !w.window->isVisible();
            },
            KvNavigate::closeWaitLimitMs))
            << dialogTexts().toStdString();
        const KvCartRules::Cart lines = runTask(KvCartService::readStored()).lines;
        ASSERT_EQ(lines.size(), linesBefore + 1) << "the line was stored before the program ended";
        QString archive;
        for (const KvPhotoPtr &p : *lines.back()->kv_photos)
            if (p && p->FullPath_ORIG.endsWith(QStringLiteral(".xps")))
                archive = p->FullPath_ORIG;
        EXPECT_TRUE(KvZip::isReadable(archive)) << "with its archive whole";
        closeDialogs();
        settle();
    }
}

TEST_F(EditorUnsavedWorkTest, AWriteThatNeverEndsHoldsTheCloseForTheLimitOnce)
{
    ClosableWindow w;
    ComposerScreen *editor = w.open(composedArgs(newFolder()));
    ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
    settle();
    addText(editor, 1, QStringLiteral("mai salvato"), 90);
    settle();
    ASSERT_TRUE(DragDropComposer::hasUnsavedWork());
    auto stuck = std::make_unique<KvWritesInFlight::Hold>();

    QElapsedTimer held;
    held.start();
    EXPECT_FALSE(w.closeBox());
    QTest::qWait(200);
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_FALSE(dialogTexts().contains(KvNavigate::unsavedTitle)) << "the write is awaited first";
    ASSERT_TRUE(QTest::qWaitFor([] { return dialogTexts().contains(KvNavigate::unsavedTitle); },
                                KvNavigate::closeWaitLimitMs + 10000));
    ASSERT_TRUE(pressDialogButton(QStringLiteral("SI")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.window->isVisible(); }, KvNavigate::closeWaitLimitMs / 2));
    EXPECT_LT(held.elapsed(), KvNavigate::closeWaitLimitMs * 3 / 2);
    stuck.reset();
}

} // namespace
