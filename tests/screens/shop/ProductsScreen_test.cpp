/*
 * Checks the catalogue screen, which shows either categories or products and reacts to a tap by
 * drilling down or by opening a product sheet. Tests push a screen with its lists and run
 * onTapItemProduct() to its end, so the results can be read straight after the tap. Two static
 * stores outlive the screens: StaticBreadCrumpManager holds the trail and the lists from which the
 * routes rebuild a screen, and KvStaticCatalogs holds sub-categories already fetched. Counting the
 * lab's get_categories requests tells a cached answer from a fetched one. A separate test at the
 * end checks how a tile's texts are laid out, without any screen.
 */
#include "screens/shop/ShopFixture.h"

#include "screens/ProductSheet.h"
#include "screens/ProductsScreen.h"
#include "screens/widgets/product/KvTileGrid.h"
#include "services/EndpointCall.h"
#include "widgets/KvNavigate.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

class ProductsScreenTest : public ShopTest {
protected:
    // Does not wait for anything: a test that needs the grid or the empty text on screen waits for
    // it itself.
    ProductsScreen *open(ProductsScreen::Args args)
    {
        auto *screen = new ProductsScreen(std::move(args));
        nav->push(screen);
        return screen;
    }
    // The smallest entry the screen can show: category(10) is called "Voce 10". A sheetType of 1
    // makes a tap open the product sheet directly.
    static CategoryModel category(qint64 id, qint64 sheetType = 0)
    {
        CategoryModel c;
        c.id = id;
        c.description = QStringLiteral("Voce %1").arg(id);
        c.typeProductSheet = sheetType;
        return c;
    }
    // Reads the names from the shared static trail, not from a screen's breadcrumb widget, so it
    // reflects the screens opened so far in the test.
    static QStringList crumbs()
    {
        QStringList out;
        for (const auto &c : StaticBreadCrumpManager::listRoute)
            out << c.name;
        return out;
    }
    // The label counts as shown when it is the current page of its stack and really visible on
    // screen. If its parent is not a stacked widget the cast gives null and the answer is false.
    static bool showsEmptyText(ProductsScreen *s)
    {
        auto *body = qobject_cast<QStackedWidget *>(s->emptyLabel()->parentWidget());
        return body && body->currentWidget() == s->emptyLabel() && s->emptyLabel()->isVisible();
    }
};

TEST_F(ProductsScreenTest, ShowsSixColumnTilesAndStoresItsListsForTheRoutes)
{
    // A leftover from an earlier screen: opening with an empty sub-list must clear it, which is
    // checked at the end.
    StaticBreadCrumpManager::subCatalogList = {category(9)};
    const auto roots = runTask(EndpointCall::doGetCategoryList(0));
    std::vector<CategoryModel> shown(roots.begin() + 1, roots.end()); // without "Home"
    // The arguments are the categories, the sub-list, the products and the heading. With both
    // categories and products given, the categories are shown and the products are just stored.
    ProductsScreen *s = open({shown, {}, {category(5)}, QStringLiteral("Catalogo")});
    ASSERT_TRUE(waitFor([&] { return s->grid()->isVisible(); }));

    EXPECT_FALSE(s->isShowingProducts());
    ASSERT_EQ(s->grid()->model()->rowCount(), int(shown.size()));
    // Six tiles side by side on one row, the seventh below.
    const QRect first = s->grid()->tileRect(0);
    const QRect second = s->grid()->tileRect(1);
    EXPECT_EQ(first.top(), second.top());
    EXPECT_GT(second.left(), first.right());
    // Six tile widths should fill the viewport, give or take 6 * 12 + 20 = 92 pixels for gaps and
    // margins.
    EXPECT_NEAR(s->grid()->tileSize().width() * 6, s->grid()->viewport()->width(), 6 * 12 + 20);
    // The tile's price is the category's price text with a fixed prefix, so the screen does no
    // formatting of the amount here.
    const KvTile tile = s->grid()->tileModel()->tiles()[1];
    EXPECT_EQ(tile.title, shown[1].description);
    EXPECT_EQ(tile.price, QStringLiteral("a partire da ") + shown[1].priceText);

    EXPECT_EQ(StaticBreadCrumpManager::catalogList.size(), shown.size());
    EXPECT_EQ(StaticBreadCrumpManager::productsList.size(), 1u);
    EXPECT_TRUE(StaticBreadCrumpManager::subCatalogList.empty());
    EXPECT_EQ(crumbs(), QStringList{QStringLiteral("Categoria")});
}

TEST_F(ProductsScreenTest, SubCategoriesAreAskedOncePerRunProductsEveryTime)
{
    CategoryModel books = category(10);
    ProductsScreen *s = open({{books, category(20)}, {}, {}, QString()});

    // runTask() returns when the tap's coroutine has finished, so the new list can be read without
    // another wait.
    runTask(s->onTapItemProduct(books));
    ASSERT_EQ(s->shownList().size(), 1u); // "Fotolibri classici"
    EXPECT_EQ(s->shownList()[0].id, 11);
    EXPECT_FALSE(s->isShowingProducts());
    EXPECT_EQ(lab->requestsTo("get_categories").size(), 1u);
    // One entry in the cache: the sub-categories of 10, which the lab answered with a non-empty
    // list.
    ASSERT_EQ(KvStaticCatalogs::KvCatalogsAll.size(), 1u);

    // A second screen in the same run takes the cached list.
    ProductsScreen *again = open({{books}, {}, {}, QString()});
    // The request count stays at 1 because the cache is static and not owned by a screen; the
    // fixture empties it before each test.
    runTask(again->onTapItemProduct(books));
    EXPECT_EQ(again->shownList().size(), 1u);
    EXPECT_EQ(lab->requestsTo("get_categories").size(), 1u);

    // A leaf category: an empty sub-category list (not cached), then the
    // products, asked again on every tap.
    runTask(again->onTapItemProduct(again->shownList()[0]));
    EXPECT_TRUE(again->isShowingProducts());
    EXPECT_EQ(again->shownList().size(), 2u);
    // The tap on 11 adds two requests to the first one, 1 + 2 = 3: sub-categories, which come back
    // empty, and then products. Both go through get_categories.
    EXPECT_EQ(lab->requestsTo("get_categories").size(), 3u);
    // The fetched products are stored as the sub-list, which is what the sub-category route shows
    // later.
    EXPECT_EQ(StaticBreadCrumpManager::subCatalogList.size(), 2u);
    EXPECT_EQ(crumbs(), (QStringList{QStringLiteral("Categoria"), QStringLiteral("Sottocategoria")}));
    // The screen's own breadcrumb has to agree with the static trail after drilling.
    EXPECT_EQ(again->breadcrumb()->items().size(), 2);

    // Since the empty answer for 11 was not cached, a new screen asks both questions again: 3 + 2
    // = 5 requests, and the cache still has its single entry.
    ProductsScreen *third = open({{category(11)}, {}, {}, QString()});
    runTask(third->onTapItemProduct(category(11)));
    EXPECT_EQ(lab->requestsTo("get_categories").size(), 5u);
    EXPECT_EQ(KvStaticCatalogs::KvCatalogsAll.size(), 1u);
}

TEST_F(ProductsScreenTest, OpenedOnASubListKeepsItsCrumbWhenDrilling)
{
    // When a sub-list is given it takes precedence over the categories beside it.
    ProductsScreen *s = open({{category(40)}, {category(41), category(42)}, {}, QString()});
    EXPECT_TRUE(s->isShowingProducts());
    // This crumb is written with a capital C inside, unlike the "Sottocategoria" added by
    // drilling; the comparison is case-sensitive, so the two are not interchangeable.
    EXPECT_EQ(crumbs(), (QStringList{QStringLiteral("Categoria"), QStringLiteral("SottoCategoria")}));
    // Sub-lists show products: a tap opens the sheet.
    runTask(s->onTapItemProduct(category(401)));
    ASSERT_TRUE(top<ProductSheet>());
    EXPECT_EQ(top<ProductSheet>()->args().productId, 401);
    EXPECT_EQ(top<ProductSheet>()->args().source, QStringLiteral("category"));
    // A sheet opened from the catalogue belongs to no line of a pre-order.
    EXPECT_FALSE(top<ProductSheet>()->args().guidParentInPreOrder);
}

TEST_F(ProductsScreenTest, SheetTypeOneOpensTheSheetEvenAmongCategories)
{
    ProductsScreen *s = open({{category(501, 1), category(10)}, {}, {}, QString()});
    // The screen is showing categories, where a tap normally asks for sub-categories; sheet type 1
    // is decided before that, so no request goes out.
    runTask(s->onTapItemProduct(category(501, 1)));
    ASSERT_TRUE(top<ProductSheet>());
    EXPECT_EQ(top<ProductSheet>()->args().productId, 501);
    EXPECT_TRUE(lab->requestsTo("get_categories").empty());
}

TEST_F(ProductsScreenTest, EmptyOrFailedListsKeepTheTrailAndSayWhy)
{
    // With three empty lists there is nothing to show from the start, and the empty text has to
    // appear without any tap.
    ProductsScreen *empty = open({{}, {}, {}, QString()});
    EXPECT_TRUE(waitFor([&] { return showsEmptyText(empty); }));
    EXPECT_TRUE(empty->breadcrumb()->isVisible());

    // A category without sub-categories and without products.
    ProductsScreen *s = open({{category(777)}, {}, {}, QString()});
    runTask(s->onTapItemProduct(category(777)));
    EXPECT_TRUE(s->shownList().empty());
    EXPECT_TRUE(showsEmptyText(s));

    // Scripted for one request: the sub-category question fails, and the lab's message must reach
    // both the dialog and the log.
    lab->scriptOnce("get_categories",
                    FakeLab::Script::reply({{"code", -101}, {"message", "Catalogo in manutenzione"}}));
    ProductsScreen *failing = open({{category(10)}, {}, {}, QString()});
    // The tap deals with the error itself: the checks that follow need the screen to have left its
    // loading state and to show the empty text.
    runTask(failing->onTapItemProduct(category(10)));
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Errore Prodotto")));
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Catalogo in manutenzione")));
    EXPECT_FALSE(failing->isLoading());
    EXPECT_TRUE(showsEmptyText(failing));
    EXPECT_TRUE(failing->breadcrumb()->isVisible());
    ASSERT_TRUE(waitForRequests("send_data_log", 1));
    // Taken as a copy so that both searches below read the same log request.
    const std::string log = lab->requestsTo("send_data_log").back().body;
    EXPECT_NE(log.find("-5100"), std::string::npos);
    EXPECT_NE(log.find("onTapItemProduct - Error: Catalogo in manutenzione"), std::string::npos);
}

TEST_F(ProductsScreenTest, RoutesRebuildFromTheStoredLists)
{
    ProductsScreen *s = open({{category(10)}, {}, {category(5)}, QString()});
    // Category 11 is not in the list on screen; the tap works on the model it is given and does
    // not look it up.
    runTask(s->onTapItemProduct(category(11))); // products of 11 stored as the sub-list
    ASSERT_EQ(StaticBreadCrumpManager::subCatalogList.size(), 2u);

    // The routes take no arguments and rebuild from the static lists. The cast gives null if a
    // route builds another kind of screen, and the ASSERT stops the test before it is used.
    auto *withSub = qobject_cast<ProductsScreen *>(nav->pushNamed(KvRoutes::productsScreenSub));
    ASSERT_TRUE(withSub);
    EXPECT_EQ(withSub->shownList().size(), 2u);
    EXPECT_TRUE(withSub->isShowingProducts());
    EXPECT_EQ(StaticBreadCrumpManager::subCatalogList.size(), 2u) << "a rebuilt screen keeps the list it shows";

    auto *plain = qobject_cast<ProductsScreen *>(nav->pushNamed(KvRoutes::productsScreen));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->shownList().size(), 1u);
    // The plain route shows the stored categories, id 10, and not the product 5 stored with them
    // or the sub-list.
    EXPECT_EQ(plain->shownList()[0].id, 10);
}

// The product sheet's breadcrumb back shows the list as it was left: the
// same heading above the same tiles, from the list as opened and from the
// products of a category opened inside it.
TEST_F(ProductsScreenTest, TheSheetsBreadcrumbBackShowsTheListWithItsHeading)
{
    // A missing or hidden title gives "(none)", which differs from the headings in the cases, so a
    // lost heading fails with a readable text.
    const auto heading = [](ProductsScreen *s) {
        const QLabel *title = s->findChild<QLabel *>(QStringLiteral("productsTitle"));
        return title && title->isVisible() ? title->text() : QStringLiteral("(none)");
    };
    struct Case {
        const char *name;
        ProductsScreen::Args args;
        std::optional<CategoryModel> opened; // a category opened in the list first
    };
    // The first case starts on products; the second starts on category 10 and reaches products by
    // tapping 11. Both must keep the heading they were opened with.
    const std::vector<Case> cases = {
        {"list as opened", {{}, {}, {category(401), category(402)}, QStringLiteral("Stampe foto")}, {}},
        {"a category's products", {{category(10)}, {}, {}, QStringLiteral("Fotolibri")}, category(11)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() runs once for the whole test, so the trail and lists of the first case have to
        // be cleared by hand.
        StaticBreadCrumpManager::resetForTests();
        ProductsScreen *list = open(c.args);
        if (c.opened)
            runTask(list->onTapItemProduct(*c.opened));
        // A copy, because it is compared with later screens after this one has been left.
        const std::vector<CategoryModel> shown = list->shownList();
        // The rounds below need a product to tap: a tap on a category would drill down instead of
        // opening a sheet.
        ASSERT_TRUE(list->isShowingProducts());
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(heading(list), c.args.title);
        // To a sheet and back, twice: the list the first back rebuilt is
        // itself shown again by the second.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            runTask(list->onTapItemProduct(shown.back()));
            ProductSheet *sheet = top<ProductSheet>();
            ASSERT_TRUE(sheet);
            auto *crumbs = sheet->findChild<BreadCrumpKv *>();
            ASSERT_TRUE(crumbs);
            // A real click on the arrow, so the way from the mouse event to the navigation is
            // covered too.
            QTest::mouseClick(crumbs->backArrow(), Qt::LeftButton);
            auto *again = qobject_cast<ProductsScreen *>(nav->top());
            ASSERT_TRUE(again);
            // Going back builds a new screen from the stored lists instead of uncovering the old
            // one, so the pointers must differ.
            ASSERT_NE(again, list);
            ASSERT_TRUE(waitFor([&] { return again->grid()->isVisible(); }));
            EXPECT_EQ(heading(again), c.args.title);
            ASSERT_EQ(again->shownList().size(), shown.size());
            for (size_t i = 0; i < shown.size(); ++i)
                EXPECT_EQ(again->shownList()[i].id, shown[i].id);
            list = again;
        }
    }
}

} // namespace

// A tile's texts in a narrow window: a sub-description too long for one line
// wraps onto a second when the tile has room for it, the price kept below;
// only where even two lines are too few is it cut short.
TEST(TileTexts, ALongSubDescriptionWrapsBeforeItIsCut)
{
    KvTileStyle style;
    KvTile tile;
    tile.title = QStringLiteral("Buono regalo");
    tile.subtitle = QStringLiteral("Senza foto, subito nel carrello");
    tile.price = QStringLiteral("a partire da € 25,00");
    struct Case {
        const char *what;
        QRectF area;
        bool wrapped;
    };
    // The width decides whether one line is enough, the height whether a second one fits: at width
    // 150 the text wraps in a height of 80 and is cut in 50.
    const Case cases[] = {
        {"a wide tile: one line", QRectF(0, 0, 400, 80), false},
        {"a narrow tile with room: two lines", QRectF(0, 0, 150, 80), true},
        {"a narrow tile without room: cut", QRectF(0, 0, 150, 50), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The result has one entry per text, with the sub-description at index 1 and the price at
        // index 2.
        const std::vector<KvTileText> texts = layoutTileTexts(tile, style, c.area);
        ASSERT_EQ(texts.size(), 3u);
        const KvTileText &sub = texts[1];
        EXPECT_EQ(sub.wrapped, c.wrapped);
        // A wrapped text still holds the whole string; it counts as cut when what is shown differs
        // from the original.
        const bool cut = sub.shown != tile.subtitle;
        // The expected value is read from the case's name, so a name has to end in "cut" exactly
        // when the text is meant to be cut short.
        EXPECT_EQ(cut, QString::fromUtf8(c.what).endsWith(QStringLiteral("cut")));
        EXPECT_EQ(texts[2].shown, tile.price) << "the price is whole";
        EXPECT_GE(texts[2].rect.top(), sub.rect.bottom()) << "below the sub-description";
        if (c.wrapped) {
            // One pixel of tolerance is allowed at the lower edge of the area.
            EXPECT_LE(texts[2].rect.bottom(), c.area.bottom() + 1) << "inside the tile";
        }
    }
}
