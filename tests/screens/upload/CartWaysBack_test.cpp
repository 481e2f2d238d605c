// Each way back to the cart, once: from the upload ("Annulla invio", its
// "Indietro", a hand-over the lab refuses because it no longer knows the
// customer, then the login's back arrow) and from the prints screen a cart
// line opened. The cart shows again the lines and the price it showed before.

#include "screens/upload/UploadFixture.h"

#include "screens/CropFillScreen.h"
#include "screens/LoginScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/SendPhotosScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/preorder/ItemPreOrder.h"
#include "screens/widgets/preorder/KvCartQuotation.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// What the customer would notice if the cart came back different. The defaulted comparison covers
// each member, so a field added here joins the before and after check by itself. The total is kept
// as the label's text, so a change in its formatting counts as a difference too.
struct CartSeen {
    size_t lines = 0;
    qint64 photos = 0;
    QString total;
    bool operator==(const CartSeen &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable values when the
// comparison fails, instead of the struct's raw bytes.
std::ostream &operator<<(std::ostream &out, const CartSeen &c)
{
    return out << c.lines << " lines, " << c.photos << " photos, total " << c.total.toStdString();
}

} // namespace

class CartWaysBack : public UploadFixture {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        QHash<QString, Navigator::RouteBuilder> table = UploadFixture::routes();
        table.insert(KvRoutes::preorderScreen, [] { return new PreOrderScreen({}); });
        return table;
    }

    // A cart is settled once it is on top, merged, no longer quoting, shows a total and has no
    // dialog open. Reading it earlier could catch an empty or old price. A timeout only records a
    // failure and still returns, possibly null, so callers assert on the result.
    PreOrderScreen *settledCart()
    {
        PreOrderScreen *cart = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Screens and dialogs already scheduled for deletion go first, so that the
                // conditions below look only at what remains.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                cart = qobject_cast<PreOrderScreen *>(nav->top());
                return cart && cart->isMerged() && !cart->quotation()->isQuoting()
                    && !cart->totalLabel()->text().isEmpty() && kvscreen::openDialogs(window.get()).isEmpty();
            }, kvWaitLimitMs))
            << nav->routeStack().join(QLatin1Char(',')).toStdString() << " "
            << dialogs().join(QLatin1Char('|')).toStdString();
        return cart;
    }

    // Lines and photos come from the cart service, the total from the screen, so the comparison
    // covers both the data and what is displayed. A null line still counts as a line, with no
    // photos.
    static CartSeen seen(PreOrderScreen *cart)
    {
        CartSeen c;
        for (const auto &line : KvCartService::instance().lines()) {
            ++c.lines;
            c.photos += line && line->kv_photos ? qint64(line->kv_photos->size()) : 0;
        }
        c.total = cart->totalLabel()->text();
        return c;
    }

    // "PROSEGUI AL CARRELLO", "SI": the upload takes the cart's place.
    SendPhotosScreen *startUpload(PreOrderScreen *cart)
    {
        // The press is itself the condition of the wait below: it is repeated until it succeeds,
        // because the question may not be open right after the click.
        QTest::mouseClick(cart->proceedButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return kvscreen::press(kvscreen::dialogTitled(window.get(),
                                                                                          PreOrderScreen::uploadTitle),
                                                                  QStringLiteral("SI")); },
                                    kvWaitLimitMs));
        SendPhotosScreen *upload = nullptr;
        // The cast gives null for any other screen, so the wait ends when the upload is on top and
        // a timeout hands null to the caller.
        EXPECT_TRUE(QTest::qWaitFor([&] { return (upload = qobject_cast<SendPhotosScreen *>(nav->top())); },
                                    kvWaitLimitMs));
        return upload;
    }

    // The upload's first photo answered with `code`, and the error dialog's
    // button pressed.
    void failUpload(PreOrderScreen *cart, int code, const QString &button)
    {
        // One-shot scripts are used up in order. The empty one goes to the check by MD5, so `code`
        // answers the request that carries the file. Both are queued before the upload starts.
        lab->scriptOnce("uploads", FakeLab::Script{});
        lab->scriptOnce("uploads", FakeLab::Script::reply(Json{{"code", code}}));
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(startUpload(cart));
        ASSERT_TRUE(kvscreen::waitForDialog(window.get(), KvUploadRun::errorTitle));
        ASSERT_TRUE(kvscreen::press(kvscreen::dialogTitled(window.get(), KvUploadRun::errorTitle), button));
    }
};

TEST_F(CartWaysBack, EveryWayBackToTheCartShowsItAsItWas)
{
    // `walk` gets a settled cart and ends with the action that leads back to it. It returns void
    // because the ASSERT macros need that.
    struct Road {
        const char *name;
        std::function<void(PreOrderScreen *)> walk;
    };
    const std::vector<Road> roads = {
        {"the upload's Annulla invio",
         [this](PreOrderScreen *cart) { failUpload(cart, -3, QStringLiteral("Annulla invio")); }},
        {"the upload's Indietro",
         [this](PreOrderScreen *cart) {
             // The delay applies to each upload request and keeps the run busy long enough to be
             // stopped midway.
             lab->script("uploads", FakeLab::Script::delay(40));
             SendPhotosScreen *upload = startUpload(cart);
             ASSERT_TRUE(upload);
             upload->stopButton()->click();
             ASSERT_TRUE(QTest::qWaitFor([&] { return !upload->run()->active(); }, kvWaitLimitMs));
             QCoreApplication::processEvents();
             // Without this reset the delay would last into the roads that follow.
             lab->script("uploads", FakeLab::Script{});
             QTest::mouseClick(upload->backButton(), Qt::LeftButton);
         }},
        {"the hand-over failure, then the login's back arrow",
         [this](PreOrderScreen *cart) {
             // The lab no longer knows the customer: logged out, back to the cart.
             failUpload(cart, -202, QStringLiteral("OK"));
             PreOrderScreen *again = settledCart();
             ASSERT_TRUE(again);
             // Being logged out is what makes the next click open the login instead of the upload
             // question.
             ASSERT_FALSE(ConstantsKv::userIsLogged);
             QTest::mouseClick(again->proceedButton(), Qt::LeftButton);
             auto *login = qobject_cast<LoginScreen *>(nav->top());
             ASSERT_TRUE(login);
             QTest::mouseClick(login->backArrow(), Qt::LeftButton);
         }},
        {"the prints screen a cart line opened",
         [this](PreOrderScreen *cart) {
             ItemPreOrder *item = cart->findChild<ItemPreOrder *>();
             ASSERT_TRUE(item);
             cart->editLine(KvCartRules::idOf(*KvCartService::instance().lines().front()));
             auto *prints = qobject_cast<CropFillScreen *>(nav->top());
             ASSERT_TRUE(prints);
             // No back arrow here (the catalogue's trail is not how the
             // customer came): the cart is reached again by its own button.
             EXPECT_FALSE(prints->findChild<QToolButton *>(QStringLiteral("cropFillBack"))->isVisibleTo(prints));
             QTest::mouseClick(prints->findChild<AppButton *>(QStringLiteral("PROSEGUI AL CARRELLO")),
                               Qt::LeftButton);
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // The hand-over road ends logged out, so both the stored customer and the flag are set
        // again for each road.
        storeCustomer();
        ConstantsKv::userIsLogged = true;
        nav->popUntil({});
        // Home is pushed only onto an empty stack, so the roads do not pile up markers.
        if (!nav->top())
            nav->push(marker(QStringLiteral("homeMarker")), KvRoutes::home);
        // Only the stored cart matters here, and the flattened copies are dropped. The snapshot
        // becomes 1 line with 2 photos.
        storeAndFlatten({printsLine(QStringLiteral("P"), {photoFile(QStringLiteral("a.jpg")),
                                                          photoFile(QStringLiteral("b.jpg"), 400, 600, 3)})});
        nav->pushNamed(KvRoutes::preorderScreen);
        PreOrderScreen *cart = settledCart();
        ASSERT_TRUE(cart);
        const CartSeen before = seen(cart);
        ASSERT_EQ(before.lines, 1u);

        road.walk(cart);
        PreOrderScreen *again = settledCart();
        ASSERT_TRUE(again);
        EXPECT_EQ(seen(again), before);
        // An equal cart is not enough: the screens passed on the way must also have left the
        // stack.
        EXPECT_FALSE(nav->routeStack().contains(KvRoutes::loginScreen));
        EXPECT_FALSE(nav->routeStack().contains(KvRoutes::sendPhotos));
    }
}
