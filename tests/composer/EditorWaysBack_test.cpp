// No editor outlives its working document: the hand-over to the cart, a
// clear from another screen and a second editor each close the editor that
// held it, so no way back reveals an empty page under a project's name; and a
// save never puts an empty document in place of a stored project with pages.

#include "EditorLabFixture.h"
#include "composer/MultipleView.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/optionScreens/OptionsFashionScreen.h"
#include "composer/optionScreens/OptionsProductScreen.h"
#include "composer/parts/ComposerCartHandOver.h"
#include "composer/parts/ComposerSaving.h"
#include "screens/LoginScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/preorder/KvCartQuotation.h"
#include "services/models/KvBackendCodes.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace editortest {
namespace {

// A control of the editor's open save dialog.
template <class T> T *inSaveDialog(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("saveProjectDialog"))
            return top->findChild<T *>(name);
    return nullptr;
}

std::vector<ComposerScreen *> editorsIn(QWidget *window)
{
    std::vector<ComposerScreen *> out;
    for (ComposerScreen *e : window->findChildren<ComposerScreen *>())
        out.push_back(e);
    return out;
}

class EditorWaysBack : public EditorLabTest {
protected:
    void SetUp() override
    {
        EditorLabTest::SetUp();
        // Nobody is logged in: the cart sends the customer to the login.
        runTask(AppLocalStorage::remove(AppLocalStorage::keys.customer));
        ConstantsKv::userIsLogged = false;
    }

    QByteArray projectStoreBytes() const
    {
        QFile f(docs.filePath(QStringLiteral("kelvora_project_list")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void addRoutes(EditorWindow &w)
    {
        w.navigator->setRoutes({
            {KvRoutes::preorderScreen, [] { return new PreOrderScreen({}); }},
            {KvRoutes::home, [] { return new QLabel(QStringLiteral("home")); }},
        });
    }

    // A composed book, saved under a name: the store holds its pages.
    ComposerScreen *savedBook(EditorWindow &w, const QString &folder)
    {
        ComposerScreen *editor = openComposed(w, folder);
        editor->saving()->openSaveDialog();
        QLineEdit *name = inSaveDialog<QLineEdit>(QStringLiteral("saveProjectName"));
        EXPECT_TRUE(name);
        if (!name)
            return editor;
        QTest::keyClicks(name, QStringLiteral("Libro 12"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));
        settle();
        return editor;
    }

    static PreOrderScreen *settledCart(EditorWindow &w)
    {
        PreOrderScreen *cart = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                cart = qobject_cast<PreOrderScreen *>(w.navigator->top());
                return cart && cart->isMerged() && !cart->quotation()->isQuoting()
                    && !cart->totalLabel()->text().isEmpty();
            }, kvWaitLimitMs));
        return cart;
    }
};

// The customer's road: a saved book, "Aggiungi al carrello", the cart,
// "PROSEGUI AL CARRELLO" while logged out, the login's back arrow.
TEST_F(EditorWaysBack, EditorCartLoginBackShowsTheCartAndTheStoredProjectStays)
{
    const QString folder = newFolder();
    EditorWindow w(QSize(1280, 720));
    addRoutes(w);
    QPointer<ComposerScreen> editor = savedBook(w, folder);
    const QByteArray stored = projectStoreBytes();
    ASSERT_TRUE(stored.contains("Libro 12"));

    editor->cartHandOver()->callBackAddCart();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pressDialogButton(QStringLiteral("SI"));
            return qobject_cast<PreOrderScreen *>(w.navigator->top()) != nullptr;
        }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    // The editor gave its document to the cart line and closed with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, kvWaitLimitMs));
    EXPECT_EQ(w.navigator->depth(), 2);
    PreOrderScreen *cart = settledCart(w);
    ASSERT_TRUE(cart);
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const QString total = cart->totalLabel()->text();

    QTest::mouseClick(cart->proceedButton(), Qt::LeftButton);
    auto *login = qobject_cast<LoginScreen *>(w.navigator->top());
    ASSERT_TRUE(login);
    QTest::mouseClick(login->backArrow(), Qt::LeftButton);

    PreOrderScreen *again = settledCart(w);
    ASSERT_TRUE(again);
    EXPECT_EQ(KvCartService::instance().lines().size(), 1u);
    EXPECT_EQ(again->totalLabel()->text(), total);
    EXPECT_EQ(w.navigator->routeStack(), (QStringList{QString(), KvRoutes::preorderScreen}));
    EXPECT_TRUE(editorsIn(w.window.get()).empty());
    // Back once more: the screen beneath the editor, never an empty editor.
    ASSERT_TRUE(w.navigator->pop());
    EXPECT_TRUE(qobject_cast<QLabel *>(w.navigator->top()));
    EXPECT_EQ(projectStoreBytes(), stored);
}

// Whatever clears the working document, or takes it for another editor,
// closes the editor that held it and takes it off the stack.
TEST_F(EditorWaysBack, AnEditorThatLosesItsDocumentCloses)
{
    struct Case {
        const char *what;
        std::function<void(EditorWindow &)> takeAway;
    };
    const std::vector<Case> cases = {
        {"a clear from another screen",
         [](EditorWindow &) {
             DragDropComposer::clearForTests();
         }},
        {"a second editor",
         [this](EditorWindow &w) {
             ComposerScreen::Args a;
             a.product = photoBook();
             a.productVariation = photoBookVariant();
             a.folderProject = newFolder();
             w.open(std::move(a));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = newFolder();
        EditorWindow w;
        QPointer<ComposerScreen> first = savedBook(w, folder);
        const QByteArray stored = projectStoreBytes();
        ASSERT_TRUE(stored.contains("Libro 12"));
        const int depth = w.navigator->depth();
        ASSERT_TRUE(DragDropComposer::holdsDocument(first.data()));

        c.takeAway(w);
        EXPECT_TRUE(first->isClosed());
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kvWaitLimitMs));
        const bool second = std::string(c.what) == "a second editor";
        EXPECT_EQ(w.navigator->depth(), second ? depth : depth - 1);
        EXPECT_EQ(editorsIn(w.window.get()).size(), second ? 1u : 0u);
        settle();
        EXPECT_EQ(projectStoreBytes(), stored);
        closeDialogs();
    }
}

// What an editor shows: its document, its page and its saved state.
struct EditorShown {
    size_t pages = 0, photos = 0, texts = 0;
    QString folder;
    bool holds = false;
    bool operator==(const EditorShown &) const = default;
};

EditorShown shownBy(ComposerScreen *editor)
{
    EditorShown s;
    s.pages = DragDropComposer::listPagesComposer->size();
    s.photos = DragDropComposer::listPhotoComposerInPage->size();
    s.texts = DragDropComposer::listTextComposerInPage->size();
    s.folder = editor ? editor->args().folderProject : QString();
    s.holds = editor && DragDropComposer::holdsDocument(editor);
    return s;
}

std::ostream &operator<<(std::ostream &out, const EditorShown &s)
{
    return out << s.pages << " pages, " << s.photos << " photos, " << s.texts << " texts, folder "
               << s.folder.toStdString() << (s.holds ? ", holds its document" : ", holds nothing");
}

// Each way back from the editor, once: forward, back, and the editor shows
// what it showed before (the store unchanged); a road that ends the editor
// leaves no editor behind.
TEST_F(EditorWaysBack, EveryWayBackFromTheEditorShowsWhatItShowedBefore)
{
    struct Road {
        const char *name;
        // Goes forward and back; the editor that should show again, or none.
        std::function<ComposerScreen *(EditorWindow &, ComposerScreen *)> walk;
        // What the product is: an option product opens the option change,
        // a garment the garment change.
        qint64 photoType = KvPhotoType::WithOption;
    };
    // The toolbar's Home, tapped.
    const auto tapHome = [](ComposerScreen *editor) {
        QWidget *home = nullptr;
        for (QWidget *b : editor->findChildren<QWidget *>())
            if (b->toolTip() == QStringLiteral("Home") && b->isVisible())
                home = b;
        ASSERT_TRUE(home);
        QTest::mouseClick(home, Qt::LeftButton);
    };
    // The toolbar's "Anteprima": the page overview once the run has shown it.
    const auto overview = [](EditorWindow &w, ComposerScreen *editor) {
        kvLaunch(editor->goToMultipleView(false), "overview");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return qobject_cast<MultipleView *>(w.navigator->top()); }, kvWaitLimitMs));
        return qobject_cast<MultipleView *>(w.navigator->top());
    };
    const std::vector<Road> roads = {
        {"the overview's back",
         [overview](EditorWindow &w, ComposerScreen *editor) -> ComposerScreen * {
             MultipleView *view = overview(w, editor);
             if (!view)
                 return editor;
             view->findChild<QToolButton *>(QStringLiteral("overviewBack"))->click();
             return editor;
         }},
        {"the overview's logo",
         [overview](EditorWindow &w, ComposerScreen *editor) -> ComposerScreen * {
             MultipleView *view = overview(w, editor);
             if (!view)
                 return editor;
             // The walk's page changes count as changes: the customer lets
             // them go.
             view->findChild<Header *>()->onLogoTap();
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     pressDialogButton(QStringLiteral("SI"));
                     return qobject_cast<QLabel *>(w.navigator->top());
                 },
                 kvWaitLimitMs));
             return nullptr;
         }},
        {"the option change's back",
         [](EditorWindow &w, ComposerScreen *editor) -> ComposerScreen * {
             kvLaunch(editor->callBackChangeVariants(), "option change");
             EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<OptionsProductScreen *>(w.navigator->top()); },
                                         kvWaitLimitMs));
             w.navigator->pop();
             return editor;
         }},
        {"the garment change's back",
         [](EditorWindow &w, ComposerScreen *editor) -> ComposerScreen * {
             kvLaunch(editor->callBackChangeVariants(), "garment change");
             EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<OptionsFashionScreen *>(w.navigator->top()); },
                                         kvWaitLimitMs));
             w.navigator->pop();
             return editor;
         },
         KvPhotoType::Garment},
        {"the hand-over failure",
         [](EditorWindow &, ComposerScreen *editor) -> ComposerScreen * {
             const ComposerPagePtr page = DragDropComposer::listPagesComposer->at(3);
             const std::optional<QString> kept = page->elements->element_background;
             page->elements->element_background = QStringLiteral("/nowhere/gone.jpg");
             runTask(editor->goToMultipleView(true));
             EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Controllare la foto usata come sfondo")));
             closeDialogs();
             page->elements->element_background = kept;
             return editor;
         }},
        {"the editor's Home, declined",
         [tapHome](EditorWindow &, ComposerScreen *editor) -> ComposerScreen * {
             DragDropComposer::isProjectSaved = false;
             tapHome(editor);
             EXPECT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("NO")); }, kvWaitLimitMs));
             DragDropComposer::isProjectSaved = true;
             return editor;
         }},
        {"the editor's Home",
         [tapHome](EditorWindow &w, ComposerScreen *editor) -> ComposerScreen * {
             tapHome(editor);
             EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLabel *>(w.navigator->top()); }, kvWaitLimitMs));
             return nullptr;
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // As every screen that opens an editor does.
        DragDropComposer::clearForTests();
        const QString folder = newFolder();
        EditorWindow w;
        addRoutes(w);
        ComposerScreen::Args a;
        a.compositionMode = 1;
        a.product = photoBook();
        // The book as an option product, so that the option change opens its
        // screen.
        a.productVariation = photoBookVariant();
        a.productVariation.photoType = road.photoType;
        ProductOptionsModel option;
        option.name = QStringLiteral("Lucida");
        a.productOptionsModel = option;
        a.folderProject = folder;
        a.photoList = std::make_shared<KvPhotoList>();
        for (int i = 0; i < 14; ++i)
            a.photoList->push_back(makePhoto(ConstantsKv::PathDocumentsStorage + folder,
                                             QStringLiteral("photo%1").arg(i), QColor(0x2E, 0x86, 0xAB),
                                             QSize(600, 400), QSize(300, 200)));
        QPointer<ComposerScreen> editor = w.open(std::move(a));
        ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));
        ASSERT_TRUE(runTask(editor->saving()->saveProject(false)));
        DragDropComposer::isProjectSaved = true;
        settle();
        const QByteArray stored = projectStoreBytes();
        const EditorShown before = shownBy(editor);
        ASSERT_GT(before.pages, 2u);
        ASSERT_TRUE(before.holds);

        ComposerScreen *revealed = road.walk(w, editor);
        settle();
        if (revealed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == editor.data(); }, kvWaitLimitMs));
            EXPECT_FALSE(editor->isClosed());
            EXPECT_EQ(shownBy(editor), before);
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, kvWaitLimitMs));
            EXPECT_TRUE(editorsIn(w.window.get()).empty());
            // Nor a screen of the editor that nothing leads back to.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return w.window->findChildren<MultipleView *>().isEmpty();
                },
                kvWaitLimitMs));
            EXPECT_EQ(w.navigator->depth(), 1);
        }
        EXPECT_EQ(projectStoreBytes(), stored);
        closeDialogs();
    }
}

// The old road left an editor alive over an emptied document: its "Salva"
// is refused, with a message, and the stored project stays byte for byte.
TEST_F(EditorWaysBack, SavingAnEmptiedDocumentOverStoredPagesIsRefused)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = savedBook(w, folder);
    const QByteArray stored = projectStoreBytes();
    ASSERT_TRUE(stored.contains("Libro 12"));
    ASSERT_GT(runTask(StaticFunctionComposer::LoadProject(folder))->listPagesComposer->size(), 0u);

    // What the hand-over used to leave beneath the cart: the lists emptied
    // while the editor stays.
    DragDropComposer::listFullPagesComposer = std::make_shared<ComposerPageList>();
    DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>();
    DragDropComposer::listPhotoComposerInPage = std::make_shared<KvPhotoComposerList>();
    DragDropComposer::listTextComposerInPage = std::make_shared<KvTextComposerList>();
    DragDropComposer::listKvClipartComposerInPage = std::make_shared<KvClipartComposerList>();
    DragDropComposer::isProjectSaved = false;

    editor->saving()->openSaveDialog();
    AppButton *save = inSaveDialog<AppButton>(QStringLiteral("saveProjectSave"));
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return dialogTexts().contains(StaticFunctionComposer::emptySaveRefusedText); }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    settle();
    EXPECT_FALSE(DragDropComposer::isProjectSaved);
    EXPECT_EQ(projectStoreBytes(), stored);

    // A project that never had pages is saved as before, empty or not.
    StaticFunctionComposer::SaveProjectArgs fresh;
    fresh.folderName = newFolder();
    EXPECT_TRUE(runTask(StaticFunctionComposer::SaveProject(fresh)));
    EXPECT_TRUE(runTask(StaticFunctionComposer::LoadProject(fresh.folderName)));
}

} // namespace
} // namespace editortest
