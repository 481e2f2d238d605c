/*
 * Drives the login screen through its own widgets against a scripted lab backend, covering the
 * e-mail check, password login, registration, inactive accounts, change of customer and logout.
 * The e-mail panel moves by step: 1 asks for the address, 2 for the password of a known account, 3
 * registers an unknown one, while the screen shows one area at a time. The e-mail check and the
 * password login both go to the "login" endpoint, so a scripted reply must be queued at the right
 * point between the steps. Outcomes are read from the navigator, the dialogs, local storage and
 * ConstantsKv::userIsLogged.
 */
#include "support/ScreenFixture.h"

#include "config/ConstantsKv.h"
#include "screens/LoginScreen.h"
#include "screens/PreOrderScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/login/LoginExternal.h"
#include "screens/widgets/login/LoginKelvora.h"
#include "screens/widgets/login/LoginPicture.h"
#include "screens/widgets/login/LoginValidator.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"
#include "widgets/KvNavigate.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Step 1 needs an e-mail, step 2 a password, step 3 a password and then the terms; steps 0 and 4
// have no rule and pass even with empty fields. An empty failure text means that the input passed.
TEST(LoginValidator, FirstFailingRuleOfTheStep)
{
    struct Case {
        int step;
        QString email, password;
        bool terms;
        QString failure;
    };
    const QString e = LoginValidator::emailMessage, p = LoginValidator::passwordMessage,
                  t = LoginValidator::termsMessage;
    const std::vector<Case> cases = {
        {1, "", "", false, e},         {1, "not-an-email", "", false, ""}, // the form is the backend's business
        {2, "", "", false, p}, // the e-mail is looked at only in step 1
        {2, "a@b.it", "x", false, ""}, {3, "a@b.it", "", false, p}, // password before terms
        {3, "a@b.it", "x", false, t},  {3, "a@b.it", "x", true, ""}, // no length rule
        {0, "", "", false, ""},        {4, "", "", false, ""},
    };
    for (const Case &c : cases) {
        const LoginValidator v{c.email, c.password, c.terms, c.step};
        EXPECT_EQ(v.firstFailure(), c.failure)
            << c.step << " " << c.email.toStdString() << " " << c.password.toStdString();
        // validate() reports a failure by throwing rather than by returning false, so each case is
        // checked against both forms of the same rule.
        if (c.failure.isEmpty())
            EXPECT_TRUE(v.validate());
        else
            EXPECT_THROW(v.validate(), KvError);
    }
}

// Helpers that walk the e-mail panel as a customer would. logIn is reachPassword followed by
// sendPassword; a test that must script the reply to the login itself calls the two halves
// separately.
class LoginScreenTest : public ScreenTest {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        auto all = ScreenTest::routes();
        // Inserting under an existing key replaces its entry, so the way back to the cart builds a
        // bare marker that tests recognise by its object name.
        all.insert(KvRoutes::preorderScreen, [] { return marker(QStringLiteral("cartMarker")); });
        return all;
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
        // Without the reset, a login left over from an earlier test would hide the external
        // buttons and show the logout instead.
        ConstantsKv::userIsLogged = false;
    }

    // Types at the cursor and clears nothing first, so a second call on the same field adds to the
    // text already there.
    static void type(AppInput *input, const QString &text)
    {
        input->lineEdit()->setFocus();
        QTest::keyClicks(input->lineEdit(), text);
    }

    // The e-mail step with an address the lab does not know: the
    // registration step follows.
    LoginKelvora *openRegistration(LoginScreen *screen, const QString &email)
    {
        screen->emailButton()->click();
        LoginKelvora *panel = screen->emailPanel();
        type(panel->emailInput(), email);
        panel->checkButton()->click();
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer, so callers assert the step themselves.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->step() == 3; }, kvWaitLimitMs));
        return panel;
    }

    // The e-mail step, up to the password step of an existing account.
    void reachPassword(LoginScreen *screen, const QString &email)
    {
        screen->emailButton()->click();
        LoginKelvora *panel = screen->emailPanel();
        ASSERT_EQ(screen->area(), LoginScreen::EmailPanel);
        // The panel has a back button of its own, so the screen's arrow gives way. isVisibleTo
        // asks about visibility relative to the screen and so does not depend on the window really
        // being shown.
        EXPECT_FALSE(screen->backArrow()->isVisibleTo(screen));
        type(panel->emailInput(), email);
        panel->checkButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 2; }, kvWaitLimitMs));
    }

    void sendPassword(LoginScreen *screen, const QString &password)
    {
        type(screen->emailPanel()->passwordInput(), password);
        screen->emailPanel()->loginButton()->click();
    }

    void logIn(LoginScreen *screen, const QString &email, const QString &password)
    {
        reachPassword(screen, email);
        sendPassword(screen, password);
    }
};

TEST_F(LoginScreenTest, CartLeavesForLoginAndComesBackLoggedIn)
{
    // The customer leaves from a real cart screen but comes back to the marker built by the route,
    // so the two cannot be confused.
    auto *cart = show(new PreOrderScreen({}));
    cart->proceed(); // nobody is logged in
    auto *screen = qobject_cast<LoginScreen *>(nav->top());
    ASSERT_TRUE(screen);
    EXPECT_EQ(nav->depth(), 1); // the login took the cart's place

    logIn(screen, QStringLiteral("demo@kelvora.example"), QStringLiteral("demo1234"));
    // The null check comes first because the condition runs again and again while screens are
    // being exchanged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() && nav->top()->objectName() == "cartMarker"; }, kvWaitLimitMs));
    EXPECT_TRUE(ConstantsKv::userIsLogged);
    const UserModel stored = runTask(AppLocalStorage::getUserModel());
    EXPECT_EQ(stored.id, 4242);
    EXPECT_EQ(stored.name, QStringLiteral("Mario Rossi"));
    // The token is optional; value_or makes a missing one fail just as an empty one does.
    EXPECT_FALSE(stored.tokenUser.value_or(QString()).isEmpty());
    EXPECT_TRUE(dialogs().isEmpty());
    // The cart took the login's place: nothing leads back to a spent login.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->routeStack(), QStringList{KvRoutes::preorderScreen});
}

// "Torna alla home" on the inactive-account panel leaves the login for good
// too: the return route, or a new home, takes its place.
TEST_F(LoginScreenTest, TornaAllaHomeTakesTheLoginsPlace)
{
    // The first round has the cart as return route and must end on its marker; the second has none
    // and must end on a new home.
    for (const bool fromCart : {true, false}) {
        SCOPED_TRACE(fromCart);
        auto *below = show(new QWidget);
        auto *screen = new LoginScreen(fromCart ? LoginScreen::Args{KvRoutes::preorderScreen} : LoginScreen::Args{});
        nav->push(screen, KvRoutes::loginScreen);
        logIn(screen, QStringLiteral("inattivo@kelvora.example"), QStringLiteral("demo1234"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Inactive; }, kvWaitLimitMs));
        screen->homeButton()->click();
        ASSERT_TRUE(nav->top());
        EXPECT_EQ(nav->top()->objectName(), fromCart ? QStringLiteral("cartMarker") : QStringLiteral("homeMarker"));
        // The whole stack is searched, not just its top, since a login left underneath would be
        // reached again by going back.
        EXPECT_FALSE(nav->routeStack().contains(KvRoutes::loginScreen));
        (void)below;
        nav->popUntil({});
    }
}

// A failed e-mail check is no answer: the customer is not sent to the
// registration of an account that may well exist, and the step stays.
TEST_F(LoginScreenTest, FailedEmailCheckKeepsTheStep)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    screen->emailButton()->click();
    LoginKelvora *panel = screen->emailPanel();
    type(panel->emailInput(), QStringLiteral("demo@kelvora.example"));
    // Each case is a different way of getting no usable answer. In the last one i_esito is the
    // string "1" where a valid reply carries the number 1, so a lenient conversion would wrongly
    // lead to the password step.
    const struct {
        const char *what;
        FakeLab::Script script;
    } cases[] = {
        {"HTTP 500", FakeLab::Script::status(500, "{}")},
        {"a broken reply", FakeLab::Script::malformedBody()},
        {"a dropped connection", FakeLab::Script::drop()},
        {"i_esito of the wrong kind", FakeLab::Script::reply({{"code", 200}, {"message", ""}, {"i_esito", "1"}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Queued for a single request, so each round meets its own failure and the tap after the
        // loop gets the lab's normal answer.
        lab->scriptOnce("login", c.script);
        // What "Accedi con email" runs, awaited to its end.
        runTask(panel->doCheckAcountExists());
        EXPECT_EQ(panel->step(), 1);
        EXPECT_TRUE(dialogs().isEmpty());
    }
    // With the backend answering again the same tap leads on.
    panel->checkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 2; }, kvWaitLimitMs));
}

TEST_F(LoginScreenTest, WithoutReturnRouteTheScreenIsPopped)
{
    // Lies under the login screen, so finding it on top proves that the screen was popped and not
    // replaced by a new home.
    auto *home = show(new QWidget);
    auto *screen = new LoginScreen(LoginScreen::Args{});
    nav->push(screen, KvRoutes::loginScreen);
    logIn(screen, QStringLiteral("demo@kelvora.example"), QStringLiteral("demo1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() == home; }, kvWaitLimitMs));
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
    // The id is optional, and its absence shows that no customer was written to storage.
    EXPECT_FALSE(runTask(AppLocalStorage::getUserModel()).id.has_value());
    EXPECT_EQ(nav->top(), screen);
    EXPECT_EQ(screen->emailPanel()->step(), 1); // back at the e-mail, held texts kept
    // A panel left busy after a refusal would keep the customer from trying again.
    EXPECT_FALSE(screen->emailPanel()->isBusy());
}

// A refusal that comes without a text still tells the customer something.
TEST_F(LoginScreenTest, RefusalWithoutTextShowsServerError)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{KvRoutes::preorderScreen}));
    // Stops at the password step on purpose: a reply queued any earlier would be used up by the
    // e-mail check, which calls the same endpoint.
    reachPassword(screen, QStringLiteral("demo@kelvora.example"));
    // The e-mail check went through; the login itself is refused bare.
    lab->scriptOnce("login", FakeLab::Script::reply({{"code", -101}, {"status", "error"}, {"message", ""}}));
    sendPassword(screen, QStringLiteral("demo1234"));
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginScreen::loginErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginScreen::loginErrorTitle)),
              QStringLiteral("Server Error"));
    EXPECT_FALSE(ConstantsKv::userIsLogged);
}

TEST_F(LoginScreenTest, EmptyPasswordIsCaughtBeforeTheBackend)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    logIn(screen, QStringLiteral("demo@kelvora.example"), QString());
    // The title is the panel's own, not the screen's, which shows that the check in the panel
    // stopped the login before a request was made.
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginKelvora::loginErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginKelvora::loginErrorTitle)),
              LoginValidator::passwordMessage);
    // An empty password keeps the customer on the password step, whereas a wrong one leads back to
    // the e-mail.
    EXPECT_EQ(screen->emailPanel()->step(), 2);
}

TEST_F(LoginScreenTest, InactiveAccountShowsItsPanelAndResendGoesBackToWelcome)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    logIn(screen, QStringLiteral("inattivo@kelvora.example"), QStringLiteral("demo1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Inactive; }, kvWaitLimitMs));
    // The address is kept by the screen because the resend happens after the e-mail panel has
    // given way to the inactive one.
    EXPECT_EQ(screen->inactiveEmail(), QStringLiteral("inattivo@kelvora.example"));
    EXPECT_FALSE(screen->inactiveMessage().isEmpty());
    EXPECT_FALSE(ConstantsKv::userIsLogged);
    // The arrow, hidden while the e-mail panel is open, is back on this panel.
    EXPECT_TRUE(screen->backArrow()->isVisibleTo(screen));
    screen->resendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Welcome; }, kvWaitLimitMs));
    // A successful resend returns to the welcome area without a message; a refused one, tested
    // further down, stays here and opens a dialog.
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(LoginScreenTest, NewAddressRegistersInTheThirdStepAndLandsOnTheInactivePanel)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    LoginKelvora *panel = openRegistration(screen, QStringLiteral("nuovo@kelvora.example"));
    ASSERT_EQ(panel->step(), 3);
    type(panel->passwordInput(), QStringLiteral("segreta1"));

    // Back to the e-mail and checked again: the typed password is not sent
    // with a question about the address alone.
    panel->backButton()->click();
    ASSERT_EQ(panel->step(), 1);
    // The address is not typed again: the panel still holds it from the first check.
    panel->checkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 3; }, kvWaitLimitMs));
    // Covers both checks made so far, the one before the password was typed and the one after it.
    for (const auto &check : lab->requestsTo("login"))
        EXPECT_EQ(check.json()["password"], "") << check.body;
    EXPECT_EQ(panel->heldPassword(), QStringLiteral("segreta1")); // held texts survive a change of step
    EXPECT_TRUE(panel->passwordInput()->text().isEmpty()); // fields start empty
    type(panel->passwordInput(), QStringLiteral("segreta1"));

    // Enter logs in (not registers), and its check still wants the terms.
    QTest::keyClick(panel->passwordInput()->lineEdit(), Qt::Key_Return);
    // The dialog's title tells which action ran: Enter brings up the login title, the register
    // button below the registration title, both with the same text about the terms.
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginKelvora::loginErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginKelvora::loginErrorTitle)),
              LoginValidator::termsMessage);
    // Closed before the next action, so that a later wait cannot be satisfied by a dialog that is
    // already open.
    kvscreen::closeDialogs(window.get());
    panel->registerButton()->click();
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginKelvora::registerErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginKelvora::registerErrorTitle)),
              LoginValidator::termsMessage);
    kvscreen::closeDialogs(window.get());
    // Both attempts were stopped by the validator, so no profile may have been created without
    // accepted terms.
    EXPECT_TRUE(lab->requestsTo("create_new_profile").empty());
    EXPECT_EQ(panel->step(), 3);

    panel->termsBox()->click();
    panel->newsletterBox()->click();
    if (qEnvironmentVariableIsSet("KV_SHOTS"))
        window->grab().save(qEnvironmentVariable("KV_SHOTS") + "/login-register.png");
    panel->registerButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Inactive; }, kvWaitLimitMs));
    const Json created = lab->requestsTo("create_new_profile").at(0).json();
    EXPECT_EQ(created["email"], "nuovo@kelvora.example");
    EXPECT_EQ(created["password"], "segreta1");
    // The newsletter box ticked above arrives at the backend as the number 1.
    EXPECT_EQ(created["mailing_list"], 1);
    EXPECT_EQ(screen->inactiveEmail(), QStringLiteral("nuovo@kelvora.example"));
    // Registering does not log the customer in; the new account first has to be activated, hence
    // the inactive panel.
    EXPECT_FALSE(ConstantsKv::userIsLogged);
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(LoginScreenTest, RegistrationFailuresAndAnUnusableAddressKeepTheStep)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    screen->emailButton()->click();
    LoginKelvora *panel = screen->emailPanel();
    // Step 1 accepts any text that is not empty, so an address without an @ still goes to the
    // backend, and the refusal comes from there.
    type(panel->emailInput(), QStringLiteral("senza-chiocciola"));
    panel->checkButton()->click();
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginKelvora::checkEmailTitle));
    EXPECT_EQ(panel->step(), 1);
    kvscreen::closeDialogs(window.get());

    type(panel->emailInput(), QStringLiteral("@kelvora.example"));
    panel->checkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 3; }, kvWaitLimitMs));
    type(panel->passwordInput(), QStringLiteral("x"));
    panel->termsBox()->click();
    lab->scriptOnce(
        "create_new_profile",
        FakeLab::Script::reply({{"code", -101}, {"status", "error"}, {"message", "Indirizzo già registrato"}}));
    panel->registerButton()->click();
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginKelvora::registerErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginKelvora::registerErrorTitle)),
              QStringLiteral("Indirizzo già registrato"));
    EXPECT_EQ(panel->step(), 3);
    // The refusal must also end the busy state and leave the register button in view, so the
    // customer can try again from the same step.
    EXPECT_FALSE(panel->isBusy());
    EXPECT_TRUE(panel->registerButton()->isVisibleTo(panel));
    EXPECT_TRUE(lab->requestsTo("login").size() == 2u); // two checks, no login
}

TEST_F(LoginScreenTest, ReopenedPanelStartsEmptyAndTheLinksOpenTheirTexts)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    LoginKelvora *panel = openRegistration(screen, QStringLiteral("nuovo@kelvora.example"));
    ASSERT_EQ(panel->step(), 3);
    type(panel->passwordInput(), QStringLiteral("segreta1"));
    panel->termsBox()->click();
    // Shows the password in clear, so that the check at the end can tell whether reopening the
    // panel hides it again.
    panel->eyeButton()->click();
    EXPECT_EQ(panel->passwordInput()->lineEdit()->echoMode(), QLineEdit::Normal);

    const std::pair<QString, QString> links[] = {{"terms", LoginKelvora::termsTitle},
                                                 {"privacy", LoginKelvora::privacyTitle},
                                                 {"newsletter", LoginKelvora::newsletterTitle}};
    // Each link is opened and closed before the next, so every title is matched against a dialog
    // opened in its own round.
    for (const auto &[which, title] : links) {
        panel->openLink(which);
        EXPECT_TRUE(kvscreen::waitForDialog(window.get(), title)) << which.toStdString();
        kvscreen::closeDialogs(window.get());
    }

    panel->backButton()->click(); // to the e-mail
    panel->backButton()->click(); // closes the panel
    ASSERT_EQ(screen->area(), LoginScreen::Welcome);
    // The panel pointer from before is still used, so reopening has to reset an existing object:
    // its step, held texts, terms and the hidden password.
    screen->emailButton()->click();
    EXPECT_EQ(panel->step(), 1);
    EXPECT_TRUE(panel->heldEmail().isEmpty());
    EXPECT_TRUE(panel->heldPassword().isEmpty());
    EXPECT_FALSE(panel->termsAccepted());
    EXPECT_FALSE(panel->termsBox()->isChecked());
    EXPECT_EQ(panel->passwordInput()->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginScreenTest, FailedResendEndsTheWaitAndShowsTheError)
{
    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    logIn(screen, QStringLiteral("inattivo@kelvora.example"), QStringLiteral("demo1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Inactive; }, kvWaitLimitMs));
    // Queued only after the inactive panel is reached; it replaces the normal answer to a single
    // resend.
    lab->scriptOnce("resend_activation_mail",
                    FakeLab::Script::reply({{"code", -101}, {"status", "error"}, {"message", "Invio non riuscito"}}));
    screen->resendButton()->click();
    ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginScreen::loginErrorTitle));
    EXPECT_EQ(kvscreen::bodyOf(kvscreen::dialogTitled(window.get(), LoginScreen::loginErrorTitle)),
              QStringLiteral("Invio non riuscito"));
    // The customer stays on the inactive panel and can ask for the mail again.
    EXPECT_EQ(screen->area(), LoginScreen::Inactive);
    EXPECT_TRUE(screen->resendButton()->isVisibleTo(screen)); // not waiting for ever
}

TEST_F(LoginScreenTest, AnotherCustomersProjectsAreRemovedOnlyAfterConfirmation)
{
    // The refusal runs first and must leave the earlier customer untouched; the second round
    // stores that customer again before confirming.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // An earlier customer whose session has ended, with saved work left.
        storeCustomer(Json(""), 77);
        runTask(AppLocalStorage::setLocalData(QStringLiteral("Project"), Json("progetto di un altro")));
        // Set after the customer is stored: the data of customer 77 stays behind although nobody
        // counts as logged in.
        ConstantsKv::userIsLogged = false;
        auto *home = show(new QWidget);
        auto *screen = new LoginScreen(LoginScreen::Args{});
        nav->push(screen, KvRoutes::loginScreen);
        logIn(screen, QStringLiteral("demo@kelvora.example"), QStringLiteral("demo1234"));
        // The question appears because the stored id is 77 while the account logging in has 4242.
        ASSERT_TRUE(kvscreen::waitForDialog(window.get(), LoginScreen::changeUserTitle));
        EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).id, 77); // nothing stored yet
        kvscreen::press(kvscreen::dialogTitled(window.get(), LoginScreen::changeUserTitle), confirm ? "SI" : "NO");
        if (confirm) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() == home; }, kvWaitLimitMs));
            EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).id, 4242);
            // Confirming removes the saved project along with the change of customer, so the new
            // one does not inherit another person's work.
            EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(QStringLiteral("Project"))).has_value());
        } else {
            // Nothing may happen here: a short look, not a wait for an event.
            QTest::qWait(50);
            EXPECT_EQ(nav->top(), screen);
            EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).id, 77);
            EXPECT_TRUE(runTask(AppLocalStorage::getLocalData(QStringLiteral("Project"))).has_value());
        }
        // Both rounds share one navigator, and a refused change leaves the login screen on top, so
        // the stack is cut back to one entry before the next round.
        while (nav->depth() > 1)
            nav->pop();
    }
}

TEST_F(LoginScreenTest, LogoutForgetsTheCustomerAndEveryTokenWhateverTheBackendSays)
{
    ConstantsKv::userIsLogged = true;
    storeCustomer();
    const QStringList tokens = {AppLocalStorage::keys.userToken, AppLocalStorage::keys.googleAccessToken,
                                AppLocalStorage::keys.googleRefreshToken};
    // mid(1) skips the user token, which storeCustomer has already written; only the two Google
    // tokens are added by hand.
    for (const QString &key : tokens.mid(1))
        runTask(AppLocalStorage::setLocalData(key, Json("segreto")));
    // Checked beforehand, since a token that was never stored would make its absence after the
    // logout meaningless.
    ASSERT_TRUE(credentials->secrets.contains(AppLocalStorage::keys.userToken));
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.userInfo, Json::object({{"email", "g@x.it"}})));
    // The backend fails on purpose: local data has to go even when the logout request is refused.
    lab->script("logout", FakeLab::Script::status(500));

    auto *screen = show(new LoginScreen(LoginScreen::Args{}));
    ASSERT_TRUE(screen->logoutButton()->isVisibleTo(screen));
    screen->logoutButton()->click();
    ASSERT_TRUE(kvscreen::press(kvscreen::dialogTitled(window.get(), QStringLiteral("Log out")), "SI"));
    // The flag and the button change as soon as the answer is pressed, while the tokens are
    // removed asynchronously and have to be waited for below.
    EXPECT_FALSE(ConstantsKv::userIsLogged);
    EXPECT_FALSE(screen->logoutButton()->isVisibleTo(screen));
    // True while even one of the three remains, so the wait ends only when the last is gone.
    const auto anyTokenLeft = [&] {
        return std::any_of(tokens.begin(), tokens.end(),
                           [&](const QString &k) { return credentials->secrets.contains(k); });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !anyTokenLeft(); }, kvWaitLimitMs))
        << credentials->secrets.keys().join(",").toStdString();
    EXPECT_TRUE(credentials->secrets.contains(AppLocalStorage::keys.accessToken)); // the application's own stays
    EXPECT_EQ(lab->requestsTo("logout").at(0).json()["token_user"],
              kUserToken.toStdString()); // taken before it was removed
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.userInfo)).has_value());
}

TEST_F(LoginScreenTest, PanelsShowWhatTheStateAllows)
{
    // Nobody logged in: both external buttons, no logout.
    auto *screen = show(new LoginScreen(LoginScreen::Args{KvRoutes::preorderScreen}));
    EXPECT_EQ(screen->area(), LoginScreen::Welcome);
    EXPECT_TRUE(screen->googleButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->appleButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->logoutButton()->isVisibleTo(screen));
    EXPECT_TRUE(screen->backArrow()->isVisibleTo(screen));
    // The account picture, 96 high, stands above "Accedi o Registrati".
    const auto pictures = screen->findChildren<LoginPicture *>();
    ASSERT_EQ(pictures.size(), 2) << "the welcome and the inactive-account panels";
    // findChildren returns the pictures of both panels, shown or not, so the one visible in the
    // welcome area is picked.
    LoginPicture *picture = pictures.front()->isVisibleTo(screen) ? pictures.front() : pictures.back();
    ASSERT_TRUE(picture->isVisibleTo(screen));
    EXPECT_EQ(picture->height(), 96);
    QLabel *title = nullptr;
    // The title has no accessor of its own here and is found by its text among all labels of the
    // screen.
    for (QLabel *l : screen->findChildren<QLabel *>())
        if (l->text() == LoginScreen::welcomeTitle)
            title = l;
    ASSERT_TRUE(title);
    // Both points are mapped to the screen so that they share one coordinate system. The title's
    // point lies one pixel below its top edge, so touching edges pass: a picture ending at 200
    // over a title starting at 200 compares 200 with 201.
    EXPECT_LT(picture->mapTo(screen, QPoint(0, picture->height())).y(), title->mapTo(screen, QPoint(0, 1)).y());
    const QImage drawn = LoginPicture::draw(96, 1).toImage();
    EXPECT_EQ(drawn.pixelColor(44, 34), QColor(0xFF, 0x66, 0x00)) << "the figure's head";
    EXPECT_EQ(drawn.pixelColor(74, 74), QColor(Qt::white)) << "the plus";
    // The corner lies outside the drawn figure and must stay transparent, so that the panel's
    // background shows through.
    EXPECT_EQ(drawn.pixelColor(1, 1).alpha(), 0);

    // The password step: the held e-mail read-only, the password hidden
    // until the eye is tapped.
    screen->emailButton()->click();
    LoginKelvora *panel = screen->emailPanel();
    type(panel->emailInput(), QStringLiteral("demo@kelvora.example"));
    panel->checkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->step() == 2; }, kvWaitLimitMs));
    EXPECT_EQ(panel->heldEmail(), QStringLiteral("demo@kelvora.example"));
    EXPECT_EQ(panel->passwordInput()->lineEdit()->echoMode(), QLineEdit::Password);
    // The window's activation may still be on its way on a loaded machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->passwordInput()->lineEdit()->hasFocus(); }, kvWaitLimitMs));
    panel->eyeButton()->click();
    EXPECT_EQ(panel->passwordInput()->lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(screen->backArrow()->isVisibleTo(screen));
    // Two steps back: the first returns from the password to the e-mail, the second closes the
    // panel.
    panel->backButton()->click();
    panel->backButton()->click();
    EXPECT_EQ(screen->area(), LoginScreen::Welcome);

    // A -133 reply without a message keeps the welcome panel.
    lab->scriptOnce("login", FakeLab::Script::reply({{"code", 1}, {"i_esito", 1}}));
    // The second queued reply answers the password login; the one above answers the e-mail check,
    // where i_esito 1 stands for a known account and opens the password step.
    lab->scriptOnce("login",
                    FakeLab::Script::reply({{"code", -133}, {"message", ""}, {"kv_value", "x@kelvora.example"}}));
    logIn(screen, QStringLiteral("x@kelvora.example"), QStringLiteral("pw"));
    // Three requests in all: the check of the demo address earlier in this test, then the check
    // and the login made here. Waiting for the busy state to end as well makes sure the last reply
    // has been handled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lab->requestsTo("login").size() == 3u && !screen->emailPanel()->isBusy(); }, kvWaitLimitMs));
    EXPECT_EQ(screen->area(), LoginScreen::Welcome);
    // The inactive panel needs a message to show, so a reply without one must leave nothing
    // behind.
    EXPECT_TRUE(screen->inactiveMessage().isEmpty());

    // "Torna alla home" of a screen opened by the cart leads to the cart.
    logIn(screen, QStringLiteral("inattivo@kelvora.example"), QStringLiteral("demo1234"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->area() == LoginScreen::Inactive; }, kvWaitLimitMs));
    screen->homeButton()->click();
    ASSERT_TRUE(nav->top());
    EXPECT_EQ(nav->top()->objectName(), QStringLiteral("cartMarker"));
    nav->pop();

    // Logged in: the logout instead of the external buttons; the e-mail
    // button then opens an empty area without the back arrow.
    storeCustomer();
    ConstantsKv::userIsLogged = true;
    screen = show(new LoginScreen(LoginScreen::Args{}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->logoutButton()->isVisibleTo(screen); }, kvWaitLimitMs));
    EXPECT_FALSE(screen->googleButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->appleButton()->isVisibleTo(screen));
    screen->emailButton()->click();
    // Someone already logged in has no use for the e-mail panel, so this is an area distinct from
    // both EmailPanel and Welcome.
    EXPECT_EQ(screen->area(), LoginScreen::Empty);
    EXPECT_FALSE(screen->backArrow()->isVisibleTo(screen));
}
