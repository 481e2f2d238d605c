// The whole application from a fresh documents folder, driven only by what a
// customer does (clicks and typing), against a lab that checks every token
// as the real backend does.

#include "MainRoadFixture.h"

using kvroad::click;
using kvroad::clickRow;
using kvroad::shown;
using kvroad::tileLabelled;
using kvroad::type;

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
