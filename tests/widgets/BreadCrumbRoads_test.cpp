// The breadcrumb trail on the roads home, with the real home screen (which
// adds its crumb as it is built) and a screen beneath that guards work.

#include "screens/Home/Home.h"
#include "screens/PreOrderScreen.h"
#include "support/ScreenFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

using Names = std::vector<std::string>;

const StaticRouteBreadCrump kHome{QStringLiteral("Home"), KvRoutes::home};
const StaticRouteBreadCrump kCategoria{QStringLiteral("Categoria"), KvRoutes::productsScreen};
const StaticRouteBreadCrump kScheda{QStringLiteral("Scheda prodotto"), KvRoutes::productSheet};

// The trail by its names, readable in a failure.
Names trailNow()
{
    Names out;
    for (const StaticRouteBreadCrump &c : std::as_const(StaticBreadCrumpManager::listRoute))
        out.push_back(c.name.toStdString());
    return out;
}

// A screen holding work: it holds back every change that would close it
// until its customer lets it go (`letGo`); dropping the change is "NO".
struct Holding : QWidget, ScreenCloseGuard {
    int asked = 0;
    std::function<void()> goOn;
    bool letGoNow = false;
    bool mayClose(Toward, std::function<void()> again) override
    {
        if (letGoNow)
            return true;
        ++asked;
        goOn = std::move(again);
        return false;
    }
    void stay() { goOn = {}; }
    void letGo()
    {
        letGoNow = true;
        if (auto go = std::exchange(goOn, {}))
            go();
    }
};

class BreadCrumbRoads : public ScreenTest {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        return {{KvRoutes::home, [] { return new Home(); }},
                {KvRoutes::productsScreen, [] { return row(kCategoria); }}};
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
    }

    // A screen showing the breadcrumb row with `crumb`, as the catalogue
    // screens build theirs.
    static QWidget *row(const StaticRouteBreadCrump &crumb)
    {
        auto *screen = new QWidget;
        screen->setObjectName(crumb.name);
        new BreadCrumpKv(crumb, screen);
        return screen;
    }
    BreadCrumpKv *pushRow(const StaticRouteBreadCrump &crumb)
    {
        QWidget *screen = row(crumb);
        nav->push(screen);
        return screen->findChild<BreadCrumpKv *>();
    }

    // The home on top once it has come, its start ended.
    Home *homeOnTop()
    {
        Home *home = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (home = qobject_cast<Home *>(nav->top())) != nullptr; },
                                    kvWaitLimitMs));
        if (home && home->isLoading() && !home->hasError()) {
            QSignalSpy finished(home, &Home::loadingFinished);
            EXPECT_TRUE(finished.wait(kvWaitLimitMs));
        }
        return home;
    }

    // Every crumb named "Home" that a row shows can be chosen.
    static void expectEveryHomeCanBeChosen(BreadCrumpKv *crumbs)
    {
        for (QPushButton *item : crumbs->items())
            if (item->text() == kHome.name) {
                EXPECT_TRUE(item->isEnabled()) << "a \"Home\" crumb that cannot be clicked";
            }
    }
};

// "Home" chosen in the trail while a screen beneath holds work: the customer
// who stays keeps the trail, and the back arrow still leads back; once the
// work is let go, the home comes and the trail starts again at it.
TEST_F(BreadCrumbRoads, ChosenHomeKeepsTheTrailUntilTheHomeComes)
{
    auto *holding = new Holding;
    nav->push(holding);
    StaticBreadCrumpManager::listRoute = {kHome, kCategoria};
    BreadCrumpKv *crumbs = pushRow(kScheda);
    const Names trail{"Home", "Categoria", "Scheda prodotto"};
    ASSERT_EQ(trailNow(), trail);

    crumbs->choose(0);
    EXPECT_EQ(holding->asked, 1);
    EXPECT_EQ(trailNow(), trail) << "nothing is cut while the question is open";
    holding->stay();
    EXPECT_EQ(trailNow(), trail) << "\"NO\": the trail as it was";
    EXPECT_EQ(nav->top()->objectName().toStdString(), "Scheda prodotto");

    QTest::mouseClick(crumbs->backArrow(), Qt::LeftButton);
    EXPECT_EQ(nav->top()->objectName().toStdString(), "Categoria") << "the back arrow still works";
    EXPECT_EQ(trailNow(), (Names{"Home", "Categoria"}));

    // The back arrow's way home is held the same way.
    BreadCrumpKv *list = nav->top()->findChild<BreadCrumpKv *>();
    ASSERT_TRUE(list);
    list->goBack();
    EXPECT_EQ(holding->asked, 2);
    holding->stay();
    EXPECT_EQ(trailNow(), (Names{"Home", "Categoria"}));

    crumbs->choose(0);
    EXPECT_EQ(holding->asked, 3);
    holding->letGo();
    ASSERT_TRUE(homeOnTop());
    EXPECT_EQ(trailNow(), Names{"Home"}) << "the trail starts again at the new home";
    EXPECT_EQ(nav->depth(), 1);
}

// After a house button's road, the trail starts at the home, so that the
// header's way home later cannot append a "Home" behind the customer's
// crumbs, where it would stand last on a product list and be unclickable.
TEST_F(BreadCrumbRoads, AfterAHouseButtonTheTrailStartsAtTheHome)
{
    StaticBreadCrumpManager::listRoute = {kHome, kCategoria, kScheda};
    auto *cart = new PreOrderScreen({});
    nav->push(cart, KvRoutes::preorderScreen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart->isMerged(); }, kvWaitLimitMs));
    cart->goHome();
    ASSERT_TRUE(homeOnTop());
    EXPECT_EQ(trailNow(), Names{"Home"});

    // Down the catalogue again, then home through the header's logo, which
    // leaves the trail alone, then a product list.
    expectEveryHomeCanBeChosen(pushRow(kCategoria));
    expectEveryHomeCanBeChosen(pushRow(kScheda));
    KvNavigate::goHome(nav->top());
    ASSERT_TRUE(homeOnTop());
    BreadCrumpKv *list = pushRow(kCategoria);
    expectEveryHomeCanBeChosen(list);
    ASSERT_FALSE(list->items().isEmpty());
    EXPECT_EQ(list->items().front()->text().toStdString(), "Home");
}

} // namespace
