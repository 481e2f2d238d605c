/*
 * Tests signing in through a Google or Apple page that opens in the browser while the application
 * polls the lab backend for the answer. One plain test checks how the page address is built; the
 * fixture's tests click a provider button and follow the wait screen, the scripted poll replies
 * and the login request made once an answer arrives. Results travel through
 * ConstantsKv::googleLoginResult and ConstantsKv::appleLoginResult, which live outside the
 * screens, so tests seed them to see what an attempt clears. Poll replies must be queued before
 * the button is clicked, because polling starts with the click.
 */
#include "support/ScreenFixture.h"

#include "config/ConstantsKv.h"
#include "screens/LoginScreen.h"
#include "screens/LoginScreenPolling.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/login/LoginExternal.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"
#include "widgets/KvNavigate.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

TEST(LoginExternalAddress, NoCacheTextAndPageAddress)
{
    // Hour, minute and second are joined without padding: 9:00:07 gives "9", "0", "7", hence
    // "907". Different times may therefore share a text, as 1:11:00 and 11:01:00 would both give
    // "1110".
    const std::pair<QTime, QString> times[] = {
        {QTime(9, 0, 7), "907"}, {QTime(14, 5, 9), "1459"}, {QTime(0, 0, 0), "000"}, {QTime(23, 59, 59), "235959"}};
    for (const auto &[time, text] : times)
        EXPECT_EQ(LoginExternal::noCacheText(time), text) << time.toString().toStdString();

    // The token holds characters with a meaning in a query. Unescaped, its & would end tk after
    // "a+b" and start a second parameter named c.
    const QUrl google =
        LoginExternal::pageAddress("https://www.lab.example", LoginExternal::Provider::Google, "a+b&c=d", "907");
    EXPECT_EQ(
        google.toString(QUrl::FullyEncoded),
        QStringLiteral("https://www.lab.example/Services/google_auth/get_auth.aspx?tk=a%2Bb%26c%3Dd&noCache=907"));
    EXPECT_EQ(QUrlQuery(google).queryItemValue("tk", QUrl::FullyDecoded), QStringLiteral("a+b&c=d"));
    // This host ends in a slash and the one above does not; both must give a single slash before
    // "Services".
    const QUrl apple = LoginExternal::pageAddress("https://www.lab.example/", LoginExternal::Provider::Apple, "t", "1");
    EXPECT_EQ(apple.toString(),
              QStringLiteral("https://www.lab.example/Services/apple_signin/login_apple.aspx?tk=t&noCache=1"));
}

// Starts each test logged out, with the login screen pushed over a plain home widget. Since the
// screen gets no return route, nav->top() == home means that the login succeeded and popped it.
class LoginExternalTest : public ScreenTest {
protected:
    QWidget *home = nullptr;
    LoginScreen *screen = nullptr;

    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
        // The flag belongs to no fixture object, so a login made by one test could still be seen
        // by the next without this reset.
        ConstantsKv::userIsLogged = false;
        home = show(new QWidget);
        screen = new LoginScreen(LoginScreen::Args{});
        nav->push(screen, KvRoutes::loginScreen);
    }

    // What the browser does with the page: open it, then its button.
    void completeInBrowser(LoginExternal::Provider provider)
    {
        QNetworkAccessManager network;
        // The same token goes into the page address and into completeExternalLogin, which ties the
        // two halves of the browser visit together.
        const QUrl page = LoginExternal::pageAddress(KvSettings::current().webSiteHost, provider, kAccessToken, "1");
        QNetworkReply *reply = network.get(QNetworkRequest(page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kvWaitLimitMs));
        reply->deleteLater();
        ASSERT_TRUE(lab->completeExternalLogin(kAccessToken.toStdString()));
    }

    // Null whenever something other than the wait screen is on top, so it serves as a condition to
    // wait on and must be asked again after each navigation.
    LoginScreenPolling *waitScreen() const { return qobject_cast<LoginScreenPolling *>(nav->top()); }

    // A successful reply with an empty message means that the user has not finished in the browser
    // yet, and polling goes on.
    static FakeLab::Script emptyPoll(int delayMs = 0)
    {
        FakeLab::Script s = FakeLab::Script::reply({{"code", 200}, {"status", "ok"}, {"message", ""}});
        s.delayMs = delayMs;
        return s;
    }

    std::vector<Json> externalLogins() const
    {
        std::vector<Json> out;
        // E-mail checks and password logins use the same endpoint, so external logins are told
        // apart by login_type; a body without that field reads as "" and is skipped.
        for (const auto &r : lab->requestsTo("login"))
            if (r.json().value("login_type", "") == "50")
                out.push_back(r.json());
        return out;
    }

    // Nothing the attempt wrote down may hold the application's token.
    void expectTokenNowhere()
    {
        const QString token = kAccessToken;
        for (const auto &e : crash->errors)
            EXPECT_FALSE(e.message.contains(token) || e.stack.contains(token)) << e.message.toStdString();
        for (const QString &line : crash->lines)
            EXPECT_FALSE(line.contains(token)) << line.toStdString();
        // The raw body is searched, so the token is found whichever field it sits in.
        for (const auto &r : lab->requestsTo("send_data_log"))
            EXPECT_EQ(r.body.find(token.toStdString()), std::string::npos) << r.body;
    }
};

TEST_F(LoginExternalTest, GoogleAnswerOnTheThirdPollLogsInAndIgnoresAStaleAppleResult)
{
    // Must stay out of the login request, where user_id_apple is expected to be empty, and must
    // also survive a Google attempt.
    ConstantsKv::appleLoginResult = QStringLiteral("stale-apple-subject");
    completeInBrowser(LoginExternal::Provider::Google);
    // Two empty replies are queued, so the browser's answer, already waiting in the lab, is
    // delivered by the third poll.
    lab->scriptOnce("polling_login", emptyPoll());
    lab->scriptOnce("polling_login", emptyPoll(100));
    if (qEnvironmentVariableIsSet("KV_SHOTS"))
        window->grab().save(qEnvironmentVariable("KV_SHOTS") + "/login-welcome.png");

    screen->googleButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitScreen() != nullptr; }, kvWaitLimitMs));
    ASSERT_EQ(urls->opened.size(), 1);
    const QUrl opened = urls->opened.at(0);
    EXPECT_EQ(opened.path(), QStringLiteral("/Services/google_auth/get_auth.aspx"));
    // Only the start of the query is compared, because noCache depends on the time of the click.
    EXPECT_TRUE(opened.query().startsWith(QStringLiteral("tk=") + kAccessToken + QStringLiteral("&noCache=")));
    EXPECT_EQ(waitScreen()->provider(), QString());
    EXPECT_EQ(ConstantsKv::appleLoginResult, QStringLiteral("stale-apple-subject")); // Google clears only its own

    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() == home; }, kvWaitLimitMs));
    EXPECT_EQ(lab->requestsTo("polling_login").size(), 3u);
    const Json firstPoll = lab->requestsTo("polling_login").at(0).json();
    EXPECT_EQ(firstPoll["apple_sub"], "");
    EXPECT_EQ(firstPoll["polling_mode"], 1000);
    // A Google answer goes through google_auth before the login, which then carries an e-mail and
    // a name.
    ASSERT_EQ(lab->requestsTo("google_auth").size(), 1u);
    const std::vector<Json> logins = externalLogins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["email"], "google.demo@kelvora.example");
    EXPECT_EQ(logins[0]["name"], "Utente Google");
    EXPECT_EQ(logins[0]["user_id_apple"], "");
    EXPECT_TRUE(ConstantsKv::userIsLogged);
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).email, QStringLiteral("google.demo@kelvora.example"));
    EXPECT_TRUE(dialogs().isEmpty());
    expectTokenNowhere();
}

TEST_F(LoginExternalTest, AnnullaEndsThePollingAndDropsALateAnswer)
{
    // The first answer is on its way when the user gives up.
    FakeLab::Script late = FakeLab::Script::reply({{"code", 200}, {"status", "ok"}, {"message", "late-google-code"}});
    late.delayMs = 300;
    lab->scriptOnce("polling_login", late);
    screen->googleButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitScreen() != nullptr; }, kvWaitLimitMs));
    if (qEnvironmentVariableIsSet("KV_SHOTS")) {
        // Lets the newly pushed wait screen paint itself before the picture is taken.
        QCoreApplication::processEvents();
        window->grab().save(qEnvironmentVariable("KV_SHOTS") + "/login-polling.png");
    }
    // The poll must have reached the lab before the cancel; otherwise there would be no late
    // answer to drop and the count of one below would not hold.
    ASSERT_TRUE(waitForRequests("polling_login", 1));
    waitScreen()->cancelButton()->click();
    EXPECT_EQ(nav->top(), screen);
    // The late answer (300 ms) must come and change nothing: a look past it,
    // not a wait for an event.
    QTest::qWait(600);
    EXPECT_EQ(lab->requestsTo("polling_login").size(), 1u); // nothing after "Annulla"
    EXPECT_TRUE(ConstantsKv::googleLoginResult.isEmpty());
    EXPECT_TRUE(ConstantsKv::appleLoginResult.isEmpty());
    EXPECT_EQ(nav->top(), screen); // the late answer closed nothing
    EXPECT_TRUE(lab->requestsTo("google_auth").empty());
    EXPECT_TRUE(externalLogins().empty());
    EXPECT_FALSE(ConstantsKv::userIsLogged);
}

TEST_F(LoginExternalTest, AppleAnswerClosesOnlyItsOwnWaitScreen)
{
    ConstantsKv::googleLoginResult = QStringLiteral("stale-google-code");
    completeInBrowser(LoginExternal::Provider::Apple);
    // The delay leaves time to push another screen before the answer comes.
    lab->scriptOnce("polling_login", emptyPoll(200));
    screen->appleButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waitScreen() != nullptr; }, kvWaitLimitMs));
    // Kept in a variable because waitScreen() returns null once the other widget is on top.
    LoginScreenPolling *wait = waitScreen();
    EXPECT_EQ(wait->provider(), QStringLiteral("APPLE"));
    EXPECT_TRUE(ConstantsKv::googleLoginResult.isEmpty()); // Apple clears both
    EXPECT_EQ(urls->opened.at(0).path(), QStringLiteral("/Services/apple_signin/login_apple.aspx"));

    // The user opens another screen over the wait screen meanwhile.
    auto *other = new QWidget;
    nav->push(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wait->pollStatus() == 2; }, kvWaitLimitMs));
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(50);
    EXPECT_EQ(nav->top(), other); // not closed in the user's face
    EXPECT_FALSE(ConstantsKv::appleLoginResult.isEmpty());
    // With the wait screen on top again, the stored answer takes effect: it closes and the login
    // runs through to home.
    nav->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->top() == home; }, kvWaitLimitMs));
    const std::vector<Json> logins = externalLogins();
    ASSERT_EQ(logins.size(), 1u);
    // Apple's login identifies the customer by user_id_apple alone, so the e-mail stored below
    // comes from the backend's reply.
    EXPECT_EQ(logins[0]["email"], "");
    EXPECT_EQ(logins[0]["user_id_apple"].get<std::string>(), ConstantsKv::appleLoginResult.toStdString());
    EXPECT_EQ(lab->requestsTo("polling_login").back().json()["apple_sub"], "APPLE");
    EXPECT_EQ(runTask(AppLocalStorage::getUserModel()).email, QStringLiteral("apple.demo@kelvora.example"));
    EXPECT_TRUE(ConstantsKv::userIsLogged);
}

TEST_F(LoginExternalTest, NoBrowserOrNoTokenEndsTheAttemptWithoutAWaitScreen)
{
    urls->refuse = true;
    screen->googleButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !crash->errors.isEmpty(); }, kvWaitLimitMs));
    EXPECT_TRUE(crash->errors.back().message.contains(QStringLiteral("Could not launch ")
                                                      + KvSettings::current().webSiteHost
                                                      + QStringLiteral("/Services/google_auth/get_auth.aspx")))
        << crash->errors.back().message.toStdString();
    // The report names the page but leaves out its query, since tk carries the token.
    EXPECT_FALSE(crash->errors.back().message.contains(QStringLiteral("tk=")));
    EXPECT_FALSE(crash->errors.back().fatal);

    urls->refuse = false;
    ConstantsKv::appleLoginResult = QStringLiteral("kept");
    // No token stored, and none to be had: the lab refuses to authenticate.
    runTask(AppLocalStorage::remove(AppLocalStorage::keys.accessToken));
    lab->script("auth", FakeLab::Script::status(500));
    screen->appleButton()->click();
    // The list keeps the refused browser's error from the first half, so the second failure brings
    // it to two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return crash->errors.size() == 2; }, kvWaitLimitMs));
    EXPECT_EQ(ConstantsKv::appleLoginResult, QStringLiteral("kept")); // failed before clearing anything
    EXPECT_TRUE(urls->opened.isEmpty());
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(20);
    EXPECT_EQ(nav->top(), screen);
    EXPECT_TRUE(lab->requestsTo("polling_login").empty());
    expectTokenNowhere();
}
