// The whole application from a fresh documents folder, driven only by what a
// customer does (clicks and typing), against a lab that checks every token
// as the real backend does.

#include "main/MainInit.h"

#include "composer/ChooseComposerType.h"
#include "composer/DragDropComposer.h"
#include "composer/ComposerScreen.h"
#include "composer/optionScreens/SubThemesProductScreen.h"
#include "composer/optionScreens/ThemesProductScreen.h"
#include "config/ConstantsKv.h"
#include "screens/ChooseSource.h"
#include "screens/Home/Home.h"
#include "screens/LoginScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/SendPhotosScreen.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/product/KvTileGrid.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "screens/widgets/upload/KvUploadRun.h"
#include "services/ChoosePhotos.h"
#include "support/LabFixture.h"
#include "support/KvImageFixtures.h"
#include "support/KvScreenTestUtil.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/MainMenu/MainMenu.h"
#include "widgets/Store/HomeStore.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A customer's hands: clicks on what shows, typing into what has the focus.
void click(QWidget *w)
{
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible()) << w->metaObject()->className();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void clickRow(QAbstractItemView *view, int row)
{
    ASSERT_TRUE(view);
    const QModelIndex index = view->model()->index(row, 0);
    ASSERT_TRUE(index.isValid()) << row;
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void type(QLineEdit *edit, const QString &text)
{
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTest::keyClicks(edit, text);
}

// The visible widget of `root` with this object name.
QWidget *shown(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// A clickable widget of `root` that shows a label with this text (a tile).
QWidget *tileLabelled(QWidget *root, const QString &text)
{
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == text)
            return l->parentWidget();
    return nullptr;
}

} // namespace

class MainRoad : public LabTest {
protected:
    std::unique_ptr<QWidget> window;
    MainInit *view = nullptr;
    bool menuStarted = false;
    FakeFileDialogs *files = nullptr;
    FakeUrlLauncher *urls = nullptr;
    // The customer's own photos, outside the program's folders.
    QTemporaryDir pictures;

    void SetUp() override
    {
        LabTest::SetUp();
        installRest();
    }

    void TearDown() override
    {
        if (window)
            kvscreen::closeDialogs(window.get());
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KvCartService::resetForTests();
        LabTest::TearDown();
    }

    // The platform services a whole run needs besides the lab's.
    void installRest()
    {
        KvPlatform::install(std::make_unique<FakeWindowManager>());
        KvPlatform::install(std::make_unique<FakeDeviceInfo>());
        KvPlatform::install(std::make_unique<FakeScreenInfo>());
        auto f = std::make_unique<FakeFileDialogs>();
        files = f.get();
        KvPlatform::install(std::move(f));
        auto u = std::make_unique<FakeUrlLauncher>();
        urls = u.get();
        KvPlatform::install(std::move(u));
        KvCartService::resetForTests();
    }

    // What the host does: the top-level view in a window, shown, and its
    // start sequence begun. True once the sequence and the home have ended.
    bool launch()
    {
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MainInit(window.get());
        layout->addWidget(view);
        KvWindowMetrics::setMainWindow(window.get());
        QSignalSpy finished(view, &MainInit::startSequenceFinished);
        window->show();
        view->initState();
        auto *home = qobject_cast<Home *>(nav()->top());
        if (!home)
            return false;
        // The bar exists once the home has loaded and starts on its own; it
        // answers the network only later, so listening from here on misses
        // nothing. Its rows come before its start ends: a tap meanwhile
        // would be ignored.
        QObject::connect(home, &Home::loadingFinished, home, [this, home] {
            if (home->mainMenu())
                QObject::connect(home->mainMenu(), &MainMenu::started, home, [this] { menuStarted = true; });
        });
        QSignalSpy homeDone(home, &Home::loadingFinished);
        if (finished.isEmpty() && !finished.wait(kvWaitLimitMs))
            return false;
        if (home->isLoading() && homeDone.isEmpty() && !homeDone.wait(kvWaitLimitMs))
            return false;
        return true;
    }

    Navigator *nav() const { return view->navigator(); }

    // The home's category bar has ended its start.
    bool waitMenuStarted() { return QTest::qWaitFor([&] { return menuStarted; }, kvWaitLimitMs); }

    // The screen on top when it is a W and shows.
    template <class W> W *top() const
    {
        W *found = qobject_cast<W *>(nav()->top());
        return found && found->isVisible() ? found : nullptr;
    }

    template <class W> W *waitTop(int ms = 15000)
    {
        (void)QTest::qWaitFor([&] { return top<W>(); }, ms);
        return top<W>();
    }

    // The cart on top, merged and quoted, with its way on.
    PreOrderScreen *waitCart(int ms = 15000)
    {
        PreOrderScreen *cart = waitTop<PreOrderScreen>(ms);
        if (!cart || !QTest::qWaitFor([&] { return cart->isMerged() && cart->proceedButton()->isVisible(); }, kvWaitLimitMs))
            return nullptr;
        return cart;
    }

    QStringList dialogs() const { return kvscreen::dialogTitles(window.get()); }

    // What the open dialogs say, for a failure's message.
    std::string dialogTexts() const
    {
        QStringList texts;
        for (KvModalDialog *d : kvscreen::openDialogs(window.get()))
            texts << kvscreen::titleOf(d) + QStringLiteral(": ") + kvscreen::bodyOf(d);
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    // Every request but "auth" carried the one token the lab issued.
    void expectOneTokenEverywhere()
    {
        ASSERT_EQ(lab->requestsTo("auth").size(), 1u);
        const Json token = runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken)).value_or(Json());
        ASSERT_TRUE(token.is_string());
        for (const auto &r : lab->requests()) {
            if (r.endpoint.empty() || r.endpoint == "auth")
                continue;
            const std::string sent =
                r.endpoint == "uploads" && r.part("access_token") ? r.part("access_token")->content
                                                                  : r.json().value("access_token", Json()).dump();
            EXPECT_TRUE(sent == token.get<std::string>() || sent == token.dump()) << r.endpoint << " " << sent;
        }
        EXPECT_EQ(NetworkCallUtils::refreshTokenState, 0) << "no request was refused for its token";
    }

    // Every inner page of the open project holds a photo.
    static bool innerPagesComposed()
    {
        for (const ComposerPagePtr &page : *DragDropComposer::listPagesComposer) {
            if (!page || page->page_type != 1)
                continue;
            const qint64 index = page->index.value_or(-1);
            if (std::none_of(DragDropComposer::listPhotoComposerInPage->begin(),
                             DragDropComposer::listPhotoComposerInPage->end(),
                             [index](const KvPhotoComposerPtr &e) { return e && e->indexPageContained == index; }))
                return false;
        }
        return !DragDropComposer::listPagesComposer->empty();
    }

    // Generated photos in a folder of their own, as the picker hands them.
    QStringList photos(int count)
    {
        const QString folder = pictures.path();
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            QImage image = kvfixtures::twoTone(900, 600);
            image.setPixel(i, 0, qRgb(i * 20 % 256, 40, 90));
            const QString path = folder + QStringLiteral("/vacanza_%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
            EXPECT_TRUE(image.save(path, "jpeg", 90));
            paths << path;
        }
        return paths;
    }
};

// The first start of a fresh installation, with every fixed wait at zero so
// that the home screen, its update check and the start sequence all ask for
// a token at the same moment: one authentication serves them all, nothing
// leaves without a token, nobody is logged out, and the home shows its bar.
// Run many times over, each time with a new documents folder.
class FirstStart : public MainRoad, public ::testing::WithParamInterface<int> { };

TEST_P(FirstStart, AuthenticatesOnceAndShowsTheHome)
{
    ASSERT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken)) == std::nullopt);
    ASSERT_TRUE(launch());
    auto *home = qobject_cast<Home *>(nav()->top());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitMenuStarted());
    EXPECT_FALSE(home->hasError());
    EXPECT_GT(home->mainMenu()->model()->rowCount(), 1) << "the category bar";
    EXPECT_GT(home->offers().size(), 0u) << "the offers";
    EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(lab->requestsTo("logout").empty()) << "a token just obtained is not logged out";
    expectOneTokenEverywhere();
    EXPECT_FALSE(ConstantsKv::isFirstStart);
}

INSTANTIATE_TEST_SUITE_P(FreshFolders, FirstStart, ::testing::Range(0, 8));

// From the home screen to the web shop: a photo book of twenty-four photos,
// composed automatically, saved, put into the cart, ordered after logging in.
TEST_F(MainRoad, PhotoBookFromHomeToTheWebShop)
{
    ASSERT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.accessToken)) == std::nullopt);
    ASSERT_TRUE(launch());
    auto *home = qobject_cast<Home *>(nav()->top());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitMenuStarted());

    // The bar's "Fotolibri" tab, then its one sub-category.
    MainMenu *menu = home->mainMenu();
    int tab = -1;
    for (int i = 0; i < menu->model()->rowCount(); ++i)
        if (menu->model()->categories()[size_t(i)].description == QStringLiteral("Fotolibri"))
            tab = i;
    ASSERT_GE(tab, 0);
    clickRow(menu->tabs(), tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->categories().empty() && home->store()->isVisible(); }, kvWaitLimitMs));
    clickRow(home->store()->grid(), 0);

    // The products, and the photo book's sheet.
    auto *products = waitTop<ProductsScreen>();
    ASSERT_TRUE(products);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !products->isLoading() && !products->shownList().empty(); }, kvWaitLimitMs));
    int book = -1;
    for (size_t i = 0; i < products->shownList().size(); ++i)
        if (products->shownList()[i].id == 101)
            book = int(i);
    ASSERT_GE(book, 0);
    clickRow(products->grid(), book);
    auto *sheet = waitTop<ProductSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isLoading(); }, kvWaitLimitMs));
    ASSERT_FALSE(sheet->hasFailed());

    // The square variant has themes: a theme, all its backgrounds, on.
    ASSERT_GE(sheet->variantButtons().size(), 2);
    click(sheet->variantButtons()[1]);
    auto *themes = waitTop<ThemesProductScreen>();
    ASSERT_TRUE(themes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !themes->isLoading(); }, kvWaitLimitMs));
    ASSERT_TRUE(themes->themes() && !themes->themes()->empty());
    clickRow(themes->grid(), 0);
    auto *backgrounds = waitTop<SubThemesProductScreen>();
    ASSERT_TRUE(backgrounds);
    if (!backgrounds->selection().allSelected())
        click(backgrounds->selectAllButton());
    ASSERT_TRUE(backgrounds->proseguiButton()->isEnabled());
    click(backgrounds->proseguiButton());

    // Enough photos from the disk for the automatic composition: two a page.
    auto *source = waitTop<ChooseSource>();
    ASSERT_TRUE(source);
    files->pickedImages = photos(24);
    click(source->getMyDeviceButton());

    // The import, then the automatic composition.
    auto *choice = waitTop<ChooseComposerType>(60000);
    ASSERT_TRUE(choice) << (nav()->top() ? nav()->top()->metaObject()->className() : "none");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !choice->isLoading(); }, kvWaitLimitMs));
    click(tileLabelled(choice, QStringLiteral("AUTOCOMPOSIZIONE")));
    auto *editor = waitTop<ComposerScreen>();
    ASSERT_TRUE(editor) << dialogTexts();
    // The editor asks before composing; yes, and every inner page gets
    // photos. The layouts are drawn at random: now and then the last pages
    // get one photo each and a few photos stay in the tray.
    const QString compose = QStringLiteral("Autocomposizione");
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), compose, 60000)) << dialogTexts();
    ASSERT_TRUE(kvscreen::press(kvscreen::dialogTitled(window.get(), compose), QStringLiteral("SI")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && innerPagesComposed(); }, 60000));
    const size_t placed = DragDropComposer::listPhotoComposerInPage->size();
    EXPECT_TRUE(dialogs().isEmpty()) << dialogTexts();

    // Saved under a name of the customer's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(editor, QStringLiteral("saveButton")); }, kvWaitLimitMs));
    click(shown(editor, QStringLiteral("saveButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QLineEdit *>(QStringLiteral("saveProjectName")); },
                                5000));
    type(window->findChild<QLineEdit *>(QStringLiteral("saveProjectName")), QStringLiteral("Vacanze al mare"));
    click(window->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave")));
    ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));

    // Into the cart. The automatic composition leaves the cover to the customer, and the
    // check before the cart says so; the customer goes on all the same.
    click(shown(window.get(), QStringLiteral("headerAddToCart")));
    const QString warning = QStringLiteral("Attenzione!!!");
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), warning, 30000)) << dialogTexts();
    KvModalDialog *check = kvscreen::dialogTitled(window.get(), warning);
    EXPECT_TRUE(kvscreen::bodyOf(check).startsWith(QStringLiteral("Copertina: incompleta\n")))
        << kvscreen::bodyOf(check).toStdString();
    ASSERT_TRUE(kvscreen::press(check, QStringLiteral("SI")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return top<PreOrderScreen>() || !dialogs().isEmpty(); }, 120000));
    PreOrderScreen *cart = waitCart();
    ASSERT_TRUE(cart) << dialogTexts();

    // Nobody is logged in: the login takes the cart's place.
    click(cart->proceedButton());
    auto *login = waitTop<LoginScreen>();
    ASSERT_TRUE(login);
    click(login->emailButton());
    LoginKelvora *panel = login->emailPanel();
    type(panel->emailInput()->lineEdit(), QStringLiteral("demo@kelvora.example"));
    click(panel->checkButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 2; }, kvWaitLimitMs));
    type(panel->passwordInput()->lineEdit(), QStringLiteral("demo1234"));
    click(panel->loginButton());

    // Back at the cart, logged in; the upload replaces it.
    cart = waitCart();
    ASSERT_TRUE(cart);
    EXPECT_FALSE(nav()->routeStack().contains(KvRoutes::loginScreen));
    click(cart->proceedButton());
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), QStringLiteral("Invio foto al server")));
    ASSERT_TRUE(kvscreen::press(kvscreen::dialogTitled(window.get(), QStringLiteral("Invio foto al server")),
                                QStringLiteral("SI")));
    auto *upload = waitTop<SendPhotosScreen>();
    ASSERT_TRUE(upload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return upload->run()->cartDone() || !dialogs().isEmpty(); }, 120000));
    ASSERT_TRUE(upload->run()->cartDone()) << dialogTexts();

    // The web shop's cart opened in the browser; the local cart is empty.
    ASSERT_EQ(urls->opened.size(), 1);
    EXPECT_TRUE(urls->opened.front().path().startsWith(QStringLiteral("/shop/cart/")));
    ASSERT_EQ(lab->requestsTo("insert_into_cart").size(), 1u);
    const Json order = lab->requestsTo("insert_into_cart").front().json()["preorder_list"];
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]["kv_photos"].size(), placed + 2) << "the photos placed, the archive and the converted project";
    EXPECT_TRUE(runTask(AppLocalStorage::getListPreOrders()).empty());
    expectOneTokenEverywhere();
}
