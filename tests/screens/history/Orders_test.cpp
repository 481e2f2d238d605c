/*
 * Checks the order history at three depths: static helpers for the grid and the product cells, the
 * strict JSON records, and the list and detail screens run against endpoint replies. A screen test
 * scripts its reply first, then opens the screen through openList or openDetail, which return
 * after loadFinished, and last reads widgets and dialog titles. loadFinished also follows a failed
 * load, so isLoading tells the two apart. Parts that cannot be read are named by their JSON path
 * in an error dialog while the rest is shown.
 */
#include "support/ScreenFixture.h"

#include "screens/MyOrdersListScreen.h"
#include "screens/OrderDetail.h"
#include "screens/widgets/common/KvHistoryGrid.h"
#include "screens/widgets/orders/ItemOrderScreen.h"
#include "services/EndpointCall.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QToolButton>

namespace {

using kvscreen::dialogTitled;

// Carries no street number, which the detail test relies on when it expects "Via Roma, 0".
Json address()
{
    return Json{{"name", "Mario Rossi"}, {"pudoID", "P-12"}, {"address", "Via Roma"}, {"city", "Milano"}};
}

class OrdersTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
        storeCustomer();
    }

    // Returns a list screen whose load has ended, well or badly, so the caller must check
    // isLoading. Tests leave the screen through the navigator and do not delete it.
    MyOrdersListScreen *openList()
    {
        auto *screen = new MyOrdersListScreen();
        // The spy is attached before show, because a load that ends while the screen is being
        // shown would otherwise go unseen.
        QSignalSpy done(screen, &MyOrdersListScreen::loadFinished);
        show(screen);
        EXPECT_TRUE(caughtOrWait(done));
        QCoreApplication::processEvents();
        return screen;
    }

    OrderDetail *openDetail(qint64 id)
    {
        auto *screen = new OrderDetail({id});
        QSignalSpy done(screen, &OrderDetail::loadFinished);
        show(screen);
        EXPECT_TRUE(caughtOrWait(done));
        QCoreApplication::processEvents();
        return screen;
    }
};

TEST(OrderGrid, ColumnsFollowTheWindowWidth)
{
    // The expected counts match 0.8 of the width divided by 305 and rounded up, with 1 as the
    // least. For 1200 that is 960 / 305 = 3.15, so 4; 610 / 0.8 gives exactly 2, and 611 / 0.8
    // just over 2, so 3. Width 0 would round to 0 and is raised to 1.
    const struct {
        double width;
        int columns;
    } cases[] = {
        {1200, 4}, {1000, 3}, {305 / 0.8, 1}, {100, 1}, {610 / 0.8, 2}, {611 / 0.8, 3}, {0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvHistoryGrid::columnCount(c.width), c.columns) << c.width;
    // The width fits three gaps of 10 between four tiles: (1030 - 30) / 4 = 250.
    const QSize tile = KvHistoryGrid::tileSize(1030, 4);
    EXPECT_EQ(tile, QSize(250, 150));
}

TEST(OrderRecords, ReadStrictlyAndWriteTheirKeysInOrder)
{
    const Json order = {{"id_order", 7},  {"date", "1/2/2026"}, {"amount", "€ 1"},
                        {"status", "ok"}, {"status_code", 2},   {"payed", 1}};
    EXPECT_EQ(OrderListModel::fromJson(order).toJson(), order);
    // An empty object is accepted and its missing fields are written back as null. Comparing the
    // dumped text, not the value, pins the order of the keys as well.
    EXPECT_EQ(OrderListModel::fromJson(Json::object()).toJson().dump(),
              R"({"id_order":null,"date":null,"amount":null,"status":null,"status_code":null,"payed":null})");
    EXPECT_THROW(OrderListModel::fromJson(Json{{"id_order", "7"}}), KvJsonError);
    // A JSON float is refused even when its value is whole, so 1 passes above and 1.0 does not.
    EXPECT_THROW(OrderListModel::fromJson(Json{{"payed", 1.0}}), KvJsonError);

    const Json detail = {
        {"product_details", {{{"product", "Libro"}, {"copy", "1"}, {"strikethrough_prices", ""}, {"price", "€ 2"}}}},
        {"order_detail", {{{"label", "Totale"}, {"value", "€ 2"}}}},
        {"shipping_address", address()},
        {"payed", 1},
        {"tracking", "T1"}};
    const OrderDetailsModel read = OrderDetailsModel::fromJson(detail);
    EXPECT_EQ(read.toJson()["product_details"], detail["product_details"]);
    EXPECT_EQ(read.toJson()["order_detail"], detail["order_detail"]);
    EXPECT_EQ(read.toJson()["tracking"], "T1");
    // The address must be present and not null, while the two arrays may be missing. The last two
    // cases carry a valid address, so that the bad row is the sole reason for the throw.
    const struct {
        const char *what;
        Json body;
    } refused[] = {
        {"no address", Json{{"order_detail", Json::array()}}},
        {"null address", Json{{"shipping_address", nullptr}}},
        {"row not an object", Json{{"shipping_address", address()}, {"order_detail", Json::array({1})}}},
        {"number as text", Json{{"shipping_address", address()}, {"product_details", {{{"copy", 2}}}}}},
    };
    for (const auto &c : refused)
        EXPECT_THROW(OrderDetailsModel::fromJson(c.body), KvJsonError) << c.what;
    // Absent and null arrays are empty lists.
    EXPECT_TRUE(OrderDetailsModel::fromJson(Json{{"shipping_address", address()}, {"order_detail", nullptr}})
                    .orderDetail.empty());
}

TEST(OrderProductRow, CellsByColumn)
{
    // The two price columns fall back differently. An empty strike price gives way to the price,
    // so "€ 3,80" fills both; an absent one shows "vuoto" in column 2 even though the price is
    // known. Column 3 shows the price or "vuoto". QString() here is a present but empty value,
    // unlike std::nullopt.
    const struct {
        std::optional<QString> strike;
        std::optional<QString> price;
        const char *prezzo;
        const char *scontato;
    } cases[] = {
        {QString(), QStringLiteral("€ 3,80"), "€ 3,80", "€ 3,80"},
        {QStringLiteral("€ 38,80"), QStringLiteral("€ 34,92"), "€ 38,80", "€ 34,92"},
        {std::nullopt, QStringLiteral("€ 5"), "vuoto", "€ 5"},
        {QString(), std::nullopt, "vuoto", "vuoto"},
    };
    for (const auto &c : cases) {
        OrderProductDetails p;
        p.product = QStringLiteral("Stampa");
        p.copy = QStringLiteral("2");
        p.strikethroughPrices = c.strike;
        p.price = c.price;
        const auto cells = ItemOrderProduct::cells(p);
        EXPECT_EQ(cells[2], QString::fromUtf8(c.prezzo));
        EXPECT_EQ(cells[3], QString::fromUtf8(c.scontato));
    }
    const auto none = ItemOrderProduct::cells(OrderProductDetails());
    for (const QString &cell : none)
        EXPECT_EQ(cell, QStringLiteral("vuoto"));
}

TEST_F(OrdersTest, ListShowsTheCardsAndTheLinkOpensTheDetail)
{
    MyOrdersListScreen *screen = openList();
    ASSERT_FALSE(screen->isLoading());
    ASSERT_EQ(screen->orders().size(), 3u);
    EXPECT_TRUE(dialogs().isEmpty());
    using Rows = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(
        ItemOrderScreen::rows(screen->orders()[0]),
        (Rows{{"N° Ordine:", "5001"}, {"Data:", "03/11/2026"}, {"Prezzo:", "€ 45,62 Pagato"}, {"Stato:", "Spedito"}}));
    // An unpaid order has no "Pagato" but keeps the separating space, so the trailing blank is
    // part of the expected text.
    EXPECT_EQ(ItemOrderScreen::rows(screen->orders()[1])[2].second, QStringLiteral("€ 19,80 "));
    EXPECT_EQ(screen->columns(), KvHistoryGrid::columnCount(1280));
    EXPECT_FALSE(window->grab().isNull());

    const QModelIndex second = screen->model()->index(1);
    // The link is painted on the card, so it is found by geometry: the grid gives the cell, and
    // the card view gives the link inside it.
    const QRect link = screen->cardView()->linkRect(screen->grid()->visualRect(second));
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, link.center());
    auto *detail = qobject_cast<OrderDetail *>(nav->top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->idOrder(), 5002);
    // Only the link reacts.
    nav->pop();
    const QRect card = screen->cardView()->cardRect(screen->grid()->visualRect(second));
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(20, 20));
    EXPECT_EQ(nav->top(), screen);

    screen->homeButton()->click();
    // Nothing beneath holds the way home here, so the home is on top right after the click,
    // without a wait.
    EXPECT_EQ(nav->top()->objectName(), QStringLiteral("homeMarker"));
    EXPECT_TRUE(StaticBreadCrumpManager::listRoute.isEmpty());
}

TEST_F(OrdersTest, UnreadableOrdersAreNamedAndTheRestShows)
{
    // The first order lacks its number, the second has it as text, the third is sound. A missing
    // field is tolerated and a wrong type is not, so the second is dropped and two remain.
    lab->script("get_order_list",
                FakeLab::Script::reply({{"code", 200},
                                        {"orders",
                                         {{{"payed", 1}},
                                          {{"id_order", "12"}, {"date", "x"}},
                                          {{"id_order", 9}, {"amount", "€ 9"}, {"status_code", 1}}}}}));
    MyOrdersListScreen *screen = openList();
    ASSERT_EQ(screen->orders().size(), 2u);
    EXPECT_EQ(ItemOrderScreen::rows(screen->orders()[0])[0].second, QString());
    // The amount is missing, so its text is empty and just the space and "Pagato" are left.
    EXPECT_EQ(ItemOrderScreen::rows(screen->orders()[0])[2].second, QStringLiteral(" Pagato"));
    EXPECT_EQ(dialogs(), QStringList{MyOrdersListScreen::errorTitle});
    // The path counts positions in the reply, so the dropped order is [1] though the shown list
    // has no gap.
    EXPECT_TRUE(kvscreen::bodyOf(dialogTitled(window.get(), MyOrdersListScreen::errorTitle))
                    .contains(QStringLiteral("$.orders[1].id_order")));

    // An order without a number opens the detail of order 0.
    kvscreen::closeDialogs(window.get());
    const QRect link = screen->cardView()->linkRect(screen->grid()->visualRect(screen->model()->index(0)));
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, link.center());
    auto *detail = qobject_cast<OrderDetail *>(nav->top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->idOrder(), 0);
}

TEST_F(OrdersTest, AFailedListLoadKeepsTheWaitingIndicator)
{
    // A reply with code 200 but no orders key counts as a failure, as does an HTTP 500.
    const FakeLab::Script failures[] = {FakeLab::Script::reply({{"code", 200}}), FakeLab::Script::status(500)};
    for (const auto &failure : failures) {
        lab->script("get_order_list", failure);
        MyOrdersListScreen *screen = openList();
        EXPECT_TRUE(screen->isLoading());
        EXPECT_EQ(dialogs(), QStringList{MyOrdersListScreen::errorTitle});
        kvscreen::closeDialogs(window.get());
        nav->pop();
    }
}

TEST_F(OrdersTest, DetailRowsByPositionAddressAndProducts)
{
    Json rows = Json::array();
    // Nine rows, one more than the eight positions the screen has, to show that the surplus one is
    // left out.
    for (int i = 0; i < 9; ++i)
        rows.push_back({{"label", "L" + std::to_string(i)}, {"value", "V" + std::to_string(i)}});
    Json noCivic = address();
    lab->script(
        "get_orderdetails",
        FakeLab::Script::reply(
            {{"code", 200},
             {"order_detail", rows},
             {"shipping_address", noCivic},
             {"product_details",
              {{{"product", "Fotolibro"}, {"copy", "1"}, {"strikethrough_prices", "€ 38,80"}, {"price", "€ 34,92"}},
               Json::object()}}}));
    show(new QWidget);
    OrderDetail *screen = openDetail(5001);
    ASSERT_FALSE(screen->isLoading());
    // The left block shows positions 1, 0 and 2 in that order.
    QStringList left;
    for (int position : OrderDetail::leftRows)
        left << screen->detailLabel(position)->text() + screen->detailValue(position)->text();
    EXPECT_EQ(left, (QStringList{"L1:V1", "L0:V0", "L2:V2"}));
    EXPECT_EQ(screen->detailLabel(7)->text(), QStringLiteral("L7:"));
    EXPECT_EQ(screen->findChildren<QLabel *>(QStringLiteral("orderDetailLabel8")).size(), 0) << "row 8 is never shown";
    EXPECT_EQ(screen->addressValue(0)->text(), QStringLiteral("Mario Rossi"));
    EXPECT_EQ(screen->addressValue(1)->text(), QStringLiteral("Via Roma, 0"));
    EXPECT_EQ(screen->addressValue(2)->text(), QStringLiteral("Milano"));
    EXPECT_EQ(screen->addressValue(3)->text(), QStringLiteral("P-12"));
    ASSERT_EQ(screen->products()->rowCount(), 2);
    // Role UserRole + n is read as cell n of the product row: 2 holds the strike price, and the
    // empty second product shows the placeholder.
    EXPECT_EQ(screen->products()->index(0).data(Qt::UserRole + 2).toString(), QStringLiteral("€ 38,80"));
    EXPECT_EQ(screen->products()->index(1).data(Qt::UserRole + 0).toString(), QStringLiteral("vuoto"));
    EXPECT_TRUE(screen->bottomBlock()->isVisibleTo(screen));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_FALSE(window->grab().isNull());

    screen->backButton()->click();
    EXPECT_NE(nav->top(), screen);
}

TEST_F(OrdersTest, AShortDetailShowsTheMissingRowsEmpty)
{
    lab->scriptOnce("get_orderdetails",
                    FakeLab::Script::reply({{"code", 200},
                                            {"order_detail", {{{"label", "Totale"}, {"value", "€ 14,90"}}}},
                                            {"shipping_address", address()},
                                            {"product_details", Json::array()}}));
    OrderDetail *screen = openDetail(5002);
    ASSERT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->detailLabel(0)->text(), QStringLiteral("Totale:"));
    // Labels get their colon whether or not the row exists, so a missing row shows a lone ":" and
    // an empty value.
    for (int position = 1; position < 8; ++position) {
        EXPECT_EQ(screen->detailLabel(position)->text(), QStringLiteral(":")) << position;
        EXPECT_EQ(screen->detailValue(position)->text(), QString()) << position;
    }
    EXPECT_TRUE(dialogs().isEmpty());

    // Another reply code: every block shows empty.
    lab->script("get_orderdetails", FakeLab::Script::reply({{"code", 404}, {"message", "no"}}));
    OrderDetail *none = openDetail(5);
    // The 404 is in the reply body, not the HTTP status: the load counts as ended and no dialog
    // comes.
    EXPECT_FALSE(none->isLoading());
    EXPECT_EQ(none->detailLabel(1)->text(), QStringLiteral(":"));
    // With no address at all, street and number are both empty and the comma remains; an address
    // that lacks just the number ends in 0 instead.
    EXPECT_EQ(none->addressValue(1)->text(), QStringLiteral(", "));
    EXPECT_EQ(none->products()->rowCount(), 0);
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(OrdersTest, AnUnreadableDetailPartIsNamedAndTheRestShows)
{
    // Three parts are unreadable at once: a number where the first row needs text, no address, and
    // a numeric tracking. One dialog names them together.
    lab->script(
        "get_orderdetails",
        FakeLab::Script::reply(
            {{"code", 200},
             {"order_detail", {{{"label", "Totale"}, {"value", 12}}, {{"label", "Spedizione"}, {"value", "€ 4"}}}},
             {"product_details", {{{"product", "Libro"}, {"price", "€ 2"}}}},
             {"tracking", 5}}));
    OrderDetail *screen = openDetail(5001);
    ASSERT_FALSE(screen->isLoading());
    // A row keeps its place with what of it could be read.
    EXPECT_EQ(screen->detailLabel(0)->text(), QStringLiteral("Totale:"));
    EXPECT_EQ(screen->detailValue(0)->text(), QString());
    EXPECT_EQ(screen->detailLabel(1)->text(), QStringLiteral("Spedizione:"));
    EXPECT_EQ(screen->detailValue(1)->text(), QStringLiteral("€ 4"));
    EXPECT_EQ(screen->products()->rowCount(), 1);
    EXPECT_EQ(screen->addressValue(1)->text(), QStringLiteral(", "));
    ASSERT_EQ(dialogs(), QStringList{OrderDetail::errorTitle});
    const QString text = kvscreen::bodyOf(dialogTitled(window.get(), OrderDetail::errorTitle));
    EXPECT_TRUE(text.contains(QStringLiteral("$.order_detail[0].value"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("$.shipping_address"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("$.tracking"))) << text.toStdString();

    // No answer at all: told, and the waiting indicator stays.
    kvscreen::closeDialogs(window.get());
    lab->script("get_orderdetails", FakeLab::Script::drop());
    OrderDetail *failed = openDetail(5001);
    EXPECT_TRUE(failed->isLoading());
    EXPECT_EQ(dialogs(), QStringList{OrderDetail::errorTitle});
}

} // namespace
