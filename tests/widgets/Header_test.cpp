/*
 * Checks the page header and what it opens: the products menu, the cart and projects buttons, the
 * account entries and the contact dialog. The fixture's tests build a header on a screen in the
 * navigator, act on it through its methods and then look at the top screen and depth, the dialogs
 * shown, the local store and the requests that the fake server got. The header reads the stored
 * customer asynchronously, so tests of the account area wait for ConstantsKv::userIsLogged or call
 * settle first. Two tests need no window, as they check plain functions on lists and strings.
 */
#include "widgets/Header/Header.h"

#include "composer/widgets/IconTextButton.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "services/EndpointCall.h"
#include "support/ScreenFixture.h"
#include "widgets/Header/ContactMessageDialog.h"
#include "widgets/Header/HeaderProductsMenu.h"
#include "widgets/Navigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

using kvscreen::dialogTitled;
using kvscreen::press;

class HeaderTest : public ScreenTest {
protected:
    // A dialog closed earlier can remain a child of the window until its deferred deletion, so the
    // visible one is picked. Returns null when opening has shown none.
    ContactMessageDialog *openContact(Header *h)
    {
        runTask(h->openDialogSendMessage());
        for (auto *d : window->findChildren<ContactMessageDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // Each call adds a screen to the navigator, which the depth checks count on. The stretch takes
    // the rest of the height, so the header stays at the top.
    Header *makeHeader(Header::Args args)
    {
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        auto *header = new Header(args, screen);
        layout->addWidget(header);
        layout->addStretch(1);
        show(screen);
        return header;
    }
    // The header's read of the stored customer done again and awaited, then
    // the change signal it marks delivered: the header shows what the store
    // holds.
    static void settle(Header *h)
    {
        runTask(h->checkUserLogged());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(HeaderTest, ModesAndFirstStartDecideWhichAreasShow)
{
    struct Case {
        HeaderMode mode;
        bool firstStart;
        bool products, projects, right, accountButton, addToCart, cart;
    };
    // Editor offers addToCart in place of the cart button, LogoAndContact leaves out products,
    // projects and account, and Cart drops just its own button. On the first start the right area
    // goes in both modes tried, and Full still has products and projects. The logo and the contact
    // button show in each row.
    const Case cases[] = {
        {HeaderMode::Full, false, true, true, true, true, false, true},
        {HeaderMode::LogoAndContact, false, false, false, true, false, false, false},
        {HeaderMode::Editor, false, false, false, true, false, true, false},
        {HeaderMode::Cart, false, true, true, true, true, false, false},
        {HeaderMode::Full, true, true, true, false, false, false, false},
        {HeaderMode::Editor, true, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        // Set before the header is made, and put back to false below, because it is a static that
        // outlives each pass of the loop.
        ConstantsKv::isFirstStart = c.firstStart;
        Header *h = makeHeader({.mode = c.mode});
        settle(h);
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " first start " << c.firstStart);
        EXPECT_EQ(h->productsMenu()->isVisibleTo(h), c.products);
        EXPECT_EQ(h->projectsButton()->isVisibleTo(h), c.projects);
        EXPECT_TRUE(h->contactButton()->isVisibleTo(h));
        EXPECT_TRUE(h->logo()->isVisibleTo(h));
        EXPECT_EQ(h->rightArea()->isVisibleTo(h), c.right);
        EXPECT_EQ(h->accountButton()->isVisibleTo(h), c.accountButton);
        EXPECT_EQ(h->addToCartButton()->isVisibleTo(h) && c.right, c.addToCart);
        EXPECT_EQ(h->cartButton()->isVisibleTo(h), c.cart);
    }
    // Projects hidden by the screen's own flag; account area as a gap.
    ConstantsKv::isFirstStart = false;
    Header *h = makeHeader({.showProjects = false, .showAccount = false});
    settle(h);
    EXPECT_FALSE(h->projectsButton()->isVisibleTo(h));
    EXPECT_TRUE(h->accountGap()->isVisibleTo(h));
    EXPECT_FALSE(h->accountButton()->isVisibleTo(h));
}

TEST_F(HeaderTest, StoredCustomerDecidesLoggedInAndName)
{
    struct Case {
        const char *what;
        std::optional<Json> customer; // none: nothing stored
        bool logged;
        QString name;
    };
    const QString name27 = QStringLiteral("Maria Antonietta Della Rosa"); // 27
    const QString name26 = name27.left(26);
    auto customer = [](Json id, Json token, std::optional<QString> name) {
        Json c = Json::object();
        if (name)
            c["name"] = name->toStdString();
        c["email"] = "m@example.test";
        c["id"] = id;
        c["token_user"] = token;
        return c;
    };
    // An identifier of 0 or an empty user token counts as logged out, even with a name stored. The
    // name of 26 characters is shown whole; the one of 27 is cut to 24, so "Maria Antonietta Della
    // Rosa" shows as "Maria Antonietta Della R".
    const Case cases[] = {
        {"nothing stored", std::nullopt, false, {}},
        {"identifier 0", customer(0, "tok", QStringLiteral("Ada")), false, {}},
        {"empty user token", customer(5, "", QStringLiteral("Ada")), false, {}},
        {"no name", customer(5, "tok", std::nullopt), true, QStringLiteral("nome utente")},
        {"27 characters", customer(5, "tok", name27), true, name27.left(24)},
        {"26 characters", customer(5, "tok", name26), true, name26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        runTask(AppLocalStorage::remove(AppLocalStorage::keys.customer));
        runTask(AppLocalStorage::remove(AppLocalStorage::keys.userToken));
        if (c.customer)
            runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.customer, *c.customer));
        // Starting from the opposite value, the wait below ends only when the flag has been
        // written anew; with the right value already there it would pass before the header's read.
        ConstantsKv::userIsLogged = !c.logged;
        Header *h = makeHeader({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return ConstantsKv::userIsLogged == c.logged; }, kvWaitLimitMs));
        settle(h);
        EXPECT_EQ(h->accountMenuBox()->isVisibleTo(h), c.logged);
        EXPECT_EQ(h->accountButton()->isVisibleTo(h), !c.logged);
        if (c.logged) {
            EXPECT_EQ(h->findChild<QLabel *>(QStringLiteral("headerUserName"))->text(), c.name);
        }
    }
}

TEST_F(HeaderTest, LogoTapFollowsModeAndSavedFlagDoubleTapShowsVersion)
{
    Header *home = makeHeader({.logoGoesHome = false});
    home->onLogoTap();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(dialogs().isEmpty());
    home->onLogoDoubleTap();
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Versione software")});
    kvscreen::closeDialogs(window.get());

    // In this mode the tap leads nowhere: had it gone home, the depth would not reach 4 further
    // down.
    Header *mode1 = makeHeader({.mode = HeaderMode::LogoAndContact});
    mode1->onLogoTap();
    EXPECT_TRUE(dialogs().isEmpty());

    // A screen beneath holds work: the navigator asks it before the home
    // comes; while it holds the way back nothing changes, and once it lets
    // the change go the home comes and the screens beneath are closed.
    struct Holding : QWidget, ScreenCloseGuard {
        int asked = 0;
        std::function<void()> goOn;
        // The first question is refused and its continuation kept. Once goOn is set the answer is
        // yes, so the change can go through if the continuation asks again.
        bool mayClose(Toward toward, std::function<void()> again) override
        {
            if (goOn)
                return true;
            ++asked;
            EXPECT_EQ(toward, Toward::Home);
            goOn = std::move(again);
            return false;
        }
    };
    auto *holding = new Holding;
    nav->push(holding);
    Header *product = makeHeader({});
    product->onLogoTap();
    // Gives a home that came too early the time to show up before the depth is checked.
    QTest::qWait(10);
    EXPECT_EQ(nav->depth(), 4);
    EXPECT_EQ(holding->asked, 1);
    ASSERT_TRUE(holding->goOn);
    holding->goOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() && nav->top()->objectName() == "homeMarker"; }, kvWaitLimitMs));
    // Nothing can go back from a home screen: the screens beneath are closed.
    EXPECT_EQ(nav->depth(), 1);

    // The header itself asks nothing, whatever the flag says.
    DragDropComposer::isProjectSaved = false;
    Header *again = makeHeader({});
    again->onLogoTap();
    EXPECT_TRUE(dialogs().isEmpty());
    // The screen of `again` lies on top of the earlier home, so the wait is not met by that one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() && nav->top()->objectName() == "homeMarker"; }, kvWaitLimitMs));
}

TEST_F(HeaderTest, ButtonsWithoutTheirScreenSayNotAvailable)
{
    Header *h = makeHeader({});
    h->openProjects();
    h->openCart();
    h->chooseAccountEntry(1);
    EXPECT_EQ(dialogs(), QStringList(3, KvNavigate::notAvailableTitle));
    EXPECT_EQ(nav->depth(), 1);

    // Once a screen registers its route, the same button opens it.
    auto table = routes();
    table.insert(KvRoutes::preorderScreen, [] {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("cartMarker"));
        return w;
    });
    nav->setRoutes(table);
    h->openCart();
    EXPECT_EQ(nav->top()->objectName(), QStringLiteral("cartMarker"));
}

TEST_F(HeaderTest, LogoutAsksThenForgetsTheCustomerEvenOffline)
{
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        // Logging out deletes the stored customer, so each round stores it again; the request list
        // is emptied so that the counts below belong to this round.
        storeAccessToken();
        storeCustomer();
        lab->clearRequests();
        reachability->interfaces =
            offline ? QList<IReachability::Kind>{} : QList<IReachability::Kind>{IReachability::Kind::Ethernet};
        reachability->hostResolves = !offline;
        Header *h = makeHeader({});
        // The header has to know its customer before an account entry is chosen. After the online
        // round the flag is false again, so in the offline round too this waits for the new
        // header's read.
        ASSERT_TRUE(QTest::qWaitFor([] { return ConstantsKv::userIsLogged; }, kvWaitLimitMs));
        const int depth = nav->depth();

        h->chooseAccountEntry(3);
        QDialog *ask = dialogTitled(window.get(), QStringLiteral("Log out"));
        ASSERT_TRUE(ask);
        EXPECT_EQ(kvscreen::bodyOf(ask), QStringLiteral("Vuoi disconnetere il tuo utente?"));
        press(ask, QStringLiteral("SI"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top()->objectName() == "homeMarker"; }, kvWaitLimitMs));

        // Offline nothing is sent, yet the store is emptied below all the same: the local logout
        // does not depend on reaching the server.
        EXPECT_EQ(lab->requestsTo("logout").size(), offline ? 0u : 1u);
        if (!offline) {
            EXPECT_EQ(lab->requestsTo("logout").front().json().value("token_user", ""), kUserToken.toStdString());
        }
        EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)));
        EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.userInfo)));
        EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.userToken)));
        EXPECT_FALSE(ConstantsKv::userIsLogged);
        // The home screen took the place of the screen that logged out.
        EXPECT_EQ(nav->depth(), 1) << depth;
        kvscreen::closeDialogs(window.get());
    }
}

TEST(HeaderProductsMenuChoices, LevelsAndChosenIdentifiers)
{
    auto cat = [](qint64 id, QString text, std::vector<CategoryModel> children = {}) {
        CategoryModel c;
        c.id = id;
        c.description = std::move(text);
        c.categories = std::move(children);
        return c;
    };
    const std::vector<CategoryModel> tree = {
        cat(1, "Home"),
        cat(2, "Libri", {cat(21, "Classici"), cat(0, "Senza id"), cat(23, "")}),
        cat(3, "Libri", {cat(31, "Altri")}),
        cat(4, "Stampe", {cat(41, "Formati")}),
    };
    // "Home" is left out, and both categories with the same description are listed.
    EXPECT_EQ(HeaderProductsMenu::firstLevel(tree), (QStringList{"Libri", "Libri", "Stampe"}));
    EXPECT_TRUE(HeaderProductsMenu::firstLevel({}).isEmpty());
    // Same description twice: the first category's children.
    EXPECT_EQ(HeaderProductsMenu::secondLevel(tree, "Libri"), (QStringList{"Classici", "Senza id", ""}));
    EXPECT_EQ(HeaderProductsMenu::chosenId(tree, "Libri", "Classici"), 21);
    // "Altri" hangs under the second "Libri", which a lookup by text does not reach. "Senza id" is
    // listed in the menu, but its id of 0 yields no choice.
    EXPECT_EQ(HeaderProductsMenu::chosenId(tree, "Libri", "Altri"), std::nullopt);
    EXPECT_EQ(HeaderProductsMenu::chosenId(tree, "Libri", "Senza id"), std::nullopt);
    EXPECT_EQ(HeaderProductsMenu::chosenId(tree, "Sparita", "Classici"), std::nullopt);
}

TEST_F(HeaderTest, ProductsMenuOpensTheListWithCategoriesOrProducts)
{
    std::vector<ProductsScreenArgs> opened;
    // Records the arguments instead of opening a real products screen. The lambda refers to the
    // local `opened`, so the vector has to stay alive while the header can open lists.
    KvOpen::setProductsOpener([&](QWidget *, const ProductsScreenArgs &a) { opened.push_back(a); });
    storeAccessToken();
    KvStaticCatalogs::KvCategories = runTask(EndpointCall::doGetCategoryList(0));
    Header *h = makeHeader({});
    h->productsMenu()->rebuildMenu();
    ASSERT_FALSE(h->productsMenu()->menu()->actions().isEmpty());

    // A sub-category without sub-categories of its own: its products.
    lab->clearRequests();
    runTask(h->productsMenu()->onTapSubMenu(QStringLiteral("Fotolibri"), QStringLiteral("Fotolibri classici")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].title, QStringLiteral("Fotolibri classici"));
    EXPECT_TRUE(opened[0].categories.empty());
    ASSERT_FALSE(opened[0].products.empty());
    EXPECT_TRUE(opened[0].subCategories.empty());
    // One choice costs two requests, so a change that adds or saves a call shows here.
    EXPECT_EQ(lab->requestsTo("get_categories").size(), 2u);

    // A choice that no longer names anything sends nothing.
    lab->clearRequests();
    // The names are resolved against the known categories first, hence no request for a name that
    // is gone.
    runTask(h->productsMenu()->onTapSubMenu(QStringLiteral("Fotolibri"), QStringLiteral("Sparita")));
    EXPECT_TRUE(lab->requestsTo("get_categories").empty());

    // A failing call is told to the customer instead of being lost.
    lab->scriptOnce("get_categories", FakeLab::Script::status(500));
    runTask(h->productsMenu()->onTapSubMenu(QStringLiteral("Fotolibri"), QStringLiteral("Fotolibri classici")));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Prodotto non configurato")});
}

TEST(ContactForm, ChecksComeInOrder)
{
    struct Case {
        QString email, message;
        std::optional<QString> refusal;
    };
    // The e-mail is checked first, so its refusal hides that of an empty message. Nine characters
    // are too few and ten are enough. The e-mail only has to be non-empty: "a" and "not an
    // address" both pass. nullopt means the form is accepted.
    const Case cases[] = {
        {"", "", QStringLiteral("Devi inserire una Email valida.")},
        {"", "un messaggio lungo", QStringLiteral("Devi inserire una Email valida.")},
        {"a", "", QStringLiteral("Devi inserire una testo valida.")},
        {"a", "123456789", QStringLiteral("il testo inserito è troppo corto.")},
        {"a", "1234567890", std::nullopt},
        {"not an address", "1234567890", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactMessageDialog::checkForm(c.email, c.message), c.refusal)
            << c.email.toStdString() << "/" << c.message.toStdString();
}

TEST_F(HeaderTest, ContactDialogSendsReasonAndMessageAndKeepsTheReason)
{
    storeAccessToken();
    Header *h = makeHeader({});
    settle(h);

    // No stored customer: the e-mail is typed; "Invia" at once is refused.
    ContactMessageDialog *dialog = openContact(h);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->emailField()->lineEdit()->isEnabled());
    EXPECT_EQ(dialog->emailField()->effectiveMaxLength(), 50);
    runTask(dialog->sendMail());
    QDialog *err = dialogTitled(window.get(), QStringLiteral("Errore segnalazione"));
    ASSERT_TRUE(err);
    EXPECT_EQ(kvscreen::bodyOf(err), QStringLiteral("Errore: - Devi inserire una Email valida."));
    press(err, QStringLiteral("OK"));
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A stored e-mail is fixed and sent; the reason chosen is kept.
    storeCustomer();
    dialog = openContact(h);
    ASSERT_TRUE(dialog);
    // No settle() after storing the customer: the dialog shows the stored address though the
    // header was built without it, so opening reads the store again.
    EXPECT_FALSE(dialog->emailField()->lineEdit()->isEnabled());
    EXPECT_EQ(dialog->emailField()->text(), QStringLiteral("mario@example.test"));
    // setCurrentIndex does not emit activated, which QComboBox sends for a choice made by the
    // user, so the test emits it by hand; index 2 is "Suggerimenti".
    dialog->reasonsField()->combo()->setCurrentIndex(2);
    Q_EMIT dialog->reasonsField()->combo()->activated(2);
    // Ten characters, the shortest message that checkForm accepts.
    QTest::keyClicks(dialog->messageField()->textEdit(), QStringLiteral("1234567890"));
    lab->clearRequests();
    runTask(dialog->sendMail());
    ASSERT_EQ(lab->requestsTo("send_internal_email").size(), 1u);
    const Json body = lab->requestsTo("send_internal_email").front().json();
    EXPECT_EQ(body.value("email_from", ""), "mario@example.test");
    // The message sent is the reason, " - " and the text, followed by a tail that starts at " -
    // [email_from"; section() cuts that tail off before the comparison.
    EXPECT_EQ(QString::fromStdString(body.value("email_message", "")).section(QStringLiteral(" - [email_from"), 0, 0),
              QStringLiteral("Suggerimenti - 1234567890"));
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Invio segnalazione")});
    kvscreen::closeDialogs(window.get());

    dialog = openContact(h);
    ASSERT_TRUE(dialog);
    // The reason outlives the dialog it was chosen in, while the message starts empty.
    EXPECT_EQ(dialog->selectedReason().description, QStringLiteral("Suggerimenti"));
    EXPECT_EQ(dialog->reasonsField()->combo()->currentText(), QStringLiteral("Suggerimenti"));
    EXPECT_TRUE(dialog->message().isEmpty());
}

} // namespace
