/*
 * Drives the two promotion screens against a scripted lab and checks what a user would see, copy
 * or be led to. The fixture signs a customer in and swaps the platform clipboard for a fake one,
 * so copied codes can be read back. Clicks are aimed through the geometry the views report, and
 * the results are read from the navigator's top screen, the open dialogs and the lab's request
 * log. The log and the open dialogs add up within a test, so the steps clear or close them before
 * checking the next outcome.
 */
#include "support/ScreenFixture.h"

#include "screens/ActivePromotionsListScreen.h"
#include "screens/ProductSheet.h"
#include "screens/PromotionsScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/promotion/ItemPromotionScreen.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvShortMessage.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>

namespace {

using kvscreen::dialogTitled;

// Leaves the other fields of the model at their defaults. A missing product is passed as
// std::nullopt, which differs from a present but unusable id such as -3.
PromotionModel promotion(std::optional<qint64> idProduct, const QString &code, const QString &description)
{
    PromotionModel p;
    p.idProduct = idProduct;
    p.promotionCode = code;
    p.description = description;
    return p;
}

class PromotionsTest : public ScreenTest {
protected:
    // Not owned: KvPlatform receives the object in SetUp, and this pointer only serves to read the
    // copied value.
    FakeClipboard *clipboard = nullptr;

    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
        storeCustomer();
        auto c = std::make_unique<FakeClipboard>();
        // The raw pointer has to be taken before the move, since the unique_ptr is null
        // afterwards.
        clipboard = c.get();
        KvPlatform::install(std::move(c));
    }

    // Clicks at a point of a tile or card, as the view lays it out.
    template <class Screen>
    static void clickAt(Screen *screen, int row, const std::function<QPoint(const QRect &cell)> &where)
    {
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the grid. The row must already be laid out, which is why callers process events after
        // showing the screen.
        const QRect cell = screen->grid()->visualRect(screen->model()->index(row));
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, where(cell));
    }

    ActivePromotionsListScreen *openActive()
    {
        auto *screen = new ActivePromotionsListScreen();
        // A spy records only what is emitted after its construction, so it is built before show,
        // which may already start the load.
        QSignalSpy done(screen, &ActivePromotionsListScreen::loadFinished);
        show(screen);
        EXPECT_TRUE(caughtOrWait(done));
        QCoreApplication::processEvents();
        return screen;
    }

    // Presses the confirm button and returns whether codeFinished came. True says that the attempt
    // ended, not that the code was accepted: a refusal gives true as well.
    static bool confirm(ActivePromotionsListScreen *screen)
    {
        QSignalSpy done(screen, &ActivePromotionsListScreen::codeFinished);
        screen->confirmButton()->click();
        return caughtOrWait(done);
    }
};

TEST_F(PromotionsTest, GridCopiesCodesAndLeadsToTheProductOrHome)
{
    // One row for each case: 0 has a code and a product, 1 a product without a code, 2 a code
    // without a product, 3 a product id below 1.
    auto *screen =
        show(new PromotionsScreen({QString(),
                                   {promotion(101, QStringLiteral("DEMO20"), QStringLiteral("Fotolibro -20%")),
                                    promotion(201, QString(), QStringLiteral("Stampe")),
                                    promotion(std::nullopt, QStringLiteral("X"), QStringLiteral("Senza prodotto")),
                                    promotion(-3, QString(), QStringLiteral("Negativo"))}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(StaticBreadCrumpManager::promotionList.size(), 4u);
    EXPECT_EQ(StaticBreadCrumpManager::listRoute.back(),
              (StaticRouteBreadCrump{QStringLiteral("Promozioni"), KvRoutes::promotionsScreen}));
    EXPECT_NE(screen->header(), nullptr);
    ItemPromotionScreen *tiles = screen->tileView();
    const auto cell = [&](int row) { return screen->grid()->visualRect(screen->model()->index(row)); };
    EXPECT_TRUE(tiles->copyButtonRect(cell(1), screen->promotions()[1]).isEmpty()) << "no code, no code strip";
    EXPECT_FALSE(window->grab().isNull());

    // The copy button copies and says so; nothing opens.
    clickAt(screen, 0, [&](const QRect &c) { return tiles->copyButtonRect(c, screen->promotions()[0]).center(); });
    EXPECT_EQ(clipboard->value, QStringLiteral("DEMO20"));
    ASSERT_NE(KvShortMessage::current(screen), nullptr);
    EXPECT_EQ(KvShortMessage::current(screen)->text(), QStringLiteral("Copiato"));
    EXPECT_EQ(nav->top(), screen);

    // The rest of the tile opens the product sheet.
    clickAt(screen, 0, [](const QRect &c) { return c.center() - QPoint(0, 20); });
    // The cast gives null when another kind of screen is on top, and the assertion then stops the
    // test before the arguments are read.
    auto *sheet = qobject_cast<ProductSheet *>(nav->top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->args().productId, 101);
    EXPECT_EQ(sheet->args().source, QStringLiteral("promotion"));
    // The promotions screen must be back on top, because the next clicks go to its grid.
    nav->pop();

    // Without a product (absent, or below 1): the home screen.
    for (int row : {2, 3}) {
        // The point is 20 pixels above the middle of the tile, the same spot that opened the sheet
        // for row 0, so only the product id makes the difference.
        clickAt(screen, row, [](const QRect &c) { return c.center() - QPoint(0, 20); });
        EXPECT_EQ(nav->top()->objectName(), QStringLiteral("homeMarker")) << row;
        nav->pop();
    }

    // The route rebuilds the screen from the list stored last.
    PromotionsScreen *again = PromotionsScreen::fromRoute();
    // The constructor at the top of the test stored the four promotions, and fromRoute takes no
    // arguments, so they can come only from that shared state.
    EXPECT_EQ(again->promotions().size(), 4u);
    delete again;
}

TEST_F(PromotionsTest, AnEmptyListShowsAnEmptyView)
{
    // Nothing is stored first, so these expectations need promotionList to be empty when the test
    // starts.
    PromotionsScreen *screen = PromotionsScreen::fromRoute();
    show(screen);
    EXPECT_EQ(screen->header(), nullptr);
    // isVisibleTo tells whether the grid itself was hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(screen->grid()->isVisibleTo(screen));
    EXPECT_TRUE(StaticBreadCrumpManager::listRoute.isEmpty());
}

TEST_F(PromotionsTest, ActivatingACodeReloadsTheListOrShowsTheRefusal)
{
    ActivePromotionsListScreen *screen = openActive();
    ASSERT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->promotions().size(), 2u);
    EXPECT_EQ(screen->columns(), 4);
    EXPECT_FALSE(window->grab().isNull());

    // Accepted: the field empties, the list loads again, the message shows.
    lab->clearRequests();
    // The log was just cleared, so front() below is this activation and the count of list requests
    // starts from zero, without the one made on opening.
    QTest::keyClicks(screen->codeField(), QStringLiteral("DEMO20"));
    ASSERT_TRUE(confirm(screen));
    EXPECT_EQ(lab->requestsTo("set_custom_promotion").front().json()["promotion_code"], "DEMO20");
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Conferma")});
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Conferma"))),
              QStringLiteral("Promozione DEMO20 attivata"));
    EXPECT_TRUE(screen->codeField()->text().isEmpty());
    // The reload is awaited separately, as codeFinished alone does not show that its request has
    // reached the lab.
    EXPECT_TRUE(waitForRequests("get_custom_promotions", 1));
    // dialogs() is compared as a whole list, so a dialog left open would spoil the next
    // comparison.
    kvscreen::closeDialogs(window.get());

    // Refused by the backend: its message, and the field keeps the code.
    QTest::keyClicks(screen->codeField(), QStringLiteral(" nope"));
    ASSERT_TRUE(confirm(screen));
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Errore attivazione")});
    EXPECT_EQ(kvscreen::bodyOf(dialogTitled(window.get(), QStringLiteral("Errore attivazione"))),
              QStringLiteral("Codice promozionale non valido"));
    EXPECT_EQ(screen->codeField()->text(), QStringLiteral(" nope"));
    // back() is needed here: the accepted DEMO20 request is still at the front of the log.
    EXPECT_EQ(lab->requestsTo("set_custom_promotion").back().json()["promotion_code"], " nope") << "sent as typed";
    kvscreen::closeDialogs(window.get());

    // An empty field is sent empty.
    screen->codeField()->clear();
    ASSERT_TRUE(confirm(screen));
    EXPECT_EQ(lab->requestsTo("set_custom_promotion").back().json()["promotion_code"], "");
    kvscreen::closeDialogs(window.get());
    // The field was emptied above. It gets a text again so that the loop can tell a kept code from
    // a cleared one.
    QTest::keyClicks(screen->codeField(), QStringLiteral(" nope"));

    // Accepted without a message, or another code: nothing happens.
    const FakeLab::Script quiet[] = {FakeLab::Script::reply({{"code", 200}, {"message", ""}}),
                                     FakeLab::Script::reply({{"code", 5}, {"message", "x"}})};
    for (const auto &reply : quiet) {
        // The script serves a single request, so each pass sets its own reply: first code 200 with
        // an empty message, then code 5 with a message that must not be shown.
        lab->scriptOnce("set_custom_promotion", reply);
        lab->clearRequests();
        ASSERT_TRUE(confirm(screen));
        EXPECT_TRUE(dialogs().isEmpty());
        EXPECT_EQ(screen->codeField()->text(), QStringLiteral(" nope"));
        // Nothing may happen here: a short look, not a wait for an event.
        QTest::qWait(30);
        // The log was cleared before confirming, so one entry here would mean that this reply had
        // caused a reload.
        EXPECT_TRUE(lab->requestsTo("get_custom_promotions").empty());
    }
}

TEST_F(PromotionsTest, OrdinaOpensTheProductSheetAndALoadFailureIsShown)
{
    ActivePromotionsListScreen *screen = openActive();
    ASSERT_EQ(screen->promotions().size(), 2u);
    // Row 1 is the second promotion the lab sends, and the sheet must open with its product, 201.
    clickAt(screen, 1, [&](const QRect &c) { return screen->cardView()->orderButtonRect(c).center(); });
    auto *sheet = qobject_cast<ProductSheet *>(nav->top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->args().productId, 201);
    EXPECT_EQ(sheet->args().source, QStringLiteral("promotion"));
    nav->pop();
    // Elsewhere on the card nothing happens.
    clickAt(screen, 1, [&](const QRect &c) { return screen->cardView()->cardRect(c).topLeft() + QPoint(20, 20); });
    EXPECT_EQ(nav->top(), screen);

    // The reply has code 200, but its only promotion carries a description and nothing else, and
    // the screen reports that as a failed load.
    lab->script("get_custom_promotions",
                FakeLab::Script::reply({{"code", 200}, {"promotions", {{{"description", "senza codice"}}}}}));
    ActivePromotionsListScreen *failed = openActive();
    // loadFinished came here too, since openActive waits for it, yet the screen still counts as
    // loading. The signal marks the end of the attempt, not its success.
    EXPECT_TRUE(failed->isLoading());
    EXPECT_EQ(dialogs(), QStringList{QStringLiteral("Errore Promozione")});
}

} // namespace
