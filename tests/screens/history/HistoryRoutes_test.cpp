/*
 * Drives the header entries, the named routes and the home buttons through the application's own
 * route table, with just the home swapped for a bare marker widget. The fixture supplies that
 * table to the navigator, and the tests then look at the screen on top of the stack. The
 * breadcrumb trail and the promotion list are static state shared with the screens, so a test sets
 * them before it navigates. A screen beneath may hold up the way home, and the change then goes on
 * through the continuation it was given.
 */
#include "support/ScreenFixture.h"

#include "main/MainInit.h"
#include "screens/AccountProfileScreen.h"
#include "screens/ActivePromotionsListScreen.h"
#include "screens/MyOrdersListScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/ProjectScreen.h"
#include "screens/PromotionsScreen.h"
#include "widgets/Header/Header.h"
#include "widgets/KvNavigate.h"

#include <QToolButton>

namespace {

class HistoryRoutesTest : public ScreenTest {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        auto table = MainInit::routeTable();
        // QHash::insert replaces the value of a key already present, so this builder takes the
        // place of the application's home and the other routes stay as they are.
        table.insert(KvRoutes::home, [] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("homeMarker"));
            return w;
        });
        return table;
    }
};

// The header's entries reach the history screens through the application's
// own route table.
TEST_F(HistoryRoutesTest, HeaderEntriesAndNamedRoutesOpenTheHistoryScreens)
{
    storeAccessToken();
    storeCustomer();
    auto *header = show(new Header({}));
    header->openProjects();
    EXPECT_NE(qobject_cast<ProjectScreen *>(nav->top()), nullptr);
    header->chooseAccountEntry(1);
    EXPECT_NE(qobject_cast<MyOrdersListScreen *>(nav->top()), nullptr);
    header->chooseAccountEntry(2);
    EXPECT_NE(qobject_cast<ActivePromotionsListScreen *>(nav->top()), nullptr);
    EXPECT_TRUE(dialogs().isEmpty());

    EXPECT_NE(qobject_cast<MyOrdersListScreen *>(nav->pushNamed(KvRoutes::myOrdersList)), nullptr);
    PromotionModel p;
    p.promotionCode = QStringLiteral("A1");
    // The route takes no list as an argument, so the static one must be filled before pushNamed;
    // its one promotion is what the size check below counts.
    StaticBreadCrumpManager::promotionList = {p};
    auto *promotions = qobject_cast<PromotionsScreen *>(nav->pushNamed(KvRoutes::promotionsScreen));
    ASSERT_NE(promotions, nullptr);
    EXPECT_EQ(promotions->promotions().size(), 1u);
}

// The home buttons of the cart, the account and the orders list empty the
// breadcrumb trail once the home is there. While a screen beneath holds the
// way home (an editor asking about unsaved work), the trail stays whole for
// the customer who stays; once the screen lets the change go, the home
// comes and the trail is emptied.
TEST_F(HistoryRoutesTest, HomeButtonsEmptyTheTrailOnlyOnceTheHomeComes)
{
    storeAccessToken();
    storeCustomer();
    // Refuses the first request to close and keeps its continuation; once goOn is set, a later
    // request is granted. A new instance per road therefore starts by refusing.
    struct Holding : QWidget, ScreenCloseGuard {
        std::function<void()> goOn;
        bool mayClose(Toward, std::function<void()> again) override
        {
            if (goOn)
                return true;
            goOn = std::move(again);
            return false;
        }
    };
    const QList<StaticRouteBreadCrump> trail = {{QStringLiteral("Categoria"), KvRoutes::productsScreen},
                                                {QStringLiteral("Scheda prodotto"), KvRoutes::productSheet}};
    struct Road {
        const char *what;
        std::function<void(Navigator *)> take;
    };
    const Road roads[] = {
        {"the cart's house",
         [](Navigator *n) {
             auto *cart = new PreOrderScreen({});
             n->push(cart, KvRoutes::preorderScreen);
             cart->goHome();
         }},
        {"the account's house",
         [](Navigator *n) {
             auto *account = new AccountProfileScreen();
             n->push(account);
             account->findChild<QToolButton *>(QStringLiteral("accountHomeButton"))->click();
         }},
        {"the orders list's house",
         [](Navigator *n) {
             auto *orders = new MyOrdersListScreen();
             n->push(orders);
             orders->goHome();
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.what);
        auto *holding = new Holding;
        nav->push(holding);
        // Set again for each road, since the previous one ended with the trail emptied.
        StaticBreadCrumpManager::listRoute = trail;
        road.take(nav);
        QTest::qWait(10);
        // Without this, a button that did nothing would also leave the trail whole and pass the
        // two checks below.
        ASSERT_TRUE(holding->goOn) << "the screen beneath was asked";
        EXPECT_NE(nav->top()->objectName(), QStringLiteral("homeMarker"));
        EXPECT_EQ(StaticBreadCrumpManager::listRoute, trail) << "the customer stays, with the trail";
        // goOn stays set, so the guard says yes if it is asked again.
        holding->goOn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top()->objectName() == QLatin1String("homeMarker"); },
                                    kvWaitLimitMs));
        EXPECT_TRUE(StaticBreadCrumpManager::listRoute.isEmpty());
    }
}

} // namespace
