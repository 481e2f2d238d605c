// Every screen that asks the lab for something, with the lab failing in each
// of the ways it can (an HTTP error, a broken reply, the lab gone): a worded
// message shows, and the customer can still go back or home.

#include "support/ScreenFixture.h"

#include "composer/DragDropComposer.h"
#include "composer/optionScreens/ThemesProductScreen.h"
#include "screens/ActivePromotionsListScreen.h"
#include "screens/Home/Home.h"
#include "screens/LoginScreen.h"
#include "screens/MyOrdersListScreen.h"
#include "screens/OrderDetail.h"
#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/product/KvTileGrid.h"
#include "utils/KvAccessToken.h"
#include "widgets/Header/Header.h"
#include "widgets/MainMenu/MainMenu.h"
#include "widgets/Project/HomePoject.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The first two faults are scripted for the endpoints a case names; LabGone stops the whole lab,
// so calls to other endpoints fail with it.
enum class Fault { HttpError, BrokenReply, LabGone };

const char *nameOf(Fault f)
{
    switch (f) {
    case Fault::HttpError:
        return "HTTP 500";
    case Fault::BrokenReply:
        return "a broken reply";
    case Fault::LabGone:
        return "the lab stopped";
    }
    // Each enumerator returns above; this keeps a value on the path after the switch.
    return "";
}

// How the customer leaves a screen after its failure.
enum class WayOut {
    LogoHome, // the header's logo opens the home
    BackArrow, // the screen's back arrow pops it
    Retry, // the home's own retry opens a new home
    StayHome, // the home stays usable under its header
};

// One row of the test's table, run once with each fault. The way out depends on the screen alone,
// not on the fault, so a screen must offer the same exit however the lab failed.
struct ScreenCase {
    const char *name;
    // The endpoints that fail.
    std::vector<std::string> endpoints;
    // Opens the screen (and does what makes it ask) on top of the first one.
    std::function<QWidget *()> open;
    WayOut way;
};

} // namespace

// Real Home, order and promotion screens run here against a fake lab that can be made to fail. A
// pass goes inflict, open, waitMessage, way out, mend; the mending matters because the lab, the
// stored session and the static caches are shared by the passes that follow.
class NoDeadEnd : public ScreenTest {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        // insert replaces a builder the base may already have for a name. The preorder route,
        // where the login case is sent afterwards, gets a plain marker in place of the real
        // screen.
        auto all = ScreenTest::routes();
        all.insert(KvRoutes::home, [] { return new Home(); });
        all.insert(KvRoutes::myOrdersList, [] { return new MyOrdersListScreen(); });
        all.insert(KvRoutes::activePromotions, [] { return new ActivePromotionsListScreen(); });
        all.insert(KvRoutes::preorderScreen, [] { return marker(QStringLiteral("cartMarker")); });
        return all;
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        // With false the lab that the base SetUp prepared stays; just the session and the static
        // state are put back.
        restartLab(false);
        // No editor is open: the logo goes home without asking.
        DragDropComposer::isProjectSaved = true;
    }

    // A new lab in place of one a case stopped, with the fixture's customer
    // logged in.
    void restartLab(bool fresh = true)
    {
        // Connections are closed before the new lab starts, so none kept open to the stopped one
        // is used again.
        if (fresh) {
            NetworkCallUtils::closeConnections();
            startLab();
        }
        // The session is written afresh because cases take it apart: the home start removes the
        // access token, the login removes the customer and clears userIsLogged.
        storeAccessToken();
        storeCustomer();
        ConstantsKv::userIsLogged = true;
        NetworkCallUtils::resetForTests();
        KvStaticCatalogs::resetForTests();
    }

    // Must run before the screen opens, since opening is what sends the request. Scripts stay in
    // force until clearScripts, and a stopped lab stays down until restartLab.
    void inflict(Fault fault, const std::vector<std::string> &endpoints)
    {
        for (const std::string &endpoint : endpoints) {
            // The 500 carries a body that is valid JSON, so the status alone makes the reply a
            // failure.
            if (fault == Fault::HttpError)
                lab->script(endpoint, FakeLab::Script::status(500, "{}"));
            else if (fault == Fault::BrokenReply)
                lab->script(endpoint, FakeLab::Script::malformedBody());
        }
        if (fault == Fault::LabGone)
            lab->stop();
    }

    // The one message on screen, with words in it.
    KvModalDialog *waitMessage()
    {
        // The wait's own result is dropped: on a timeout the last poll has left found null, and
        // the caller asserts on that. With several dialogs open the last of the list is taken.
        KvModalDialog *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                const auto open = kvscreen::openDialogs(window.get());
                found = open.isEmpty() ? nullptr : open.back();
                return found != nullptr;
            }, kvWaitLimitMs);
        return found;
    }

    static Header *headerOf(QWidget *screen)
    {
        const auto headers = screen->findChildren<Header *>();
        return headers.isEmpty() ? nullptr : headers.front();
    }

    // The arrow is known by its tooltip, so a change of that wording must be made here too. Hidden
    // buttons are passed over, and null means the screen shows none.
    static QToolButton *backArrowOf(QWidget *screen)
    {
        for (QToolButton *b : screen->findChildren<QToolButton *>())
            if (b->isVisible() && b->toolTip() == QStringLiteral("Indietro"))
                return b;
        return nullptr;
    }

    // Looks at the type of the top screen, not its route name, so a Home pushed in any way counts.
    bool homeOnTop() const { return qobject_cast<Home *>(nav->top()) != nullptr; }
};

TEST_F(NoDeadEnd, EveryScreenThatAsksTheLabSaysWhatWentWrongAndLetsTheCustomerOn)
{
    // Each open function returns the screen whose exit is tested, already asking the lab. Where
    // opening alone sends no request, as for the products list and the login, it also does the
    // customer's next step.
    const ScreenCase cases[] = {
        {"home start", {"auth"},
         [this]() -> QWidget * {
             // Without a stored token the home has to ask for one, which brings it to the failing
             // auth endpoint.
             runTask(AppLocalStorage::remove(AppLocalStorage::keys.accessToken));
             return nav->pushNamed(KvRoutes::home);
         },
         WayOut::Retry},
        {"category bar", {"get_categories"}, [this]() -> QWidget * { return nav->pushNamed(KvRoutes::home); },
         WayOut::StayHome},
        {"products list", {"get_categories"},
         [this]() -> QWidget * {
             CategoryModel books;
             books.id = 11;
             books.description = QStringLiteral("Fotolibri classici");
             auto *list = new ProductsScreen({{books}, {}, {}, QStringLiteral("Fotolibri")});
             nav->push(list);
             // Launched and not awaited: the test has to go on to waitMessage while the request is
             // still under way.
             kvLaunch(list->onTapItemProduct(books), "test");
             return list;
         },
         WayOut::LogoHome},
        {"product sheet", {"get_product"},
         [this]() -> QWidget * {
             auto *sheet = new ProductSheet({101, QStringLiteral("category"), std::nullopt});
             nav->push(sheet);
             return sheet;
         },
         WayOut::LogoHome},
        {"themes", {"get_product_design"},
         [this]() -> QWidget * {
             ThemesProductScreen::Args a;
             a.product.id = 101;
             a.variant.idProduct = 1012;
             auto *themes = new ThemesProductScreen(a);
             nav->push(themes);
             return themes;
         },
         WayOut::LogoHome},
        {"login", {"login"},
         [this]() -> QWidget * {
             // The customer has to be logged out before LoginScreen is built. The route in its
             // arguments is where a successful login would lead.
             runTask(AppLocalStorage::remove(AppLocalStorage::keys.customer));
             ConstantsKv::userIsLogged = false;
             auto *login = new LoginScreen(LoginScreen::Args{KvRoutes::preorderScreen});
             nav->push(login, KvRoutes::loginScreen);
             // The click has to create the e-mail panel at once, since the next line reads it
             // without waiting.
             login->emailButton()->click();
             LoginKelvora *panel = login->emailPanel();
             panel->emailInput()->lineEdit()->setText(QStringLiteral("demo@kelvora.example"));
             panel->passwordInput()->lineEdit()->setText(QStringLiteral("demo1234"));
             kvLaunch(panel->effettualoginKv(), "test");
             return login;
         },
         WayOut::LogoHome},
        {"orders", {"get_order_list"},
         [this]() -> QWidget * { return nav->pushNamed(KvRoutes::myOrdersList); }, WayOut::LogoHome},
        {"order detail", {"get_orderdetails"},
         [this]() -> QWidget * {
             auto *detail = new OrderDetail(OrderDetail::Args{7001});
             nav->push(detail);
             return detail;
         },
         WayOut::LogoHome},
        {"promotions of the customer", {"get_custom_promotions"},
         [this]() -> QWidget * { return nav->pushNamed(KvRoutes::activePromotions); }, WayOut::LogoHome},
    };
    for (const ScreenCase &c : cases) {
        // Nine screens by three faults make 27 passes, each leaving a working lab behind so that
        // their order does not matter.
        for (const Fault fault : {Fault::HttpError, Fault::BrokenReply, Fault::LabGone}) {
            SCOPED_TRACE(std::string(c.name) + " / " + nameOf(fault));
            // Where the customer was before.
            if (nav->depth() == 0)
                nav->push(new QWidget);
            inflict(fault, c.endpoints);
            QWidget *screen = c.open();
            ASSERT_TRUE(screen);

            KvModalDialog *message = waitMessage();
            ASSERT_TRUE(message) << "no message";
            // Trimmed, so a message made of blanks counts as no words.
            EXPECT_FALSE(kvscreen::bodyOf(message).trimmed().isEmpty());
            EXPECT_FALSE(kvscreen::titleOf(message).trimmed().isEmpty());
            // The message goes first: an open modal dialog would keep the mouse click from the
            // header behind it.
            kvscreen::closeDialogs(window.get());

            switch (c.way) {
            case WayOut::LogoHome: {
                Header *header = headerOf(screen);
                ASSERT_TRUE(header);
                // Checked before the click, so that a logo set not to open the home fails here and
                // not as a timeout below.
                ASSERT_TRUE(header->args().logoGoesHome);
                QTest::mouseClick(header->logo(), Qt::LeftButton);
                EXPECT_TRUE(QTest::qWaitFor([&] { return homeOnTop(); }, kvWaitLimitMs));
                break;
            }
            case WayOut::BackArrow: {
                QToolButton *back = backArrowOf(screen);
                ASSERT_TRUE(back);
                // Read before the click; the pop is expected by the time click returns, with no
                // wait.
                const int depth = nav->depth();
                back->click();
                EXPECT_EQ(nav->depth(), depth - 1);
                break;
            }
            case WayOut::Retry: {
                auto *home = qobject_cast<Home *>(screen);
                ASSERT_TRUE(home);
                EXPECT_TRUE(home->errorView()->isVisible());
                ASSERT_TRUE(home->retryButton()->isVisible());
                // The home's update check asks for a token of its own once
                // the home's attempt has failed: the click must not share an
                // attempt begun before the lab was mended.
                ASSERT_TRUE(QTest::qWaitFor([] { return !KvAccessToken::authenticating(); }, kvWaitLimitMs));
                // A scripted fault is lifted by clearScripts, but a stopped lab needs a new one
                // before the retry can succeed.
                if (fault == Fault::LabGone)
                    restartLab();
                lab->clearScripts();
                home->retryButton()->click();
                // The new home is expected on top as soon as click returns, and as another object
                // than the failed one.
                auto *again = qobject_cast<Home *>(nav->top());
                ASSERT_TRUE(again);
                EXPECT_NE(again, home);
                // Its start may have ended inside the click already.
                QSignalSpy done(again, &Home::loadingFinished);
                // The spy is set up before isLoading is read, so a start that ends in between is
                // not missed.
                ASSERT_TRUE(!again->isLoading() || caughtOrWait(done));
                EXPECT_FALSE(again->hasError());
                // Its bar loads too, before the next case breaks the lab.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] {
                        return again->mainMenu() && again->mainMenu()->model()->rowCount() > 1
                            && !again->mainMenu()->model()->busy();
                    },
                    kvWaitLimitMs));
                break;
            }
            case WayOut::StayHome: {
                auto *home = qobject_cast<Home *>(screen);
                ASSERT_TRUE(home);
                // The category bar's failure is not the home's: once loaded, the home has no error
                // and still shows its header and projects.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !home->isLoading(); }, kvWaitLimitMs));
                EXPECT_FALSE(home->hasError());
                EXPECT_TRUE(home->header()->isVisible());
                EXPECT_TRUE(home->projects() && home->projects()->isVisible());
                break;
            }
            }
            // Screens opened on the way out ask the lab too, and while it is still broken they may
            // show messages of their own.
            kvscreen::closeDialogs(window.get());
            if (fault == Fault::LabGone)
                restartLab();
            lab->clearScripts();
            // The stack is unwound for the next pass, which puts a plain widget underneath if
            // nothing is left.
            nav->popUntil({});
        }
    }
}
