#include "support/ScreenFixture.h"

#include "config/ConstantsKv.h"
#include "screens/LoginScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/login/LoginValidator.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

TEST(LoginValidator, FirstFailingRuleOfTheStep)
{
    struct Case {
        int step;
        QString email, password;
        bool terms;
        QString failure;
    };
    const QString e = LoginValidator::emailMessage, p = LoginValidator::passwordMessage, t = LoginValidator::termsMessage;
    const std::vector<Case> cases = {
        {1, "", "", false, e},
        {1, "not-an-email", "", false, ""}, // the form is the backend's business
        {2, "", "", false, p},              // the e-mail is looked at only in step 1
        {2, "a@b.it", "x", false, ""},
        {3, "a@b.it", "", false, p},        // password before terms
        {3, "a@b.it", "x", false, t},
        {3, "a@b.it", "x", true, ""},       // no length rule
        {0, "", "", false, ""},
        {4, "", "", false, ""},
    };
    for (const Case &c : cases) {
        const LoginValidator v{c.email, c.password, c.terms, c.step};
        EXPECT_EQ(v.firstFailure(), c.failure) << c.step << " " << c.email.toStdString() << " " << c.password.toStdString();
        if (c.failure.isEmpty())
            EXPECT_TRUE(v.validate());
        else
            EXPECT_THROW(v.validate(), KvError);
    }
}

class LoginScreenTest : public ScreenTest {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        auto all = ScreenTest::routes();
        all.insert(KvRoutes::preorderScreen, [] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("cartMarker"));
            return w;
        });
        return all;
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
        ConstantsKv::userIsLogged = false;
    }

    static void type(AppInput *input, const QString &text)
    {
        input->lineEdit()->setFocus();
        QTest::keyClicks(input->lineEdit(), text);
    }

    // E-mail step, then the password step when the account exists.
    void logIn(LoginScreen *screen, const QString &email, const QString &password)
    {
        screen->emailButton()->click();
        LoginKelvora *panel = screen->emailPanel();
        ASSERT_EQ(screen->area(), LoginScreen::EmailPanel);
        EXPECT_FALSE(screen->backArrow()->isVisibleTo(screen));
        type(panel->emailInput(), email);
        panel->checkButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 2; }, 5000));
        type(panel->passwordInput(), password);
        panel->loginButton()->click();
    }
};

TEST_F(LoginScreenTest, CartLeavesForLoginAndComesBackLoggedIn)
{
    auto *cart = show(new PreOrderScreen({}));
    cart->proceed(); // nobody is logged in
    auto *screen = qobject_cast<LoginScreen *>(nav->top());
    ASSERT_TRUE(screen);
    EXPECT_EQ(nav->depth(), 1); // the login took the cart's place

    logIn(screen, QStringLiteral("demo@kelvora.example"), QStringLiteral("demo1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() && nav->top()->objectName() == "cartMarker"; }, 5000));
    EXPECT_TRUE(ConstantsKv::userIsLogged);
    const UserModel stored = runTask(AppLocalStorage::getUserModel());
    EXPECT_EQ(stored.id, 4242);
    EXPECT_EQ(stored.name, QStringLiteral("Mario Rossi"));
    EXPECT_FALSE(stored.tokenUser.value_or(QString()).isEmpty());
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(screen->area(), LoginScreen::Empty); // beneath the cart, with the panel closed by the login
}

TEST_F(LoginScreenTest, WithoutReturnRouteTheScreenIsPopped)
{
    auto *home = show(new QWidget);
    auto *screen = new LoginScreen(LoginScreen::Args{});
    nav->push(screen, LoginScreen::route);
    logIn(screen, QStringLiteral("demo@kelvora.example"), QStringLiteral("demo1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() == home; }, 5000));
    EXPECT_TRUE(ConstantsKv::userIsLogged);
}

TEST_F(LoginScreenTest, WrongPasswordShowsTheServerMessageAndStoresNothing)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{KvRoutes::preorderScreen}));
    logIn(screen, QStringLiteral("demo@kelvora.example"), QStringLiteral("sbagliata"));
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginScreen::loginErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginScreen::loginErrorTitle)),
              QStringLiteral("E-mail o password non corretti"));
    EXPECT_FALSE(ConstantsKv::userIsLogged);
    EXPECT_FALSE(runTask(AppLocalStorage::getUserModel()).id.has_value());
    EXPECT_EQ(nav->top(), screen);
    EXPECT_EQ(screen->emailPanel()->step(), 1); // back at the e-mail, held texts kept
    EXPECT_FALSE(screen->emailPanel()->isBusy());
}

TEST_F(LoginScreenTest, EmptyPasswordIsCaughtBeforeTheBackend)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    logIn(screen, QStringLiteral("demo@kelvora.example"), QString());
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginKelvora::loginErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginKelvora::loginErrorTitle)),
              LoginValidator::passwordMessage);
    EXPECT_EQ(screen->emailPanel()->step(), 2);
}

TEST_F(LoginScreenTest, InactiveAccountShowsItsPanelAndResendGoesBackToWelcome)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    logIn(screen, QStringLiteral("inattivo@kelvora.example"), QStringLiteral("demo1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Inactive; }, 5000));
    EXPECT_EQ(screen->inactiveEmail(), QStringLiteral("inattivo@kelvora.example"));
    EXPECT_FALSE(screen->inactiveMessage().isEmpty());
    EXPECT_FALSE(ConstantsKv::userIsLogged);
    EXPECT_TRUE(screen->backArrow()->isVisibleTo(screen));
    screen->resendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Welcome; }, 5000));
    EXPECT_TRUE(dialogs().isEmpty());
}
