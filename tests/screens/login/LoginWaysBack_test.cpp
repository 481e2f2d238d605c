// The cart puts the login in its own place when nobody is logged in. Every
// way back from that login, whatever the customer tried on it first, leads to
// the cart with its lines and price, and never to the screen beneath the cart.

#include "support/ScreenFixture.h"

#include "config/ConstantsKv.h"
#include "screens/CropFillScreen.h"
#include "screens/LoginScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/login/LoginExternal.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/preorder/KvCartQuotation.h"
#include "screens/widgets/preorder/KvCartService.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// What the customer does on the login before going back.
enum class Attempt { Nothing, WrongPassword, FailedEmailCheck, FailedExternalLogin };

const char *attemptName(Attempt a)
{
    switch (a) {
    case Attempt::Nothing:
        return "nothing";
    case Attempt::WrongPassword:
        return "a wrong password";
    case Attempt::FailedEmailCheck:
        return "a failed e-mail check";
    case Attempt::FailedExternalLogin:
        return "a failed external login";
    }
    // Reached only with a value outside the enumeration. The switch has no default, so a compiler
    // warning for unhandled enumerators can point out an attempt added without a name.
    return "";
}

// What the cart shows.
struct CartShown {
    // Ids in the order of the cart's lines, so the comparison also fails when the same lines come
    // back in another order.
    QStringList lineIds;
    QString total;
    bool operator==(const CartShown &) const = default;
};

} // namespace

// Fixture for a logged-out customer. The cart service and the login flag are static state that
// outlives a fixture, so SetUp gives both a known value and TearDown resets the cart again.
class LoginWaysBack : public ScreenTest {
protected:
    QTemporaryDir photosDir;

    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        auto all = ScreenTest::routes();
        all.insert(KvRoutes::preorderScreen, [] { return new PreOrderScreen({}); });
        return all;
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        KvCartService::resetForTests();
        storeAccessToken();
        ConstantsKv::userIsLogged = false;
    }

    void TearDown() override
    {
        ScreenTest::TearDown();
        KvCartService::resetForTests();
    }

    // Prints of two photos, as the prints screen makes them.
    CropFillScreen *printsScreen()
    {
        auto photos = std::make_shared<KvPhotoList>();
        for (int i = 0; i < 2; ++i) {
            // Only the thumbnail is written to disk. The full picture is just a path with a stated
            // size of 3000 by 2000, the same 1.5 ratio as the 300 by 200 thumbnail and the
            // variant.
            const QString thumb = photosDir.filePath(QStringLiteral("t%1.jpg").arg(i));
            QImage img(300, 200, QImage::Format_RGB32);
            img.fill(Qt::darkGreen);
            img.save(thumb, "jpeg");
            auto p = std::make_shared<KvPhoto>(QStringLiteral("g%1").arg(i),
                                               photosDir.filePath(QStringLiteral("p%1.jpg").arg(i)), 3000, 2000, thumb,
                                               300, 200);
            p->n_copy = 1;
            photos->push_back(p);
        }
        ProductVariationsModel variant;
        variant.idProduct = 2011;
        variant.pageWidth = 152;
        variant.pageHeight = 102;
        variant.aspectRatio = 1.5;
        ProductDetailsModel product;
        product.id = 2011;
        product.description = QStringLiteral("Stampe 10x15");
        return new CropFillScreen(CropFillScreen::Args{photos, variant, product});
    }

    // The cart on top, once it has read its lines and has its price.
    PreOrderScreen *settledCart()
    {
        PreOrderScreen *cart = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The top screen is read again on every poll, because the cart may only get there
                // while the wait runs. If time runs out, the failure prints the route stack and
                // the last cast is returned, possibly null, so callers must check it.
                cart = qobject_cast<PreOrderScreen *>(nav->top());
                return cart && cart->isMerged() && !cart->quotation()->isQuoting()
                    && (KvCartService::instance().lines().empty() || !cart->totalLabel()->text().isEmpty());
            }, kvWaitLimitMs))
            << nav->routeStack().join(QLatin1Char(',')).toStdString();
        return cart;
    }

    // The ids come from the service and the total from the screen, so one comparison covers both
    // the stored cart and what the customer sees. A null line is skipped and a null cart gives an
    // empty total.
    static CartShown shown(PreOrderScreen *cart)
    {
        CartShown out;
        for (const auto &line : KvCartService::instance().lines())
            if (line)
                out.lineIds << KvCartRules::idOf(*line);
        out.total = cart ? cart->totalLabel()->text() : QString();
        return out;
    }

    static void type(AppInput *input, const QString &text)
    {
        input->lineEdit()->setFocus();
        QTest::keyClicks(input->lineEdit(), text);
    }

    void closeMessage()
    {
        // The message comes some time after the click, so closing without this wait could find
        // nothing to close and leave it over the login.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs().isEmpty(); }, kvWaitLimitMs));
        kvscreen::closeDialogs(window.get());
    }

    // The attempt, then the e-mail panel closed by its own arrow.
    void attempt(LoginScreen *login, Attempt what)
    {
        // An ASSERT in a helper returns only from the helper. After a failure here the calling
        // test still runs on, and it checks the top screen for itself.
        LoginKelvora *panel = login->emailPanel();
        switch (what) {
        case Attempt::Nothing:
            return;
        case Attempt::WrongPassword:
            login->emailButton()->click();
            type(panel->emailInput(), QStringLiteral("demo@kelvora.example"));
            panel->checkButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 2; }, kvWaitLimitMs));
            type(panel->passwordInput(), QStringLiteral("sbagliata"));
            panel->loginButton()->click();
            closeMessage();
            break;
        case Attempt::FailedEmailCheck:
            // Queued before the click, since the check's request is what uses up this single 500
            // answer.
            lab->scriptOnce("login", FakeLab::Script::status(500, "{}"));
            login->emailButton()->click();
            type(panel->emailInput(), QStringLiteral("demo@kelvora.example"));
            panel->checkButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isBusy() && !lab->requestsTo("login").empty(); },
                                        kvWaitLimitMs));
            // A failed check must leave the customer at step 1, the e-mail, and not let them on to
            // the password at step 2.
            ASSERT_EQ(panel->step(), 1);
            break;
        case Attempt::FailedExternalLogin: {
            urls->refuse = true;
            // Errors pile up over the rounds, so the wait looks for one more than before rather
            // than for any error.
            const qsizetype before = crash->errors.size();
            login->googleButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return crash->errors.size() > before; }, kvWaitLimitMs));
            urls->refuse = false;
            return;
        }
        }
        ASSERT_TRUE(panel->backButton()->isVisible());
        QTest::mouseClick(panel->backButton(), Qt::LeftButton);
        ASSERT_EQ(login->area(), LoginScreen::Welcome);
    }
};

// From the home, from the prints screen: the cart, "PROSEGUI AL CARRELLO"
// while logged out, something tried on the login, then its back arrow.
TEST_F(LoginWaysBack, BackFromTheCartsLoginIsTheCart)
{
    nav->push(marker(QStringLiteral("homeMarker")), KvRoutes::home);
    // The prints first: the cart holds their lines when the home opens it.
    for (const bool fromPrints : {true, false}) {
        for (const Attempt what :
             {Attempt::Nothing, Attempt::WrongPassword, Attempt::FailedEmailCheck, Attempt::FailedExternalLogin}) {
            SCOPED_TRACE(std::string(fromPrints ? "prints" : "home") + ", " + attemptName(what));
            // Takes the stack back to the home marker while the cart service keeps its lines.
            // Every round therefore starts at depth 1, which the depths checked at the end count
            // on.
            nav->popUntil({});
            if (fromPrints) {
                auto *prints = printsScreen();
                nav->push(prints, KvRoutes::cropFill);
                QTest::mouseClick(prints->findChild<AppButton *>(QStringLiteral("PROSEGUI AL CARRELLO")),
                                  Qt::LeftButton);
            } else {
                nav->pushNamed(KvRoutes::preorderScreen);
            }
            PreOrderScreen *cart = settledCart();
            ASSERT_TRUE(cart);
            // Taken as values before the login replaces the cart, since the cart screen found
            // afterwards need not be the same object.
            const CartShown before = shown(cart);
            // Two empty carts would compare equal, so without lines the comparison after the way
            // back would prove nothing.
            EXPECT_FALSE(before.lineIds.isEmpty());

            QTest::mouseClick(cart->proceedButton(), Qt::LeftButton);
            auto *login = qobject_cast<LoginScreen *>(nav->top());
            ASSERT_TRUE(login);
            attempt(login, what);
            ASSERT_EQ(nav->top(), login);
            ASSERT_TRUE(login->backArrow()->isVisible());
            QTest::mouseClick(login->backArrow(), Qt::LeftButton);

            PreOrderScreen *again = settledCart();
            ASSERT_TRUE(again);
            EXPECT_EQ(shown(again), before);
            EXPECT_FALSE(nav->routeStack().contains(KvRoutes::loginScreen));
            // Beneath the cart, the screen that opened it.
            const QStringList stack = nav->routeStack();
            ASSERT_GE(stack.size(), 2);
            EXPECT_EQ(stack.back(), KvRoutes::preorderScreen);
            EXPECT_EQ(stack.at(stack.size() - 2), fromPrints ? KvRoutes::cropFill : KvRoutes::home);
            // From the prints the stack is home, prints, cart, so 3; from the home it is home,
            // cart, so 2. A login or a second cart left behind would raise the number.
            EXPECT_EQ(nav->depth(), fromPrints ? 3 : 2);
            EXPECT_FALSE(ConstantsKv::userIsLogged);
        }
    }
}

// A login opened by the header (no return route) goes back by popping.
TEST_F(LoginWaysBack, BackFromTheHeadersLoginIsTheScreenBeneath)
{
    nav->push(marker(QStringLiteral("homeMarker")), KvRoutes::home);
    nav->pushNamed(KvRoutes::preorderScreen);
    auto *login = new LoginScreen(LoginScreen::Args{});
    nav->push(login, KvRoutes::loginScreen);
    // Home, cart and login make a depth of 3; the arrow takes off one, which leaves 2 with the
    // cart on top.
    QTest::mouseClick(login->backArrow(), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<PreOrderScreen *>(nav->top()));
    EXPECT_EQ(nav->depth(), 2);
}
