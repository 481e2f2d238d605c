/*
 * Checks Navigator's screen stack and the breadcrumb trail that BreadCrumpKv rows show and cut.
 * The Navigator tests push plain labels as screens, then compare depth, route names, results and
 * object lifetime after each pop, replace or close. The breadcrumb tests go through
 * StaticBreadCrumpManager, whose static list outlives any single test, so their fixture resets it
 * each time. The last test looks at the application's own route table and at the stack a new
 * MainInit starts with. Results that arrive through coroutines need a running event loop, which is
 * why some steps are queued on a timer first.
 */
#include "support/KvTestReset.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/Navigator.h"

#include "main/MainInit.h"
#include "screens/Home/Home.h"
#include "support/KvTestUtil.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The label is created without a parent, so whoever receives it must take ownership. In most tests
// a Navigator does so when the screen is pushed.
QWidget *screen(const QString &name)
{
    auto *w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

TEST(NavigatorTest, ScreensBeneathStayAliveAndResultsReachTheirAwaiter)
{
    Navigator nav;
    QPointer<QWidget> first = screen(QStringLiteral("first"));
    nav.push(first);
    EXPECT_FALSE(nav.pop()) << "the first screen is never popped";

    QPointer<QWidget> dialogScreen = screen(QStringLiteral("chooser"));
    // Queued before the push, because runTask blocks until the task ends. The lambda runs once the
    // event loop spins, when the chooser is already on top, and its pop supplies the value that
    // ends the wait.
    QTimer::singleShot(0, &nav, [&] {
        EXPECT_EQ(nav.top(), dialogScreen.data());
        EXPECT_TRUE(first) << "the screen beneath stays alive";
        nav.pop(QStringLiteral("chosen"));
    });
    const QVariant result = runTask(nav.pushForResult(dialogScreen));
    EXPECT_EQ(result.toString(), QStringLiteral("chosen"));
    EXPECT_EQ(nav.top(), first.data());
    EXPECT_EQ(nav.currentWidget(), first.data());
    // Deferred deletes are normally handled by an event loop, and none is running here. Sending
    // them by hand lets the QPointer become null before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialogScreen) << "a popped screen is released";
}

TEST(NavigatorTest, ReplacePopUntilAndNamedRoutes)
{
    Navigator nav;
    int homesBuilt = 0;
    // The home builder counts its calls, so the test can tell a newly built screen from one that
    // was reused.
    nav.setRoutes({{QStringLiteral("/home"),
                    [&] {
                        ++homesBuilt;
                        return screen(QStringLiteral("home"));
                    }},
                   {QStringLiteral("/b"), [] { return screen(QStringLiteral("b")); }}});
    ASSERT_NE(nav.pushNamed(QStringLiteral("/home")), nullptr);
    // An unknown name gives null and leaves the stack alone, so the depth stays at 1.
    EXPECT_EQ(nav.pushNamed(QStringLiteral("/nowhere")), nullptr);
    EXPECT_EQ(nav.depth(), 1);

    nav.pushNamed(QStringLiteral("/b"));
    nav.push(screen(QStringLiteral("c")));
    // Only the top entry changes: /home, /b and the unnamed c become /home, /b and /d, so the
    // depth stays at 3.
    nav.replace(screen(QStringLiteral("d")), QStringLiteral("/d"));
    EXPECT_EQ(nav.routeStack(), (QStringList{QStringLiteral("/home"), QStringLiteral("/b"), QStringLiteral("/d")}));

    // Opening by name always puts a new screen on top.
    nav.pushNamed(QStringLiteral("/home"));
    EXPECT_EQ(homesBuilt, 2);
    EXPECT_EQ(nav.depth(), 4);

    // The stack is /home, /b, /d, /home. Popping stops at /b and keeps it, which leaves two
    // entries.
    nav.popUntilRoute(QStringLiteral("/b"));
    EXPECT_EQ(nav.routeStack(), (QStringList{QStringLiteral("/home"), QStringLiteral("/b")}));
    // An empty predicate matches no screen, so popping runs down to the first screen, which stays.
    nav.popUntil({});
    EXPECT_EQ(nav.depth(), 1);
}

TEST(NavigatorTest, ReplacedScreenAwaiterGetsNoResult)
{
    Navigator nav;
    nav.push(screen(QStringLiteral("root")));
    // The replacement happens while the result is still awaited. The awaiter must be resumed all
    // the same, or runTask would never return. It gets an invalid QVariant, which a caller can
    // tell from a chosen value.
    QTimer::singleShot(0, &nav, [&] { nav.replace(screen(QStringLiteral("other"))); });
    const QVariant result = runTask(nav.pushForResult(screen(QStringLiteral("asks"))));
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(nav.depth(), 2);
}

// Gives each breadcrumb test an empty trail and helpers to fill and read it. The trail is static,
// so crumbs left by one test would otherwise show up in the next.
class BreadCrumbs : public ::testing::Test {
protected:
    void SetUp() override { kvResetForTests(); }
    void TearDown() override { StaticBreadCrumpManager::resetForTests(); }

    static QStringList names()
    {
        QStringList out;
        for (const auto &c : StaticBreadCrumpManager::listRoute)
            out << c.name;
        return out;
    }
    static void setTrail(const QStringList &trail)
    {
        // Clears the trail first, so that one case in a table does not build on the crumbs of the
        // case before. Each crumb's route is its name in lower case after a slash: Home is stored
        // with /home.
        StaticBreadCrumpManager::SetInizialRoute();
        for (const QString &n : trail)
            StaticBreadCrumpManager::AddRoute({n, QStringLiteral("/") + n.toLower()});
    }
};

TEST_F(BreadCrumbs, TrailRules)
{
    // One row of the table: the trail to start from, the single action to run, and the names
    // expected afterwards. The text in what is printed on failure to tell the rows apart.
    struct Case {
        const char *what;
        QStringList start;
        std::function<void()> act;
        QStringList expected;
    };
    const Case cases[] = {
        {"duplicate name is ignored even with another route",
         {"Home", "Categoria"},
         [] {
             StaticBreadCrumpManager::AddRoute({QStringLiteral("Categoria"), QStringLiteral("/elsewhere")});
         },
         {"Home", "Categoria"}},
        {"names differ by case",
         {"Home"},
         [] {
             // Both crumbs have the same route and differ in one capital letter, yet both are
             // kept. Names are therefore compared with case, and a shared route does not make a
             // duplicate.
             StaticBreadCrumpManager::AddRoute({QStringLiteral("SottoCategoria"), QStringLiteral("/products-screend")});
             StaticBreadCrumpManager::AddRoute({QStringLiteral("Sottocategoria"), QStringLiteral("/products-screend")});
         },
         {"Home", "SottoCategoria", "Sottocategoria"}},
        {"removal cuts from the match to the end",
         {"A", "B", "C", "D"},
         [] {
             // B is the second of four crumbs, so B, C and D go and only A is left.
             StaticBreadCrumpManager::RemoveRoute({QStringLiteral("B"), QString()});
         },
         {"A"}},
        {"removal of an unknown name changes nothing",
         {"A", "B"},
         [] {
             StaticBreadCrumpManager::RemoveRoute({QStringLiteral("Z"), QString()});
         },
         {"A", "B"}},
        {"the initial route empties the trail", {"A", "B"}, [] { StaticBreadCrumpManager::SetInizialRoute(); }, {}},
        {"the last-route look-up changes nothing",
         {"Home", "Categoria"},
         [] { StaticBreadCrumpManager::SetLastRoute(); },
         {"Home", "Categoria"}},
    };
    for (const Case &c : cases) {
        setTrail(c.start);
        c.act();
        EXPECT_EQ(names(), c.expected) << c.what;
    }
    // The stored route is the first one given.
    setTrail({QStringLiteral("Home")});
    // setTrail stored Home with /home. Adding Home again with /other is ignored as a whole and
    // does not update the route.
    StaticBreadCrumpManager::AddRoute({QStringLiteral("Home"), QStringLiteral("/other")});
    EXPECT_EQ(StaticBreadCrumpManager::listRoute.first().route, QStringLiteral("/home"));
}

TEST_F(BreadCrumbs, RowOpensRoutesByNameAndCutsTheTrail)
{
    Navigator nav;
    QStringList opened;
    // Makes a builder that records its route before building the screen, so opened lists what was
    // opened and in which order. The name is captured by value because the builder is called after
    // this lambda has returned.
    auto route = [&](const QString &name) -> Navigator::RouteBuilder {
        return [&, name] {
            opened << name;
            return screen(name);
        };
    };
    nav.setRoutes({{QStringLiteral("/home"), route(QStringLiteral("/home"))},
                   {QStringLiteral("/products-screen"), route(QStringLiteral("/products-screen"))},
                   {QStringLiteral("/product-sheet"), route(QStringLiteral("/product-sheet"))}});
    nav.pushNamed(QStringLiteral("/home"));
    // Forgets the /home recorded by the push above, so that the later checks see only what the
    // clicks opened.
    opened.clear();

    StaticBreadCrumpManager::AddRoute({QStringLiteral("Home"), QStringLiteral("/home")});
    StaticBreadCrumpManager::AddRoute({QStringLiteral("Categoria"), QStringLiteral("/products-screen")});
    // The row adds its own crumb when it is built. With the two added above it shows three items,
    // and the last one stands for the current screen.
    auto *row = new BreadCrumpKv({QStringLiteral("Scheda prodotto"), QStringLiteral("/product-sheet")});
    nav.push(row);
    ASSERT_EQ(row->items().size(), 3);
    EXPECT_TRUE(row->items()[0]->isEnabled());
    EXPECT_FALSE(row->items()[2]->isEnabled()) << "the current screen cannot be chosen";
    EXPECT_TRUE(row->items()[2]->font().bold());
    EXPECT_TRUE(row->items()[2]->font().italic());

    // The back arrow opens the crumb before the current one, here Categoria, and drops Scheda
    // prodotto from the trail. The label screens add no crumbs, so names() shows what the click
    // alone left behind.
    QTest::mouseClick(row->backArrow(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/products-screen")});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Home"), QStringLiteral("Categoria")}));

    // The row still shows the trail it was built with; choosing "Home" opens
    // it and empties the trail until the new screen adds its crumb again.
    opened.clear();
    QTest::mouseClick(row->items()[0], Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/home")});
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(nav.depth(), 1) << "nothing can go back from a home screen: the screens beneath it close";
}

TEST_F(BreadCrumbs, SingleCrumbBackArrowDoesNothing)
{
    Navigator nav;
    int built = 0;
    nav.setRoutes({{QStringLiteral("/home"), [&] {
                        ++built;
                        return screen(QStringLiteral("home"));
                    }}});
    // The trail is empty before this, so the row's own crumb is the only one. There is nothing to
    // go back to, and the crumb itself is the current screen, so neither click builds anything.
    auto *row = new BreadCrumpKv({QStringLiteral("Home"), QStringLiteral("/home")});
    nav.push(row);
    QTest::mouseClick(row->backArrow(), Qt::LeftButton);
    ASSERT_EQ(row->items().size(), 1);
    QTest::mouseClick(row->items()[0], Qt::LeftButton);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Home")});
}

TEST_F(BreadCrumbs, RouteToAScreenNotBuiltYetLeavesTheTrail)
{
    Navigator nav;
    // A quiet home screen: the real one would start loading from the lab.
    auto table = MainInit::routeTable();
    // Inserting under an existing key replaces its builder; the other routes keep the ones from
    // the table.
    table.insert(QStringLiteral("/home"), [] { return screen(QStringLiteral("home")); });
    nav.setRoutes(table);
    StaticBreadCrumpManager::AddRoute({QStringLiteral("Home"), QStringLiteral("/home")});
    auto *row = new BreadCrumpKv({QStringLiteral("Categoria"), QStringLiteral("/products-screen")});
    nav.push(row);
    row->choose(0);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(nav.routeNameOf(nav.top()), QStringLiteral("/home"));

    StaticBreadCrumpManager::AddRoute({QStringLiteral("Home"), QStringLiteral("/home")});
    StaticBreadCrumpManager::AddRoute({QStringLiteral("Altrove"), QStringLiteral("/not-a-screen")});
    auto *second = new BreadCrumpKv({QStringLiteral("Opzioni"), QStringLiteral("/options-professional-screen")});
    second->choose(1); // no screen is registered under "/not-a-screen"
    EXPECT_EQ(names().size(), 3);
    // This row was never pushed, so no Navigator owns it and the test has to delete it.
    delete second;
}

TEST(NavigatorTest, ClosingUnreachableScreensKeepsThoseSomebodyAwaits)
{
    Navigator nav;
    QPointer<QWidget> a = screen(QStringLiteral("a"));
    QPointer<QWidget> awaited = screen(QStringLiteral("awaited"));
    QPointer<QWidget> b = screen(QStringLiteral("b"));
    QPointer<QWidget> top = screen(QStringLiteral("top"));
    nav.push(a);
    bool resumed = false;
    // Named, so the captures outlive the suspended task.
    auto wait = [&]() -> QCoro::Task<> {
        co_await nav.pushForResult(awaited);
        resumed = true;
    };
    // A QCoro task starts running at once, so awaited is pushed before b and top. The stack is
    // then a, awaited, b, top.
    auto waiter = wait();
    nav.push(b);
    nav.push(top);
    // Closes a and b. The top screen stays, and so does awaited, because its coroutine still waits
    // for a result; closing must not resume it either.
    nav.closeUnreachableBeneathTop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(awaited);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), top.data());
    // A second call finds nothing more to close, so the depth stays at 2.
    nav.closeUnreachableBeneathTop();
    EXPECT_EQ(nav.depth(), 2);
}

TEST(NamedRoutes, TableHoldsTheScreensThatExist)
{
    const auto table = MainInit::routeTable();
    EXPECT_TRUE(table.contains(QStringLiteral("/home")));
    // Every entry builds a screen.
    for (const QString &route : table.keys())
        EXPECT_TRUE(table.value(route)) << route.toStdString();
    // Of the table's entries only /home is built here; for the others the loop checks that a
    // builder is set. The screen has no owner, so it is deleted by hand.
    QWidget *home = table.value(QStringLiteral("/home"))();
    EXPECT_NE(qobject_cast<Home *>(home), nullptr);
    delete home;

    MainInit view;
    ASSERT_NE(view.navigator(), nullptr);
    EXPECT_EQ(view.navigator()->routeStack(), QStringList{MainInit::initialRoute});
    EXPECT_NE(qobject_cast<Home *>(view.navigator()->top()), nullptr);
    // A screen inside the stack can find the Navigator that holds it.
    EXPECT_EQ(Navigator::of(view.navigator()->top()), view.navigator());
}

} // namespace
