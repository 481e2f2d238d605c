/*
 * Drives NetworkCallUtils::postCall and several EndpointCall operations against a scripted lab
 * server and checks what a caller gets back: a JSON reply, an empty optional or a thrown error. A
 * test typically scripts an endpoint, runs a coroutine to its end with runTask, then reads the
 * requests the lab recorded to see what was really sent. The later tests are mostly about the
 * access token: who asks "auth" for one, who waits for it, and what happens when it expires or is
 * refused. Scripts must be in place before the task is created, and
 * NetworkCallUtils::refreshTokenState is shared by all calls in the process.
 */
#include "support/LabFixture.h"

#include "services/EndpointCall.h"
#include "utils/KvAccessToken.h"
#include "utils/KvError.h"
#include "utils/KvServerFailure.h"

#include <QCoro/QCoroTimer>
#include <QStringConverter>
#include <QTcpServer>
#include <QTimer>

namespace {

// The four ways a call can end: a JSON value, an empty optional, a KvError whose text is compared,
// or another KvException whose text is not compared.
enum class Outcome { Reply, None, Text, Generic };

// One row of the table in ReplyCodesAndStatuses. For None and Generic the text is not read, so
// those rows leave it empty.
struct ReplyCase {
    const char *name;
    FakeLab::Script script;
    Outcome outcome;
    QString text; // the failure text, or the reply's "message"
};

// The body is sent as raw bytes and the content type is set apart from it, so a row can combine an
// encoding with a charset that is declared, missing or left to the default.
FakeLab::Script raw(int status, const std::string &body, const std::string &contentType = "application/json")
{
    FakeLab::Script s = FakeLab::Script::status(status, body);
    s.contentType = contentType;
    return s;
}

// A reply with `items` small records in one list, and text that looks like
// more lists and items inside its strings.
std::string listReply(size_t items)
{
    // A record takes 20 bytes plus a comma and the frame 35, so the reserve of 24 per item and 64
    // more covers the whole body. A million records come to about 21 MB, 90000 to about 1.9 MB.
    std::string body = R"({"code":0,"message":"ok","list":[)";
    body.reserve(items * 24 + 64);
    for (size_t i = 0; i < items; ++i) {
        if (i > 0)
            body += ',';
        // A scan that ignored the quotes would count two more commas per record, 180000 more for
        // the 90000 records that must still be accepted.
        body += R"({"id":1,"t":"[,{,]"})";
    }
    return body + "]}";
}

// One byte per character, so "à" becomes the single byte E0, which is not valid UTF-8 before a
// closing quote. The text must stay within Latin-1.
std::string latin1(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Spelled out here, unlike the two KvServerFailure texts used below, so a change to the wording
// makes the size rows fail.
const QString kTooLarge = QString::fromUtf8("La risposta del server è troppo grande per essere letta.");

} // namespace

class TransportTest : public LabTest {
protected:
    // Puts the fixed token into the body itself, so a test can call it without storing a token
    // first. An exception thrown in the task comes out of runTask and reaches the test.
    std::optional<Json> post(const std::string &endpoint)
    {
        Json body = Json::object();
        body["access_token"] = kAccessToken.toStdString();
        return runTask(NetworkCallUtils::postCall(body, RestEndpoint::url(QString::fromStdString(endpoint))));
    }
};

// The HTTP status is judged before the body: 400 and 500 give an empty optional even though their
// body says code 200. Within a 200 reply, status "error" turns into a failure, except with code
// -133, which still reaches the caller as a reply.
TEST_F(TransportTest, ReplyCodesAndStatuses)
{
    // The million-record body is only about half as long as the 40 MiB one, yet must be refused
    // with the same text.
    const std::vector<ReplyCase> cases = {
        {"200", raw(200, R"({"code":200,"message":"ok"})"), Outcome::Reply, "ok"},
        {"201 like 200", raw(201, R"({"code":200,"message":"creato"})"), Outcome::Reply, "creato"},
        {"204 carries nothing", raw(204, ""), Outcome::None, {}},
        {"400", raw(400, R"({"code":200,"message":"x"})"), Outcome::None, {}},
        {"500", raw(500, R"({"code":200,"message":"x"})"), Outcome::None, {}},
        {"-101 shows its message", raw(200, R"({"code":-101,"message":"Sessione non valida","status":"error"})"),
         Outcome::Text, "Sessione non valida"},
        {"-133 before status error", raw(200, R"({"code":-133,"message":"Account non attivo","status":"error"})"),
         Outcome::Reply, "Account non attivo"},
        {"status error with code 200", raw(200, R"({"code":200,"message":"Rifiutato","status":"error"})"),
         Outcome::Text, "Rifiutato"},
        {"status error without message", raw(200, R"({"code":5,"status":"error"})"), Outcome::Generic, {}},
        // The parser's and the network's texts stay in the log: the customer
        // reads one short Italian sentence.
        {"body that is not JSON", FakeLab::Script::malformedBody(), Outcome::Text,
         KvServerFailure::unreadableReplyText},
        {"JSON that is not an object", raw(200, "[1,2]"), Outcome::Text, KvServerFailure::unreadableReplyText},
        {"UTF-8 without charset", raw(200, "{\"code\":0,\"message\":\"Per\xC3\xB2 \xC3\xA8 gi\xC3\xA0 fatto\"}"),
         Outcome::Reply, QStringLiteral("Però è già fatto")},
        {"charset named by the reply",
         raw(200, latin1(QStringLiteral("{\"code\":0,\"message\":\"Città\"}")), "application/json; charset=ISO-8859-1"),
         Outcome::Reply, QStringLiteral("Città")},
        {"no JSON type: Latin-1", raw(200, latin1(QStringLiteral("{\"code\":0,\"message\":\"Però\"}")), "text/plain"),
         Outcome::Reply, QStringLiteral("Però")},
        {"dropped connection", FakeLab::Script::drop(), Outcome::Text, KvServerFailure::unreachableText},
        // Replies the application would need hundreds of megabytes for.
        {"past the size cap", raw(200, R"({"code":0,"message":")" + std::string(40 << 20, 'x') + R"("})"),
         Outcome::Text, kTooLarge},
        {"a list of a million records", raw(200, listReply(1000000)), Outcome::Text, kTooLarge},
        {"large but within the caps", raw(200, listReply(90000)), Outcome::Reply, "ok"},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The script serves a single request, so each row gets its own answer although all of them
        // post to the same endpoint.
        lab->scriptOnce("probe", c.script);
        std::optional<Json> reply;
        try {
            reply = post("probe");
            // Reached only when nothing was thrown, so a row that expects a failure must stop
            // here. A failed ASSERT leaves the test function, and the remaining rows do not run.
            ASSERT_NE(c.outcome, Outcome::Text);
            ASSERT_NE(c.outcome, Outcome::Generic);
        } catch (const KvError &e) {
            ASSERT_EQ(c.outcome, Outcome::Text) << e.message().toStdString();
            EXPECT_EQ(e.message(), c.text);
            continue;
        } catch (const KvException &e) {
            // The clause above has already taken each KvError, so what arrives here is a
            // KvException of another kind.
            ASSERT_EQ(c.outcome, Outcome::Generic) << e.message().toStdString();
            continue;
        }
        if (c.outcome == Outcome::None) {
            EXPECT_FALSE(reply.has_value());
        } else {
            ASSERT_TRUE(reply.has_value());
            // Comparing the decoded message also checks the charset: "Città" read with the wrong
            // one would give other characters.
            EXPECT_EQ(kvjson::toQString((*reply)["message"]), c.text);
        }
    }
    // The header the backend expects, with no charset added.
    const auto requests = lab->requestsTo("probe");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().header("Content-type"), "application/json");
}

// Code -100 makes postCall ask "auth" for a new token, store it, drop the login data and then
// throw "refreshed_token". The caller therefore gets no reply to its own request, only the news
// that the session has changed.
TEST_F(TransportTest, FirstExpiryRenewsOnceAndReportsRefreshedToken)
{
    // The store is filled first, so that a customer or shipping address missing afterwards means
    // it was removed.
    storeAccessToken();
    storeCustomer();
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.shippingAddress, Json{{"city", "Roma"}}));
    runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.userInfo, Json{{"email", "a@b.test"}}));
    runTask(AppLocalStorage::setMailingList(1));

    lab->scriptOnce("probe", FakeLab::Script::reply({{"code", -100}, {"message", "scaduto"}}));
    try {
        post("probe");
        FAIL() << "expected refreshed_token";
    } catch (const KvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("refreshed_token"));
    }
    // The state outlives the call. Another test here expects 0, so it has to be back at 0 between
    // tests that share a process.
    EXPECT_EQ(NetworkCallUtils::refreshTokenState, 1);
    ASSERT_EQ(lab->requestsTo("auth").size(), 1u);
    const Json auth = lab->requestsTo("auth").front().json();
    // Comparing the whole dump pins the exact body: an extra field fails as well as a missing one.
    EXPECT_EQ(auth.dump(),
              Json({{"client_id", "0test000-0000-4000-8000-000000000001"},
                    {"client_secret", "0test0000-0000-4000-8000000000000002"},
                    {"device_serial_number", "o"},
                    {"device_model_os", "Kelvora Studio"}})
                  .dump());

    const Json newToken = runTask(AppLocalStorage::storedAccessToken());
    ASSERT_TRUE(newToken.is_string());
    // With start position 0, rfind can match only at the beginning, so a result of 0 means "starts
    // with". The prefix shows that the stored token is one the lab issued.
    EXPECT_EQ(newToken.get<std::string>().rfind("lab-at-", 0), 0u);
    // A renewal ends the login: customer, shipping address and user token go, while the user info
    // and the mailing list choice stay.
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.customer)).has_value());
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.shippingAddress)).has_value());
    EXPECT_FALSE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.userToken)).has_value());
    EXPECT_TRUE(runTask(AppLocalStorage::getLocalData(AppLocalStorage::keys.userInfo)).has_value());
    EXPECT_TRUE(runTask(AppLocalStorage::getLocalData(QStringLiteral("mailing_list"))).has_value());

    // A later expiry in the same run: no reply, no second renewal, token kept.
    lab->scriptOnce("probe", FakeLab::Script::reply({{"code", -110}, {"message", "scaduto"}}));
    EXPECT_FALSE(post("probe").has_value());
    // The recorded requests were not cleared, so this count covers the whole test: still only the
    // first renewal.
    EXPECT_EQ(lab->requestsTo("auth").size(), 1u);
    EXPECT_EQ(runTask(AppLocalStorage::storedAccessToken()), newToken);
}

// Whichever expired reply is handled first starts the renewal and ends in "refreshed_token"; the
// other call gets an empty optional. The test counts one of each without fixing which call gets
// which.
TEST_F(TransportTest, TwoExpiriesInFlightTriggerOneRenewal)
{
    storeAccessToken();
    // A lasting script, not scriptOnce, because both requests must be told that the token has
    // expired.
    lab->script("probe", FakeLab::Script::reply({{"code", -120}, {"message", "scaduto"}}));
    int refreshed = 0, none = 0;
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine. Both
    // lambdas are therefore named locals that outlive the tasks made from them.
    auto both = [&]() -> QCoro::Task<> {
        Json body = Json::object();
        auto one = [&](Json b) -> QCoro::Task<> {
            try {
                if (!(co_await NetworkCallUtils::postCall(b, RestEndpoint::url(QStringLiteral("probe")))))
                    ++none;
            } catch (const KvError &e) {
                // A KvError with another text is counted nowhere, so it shows up as a wrong total
                // below.
                if (e.message() == QStringLiteral("refreshed_token"))
                    ++refreshed;
            }
        };
        // A QCoro::Task starts running when it is called, so both posts are under way before the
        // first co_await. Awaiting each call directly would run them one after the other.
        auto a = one(body);
        auto b = one(body);
        co_await std::move(a);
        co_await std::move(b);
    };
    runTask(both());
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(lab->requestsTo("auth").size(), 1u);
}

// When "auth" itself answers with an error, the caller sees that error's message instead of
// "refreshed_token".
TEST_F(TransportTest, FailedRenewalReportsItsOwnFailure)
{
    lab->scriptOnce("probe", FakeLab::Script::reply({{"code", -100}}));
    lab->scriptOnce("auth",
                    FakeLab::Script::reply({{"code", -1}, {"message", "Credenziali rifiutate"}, {"status", "error"}}));
    try {
        post("probe");
        FAIL() << "expected the renewal's failure";
    } catch (const KvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Credenziali rifiutate"));
    }
    // The state moves to 1 even though the renewal failed, so a failed attempt counts like a
    // successful one.
    EXPECT_EQ(NetworkCallUtils::refreshTokenState, 1);
}

// Reachability is asked before anything is sent, which is why the lab must have recorded nothing
// at all, not merely a failed request.
TEST_F(TransportTest, NoNetworkMeansNoRequest)
{
    reachability->hostResolves = false;
    try {
        post("probe");
        FAIL() << "expected the no-connection text";
    } catch (const KvError &e) {
        EXPECT_EQ(e.message(), NetworkCallUtils::noConnectionText);
    }
    EXPECT_TRUE(lab->requests().empty());
    // Operations that turn failures into an empty answer do so.
    EXPECT_EQ(runTask(EndpointCall::doPollingLogin(QString())), QString());
    EXPECT_FALSE(runTask(EndpointCall::doGoogleAuth(QStringLiteral("code"))));
    // Checked again because the two operations above hide their failure: only the lab can show
    // that they sent nothing.
    EXPECT_TRUE(lab->requests().empty());
}

// A remote probe host needs both a usable interface and a name that resolves. The first two checks
// differ only in the interfaces, the last two only in hostResolves.
TEST_F(TransportTest, ReachabilityNeedsAUsableInterfaceForARemoteProbe)
{
    KvSettings s = KvSettings::current();
    // The .invalid domain is reserved and does not resolve, so a positive answer can come only
    // from the fake reachability object.
    s.reachabilityProbeHost = QStringLiteral("probe.invalid");
    KvSettings::setCurrent(s);
    reachability->interfaces = {IReachability::Kind::Vpn, IReachability::Kind::Other};
    EXPECT_EQ(runTask(NetworkCallUtils::isInternetConnected()), std::optional<bool>(false));
    reachability->interfaces = {IReachability::Kind::Wifi};
    EXPECT_EQ(runTask(NetworkCallUtils::isInternetConnected()), std::optional<bool>(true));
    reachability->hostResolves = false;
    EXPECT_EQ(runTask(NetworkCallUtils::isInternetConnected()), std::optional<bool>(false));
}

// These operations give their caller no result to inspect, so a thrown KvError is the only sign
// that the server refused. Each one runs twice: against a 500, then against the lab's regular
// answer.
TEST_F(TransportTest, OperationsThatIgnoreTheReplyStillNeedOne)
{
    storeAccessToken();
    storeCustomer();
    // The table holds functions that create tasks, not tasks: a task starts as soon as it is made,
    // and each operation is needed twice, after its script is set.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<>()>>> ops = {
        {"create_new_profile",
         [] {
             // The inner coroutine drops the operation's result to give a plain Task<>. It
             // captures nothing, so it does not matter that the lambda object is gone before the
             // coroutine ends.
             return [](void) -> QCoro::Task<> { co_await EndpointCall::doCreateNewProfile("a@b.test", 1, "pw"); }();
         }},
        {"resend_activation_mail",
         [] { return [](void) -> QCoro::Task<> { co_await EndpointCall::doResendMail("a@b.test"); }(); }},
        {"reset_password",
         [] { return [](void) -> QCoro::Task<> { co_await EndpointCall::doForgotPassword("a@b.test"); }(); }},
        {"reset_email", [] { return EndpointCall::doResetEmail("a@b.test"); }},
        {"logout", [] { return EndpointCall::doLogout(); }},
    };
    for (const auto &[endpoint, op] : ops) {
        SCOPED_TRACE(endpoint);
        lab->scriptOnce(endpoint, FakeLab::Script::status(500, "{}"));
        try {
            runTask(op());
            // ADD_FAILURE does not leave the function, so the other operations are still tried.
            ADD_FAILURE() << "an HTTP error reported success";
        } catch (const KvError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Server Error"));
        }
        runTask(op()); // and with a reply it completes
    }
}

TEST_F(TransportTest, RefusedConnectionReadsAsOneItalianSentence)
{
    // A port that was free a moment ago: nobody listens there any more.
    quint16 port = 0;
    {
        // Without a port argument the system picks a free one. The server is destroyed at the end
        // of this block, which closes the port before the call below uses it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Json body = Json::object();
    body["access_token"] = kAccessToken.toStdString();
    try {
        // The full URL is passed directly, so the backend root in the settings plays no part. The
        // expected text is the same as for a connection dropped in the middle.
        runTask(NetworkCallUtils::postCall(body, QStringLiteral("http://127.0.0.1:%1/api/auth").arg(port)));
        FAIL() << "a refused connection must fail";
    } catch (const KvError &e) {
        EXPECT_EQ(e.message(), KvServerFailure::unreachableText);
    }
}

// Requests that start together without a stored token: one authentication,
// awaited by all of them, and none leaves with a token the lab did not issue.
TEST_F(TransportTest, RequestsWithoutATokenShareOneAuthentication)
{
    // The delay keeps the authentication open while the other callers start; with an instant
    // answer they might find a token already stored.
    lab->script("auth", FakeLab::Script::delay(50));
    int done = 0;
    auto one = [&](qint64 id) -> QCoro::Task<> {
        const std::vector<CategoryModel> list = co_await EndpointCall::doGetCategoryList(id);
        (void)list;
        ++done;
    };
    auto all = [&]() -> QCoro::Task<> {
        auto a = one(0);
        auto b = one(10);
        auto c = one(20);
        // The fourth caller: the three tasks above are already running when this one asks for a
        // token.
        const AppSetupModel setup = co_await EndpointCall::doGetAppSetup();
        // EXPECT, not ASSERT: a failed ASSERT uses a plain return, which a coroutine does not
        // allow.
        EXPECT_TRUE(setup.userIsLogged.has_value());
        co_await std::move(a);
        co_await std::move(b);
        co_await std::move(c);
    };
    runTask(all());
    EXPECT_EQ(done, 3);
    ASSERT_EQ(lab->requestsTo("auth").size(), 1u);
    // Read after the "auth" count has been checked, so this call cannot change that count.
    const Json stored = runTask(KvAccessToken::get());
    for (const auto &r : lab->requests()) {
        // The request to "auth" is the one that obtains the token, so it has none to compare.
        if (r.endpoint == "auth" || r.endpoint.empty())
            continue;
        EXPECT_EQ(r.json()["access_token"], stored) << r.endpoint;
    }
    EXPECT_EQ(NetworkCallUtils::refreshTokenState, 0) << "nothing was refused for its token";
}

TEST_F(TransportTest, AFailedAuthenticationFailsEveryWaiterAndTheNextAsksAgain)
{
    // The refusal takes a moment, so that the second caller comes while the
    // first authentication runs: a refusal already in when the first caller
    // looks ends its flight before the second one starts.
    FakeLab::Script refused = FakeLab::Script::status(500);
    refused.delayMs = 200;
    // Only the first authentication is refused; the later one gets the lab's regular answer.
    lab->scriptOnce("auth", refused);
    int failed = 0;
    auto one = [&]() -> QCoro::Task<> {
        try {
            co_await EndpointCall::doGetCategoryList(0);
        } catch (const KvFailure &) {
            ++failed;
        }
    };
    auto both = [&]() -> QCoro::Task<> {
        auto a = one();
        auto b = one();
        co_await std::move(a);
        co_await std::move(b);
    };
    runTask(both());
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(lab->requestsTo("auth").size(), 1u);
    EXPECT_TRUE(lab->requestsTo("get_categories").empty()) << "no request left without a token";
    // The failure is not kept: the next call authenticates again and succeeds, which takes the
    // "auth" count from 1 to 2.
    EXPECT_FALSE(runTask(EndpointCall::doGetCategoryList(0)).empty());
    EXPECT_EQ(lab->requestsTo("auth").size(), 2u);
}

// While the expired token is being renewed, a new request waits for the new
// one instead of sending none (and spending the run's only renewal).
TEST_F(TransportTest, RequestsDuringARenewalCarryTheNewToken)
{
    storeAccessToken();
    // Only the first setup request is told that its token has expired; that is what starts the
    // renewal.
    lab->scriptOnce("get_app_setup", FakeLab::Script::reply({{"code", -100}, {"message", "scaduto"}}));
    lab->script("auth", FakeLab::Script::delay(300));
    bool refreshed = false;
    auto expiring = [&]() -> QCoro::Task<> {
        try {
            co_await EndpointCall::doGetAppSetup();
        } catch (const KvError &e) {
            refreshed = e.message() == QStringLiteral("refreshed_token");
        }
    };
    auto meanwhile = [&]() -> QCoro::Task<> {
        auto first = expiring();
        // The lab holds its answer to "auth" back: the renewal is under way.
        while (lab->requestsTo("auth").empty()) {
            // Awaiting a short timer gives control back to the event loop, where the renewal's
            // network work goes on. A blocking sleep would hold up the very request this loop
            // waits for.
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(2);
            co_await tick;
        }
        const std::vector<CategoryModel> roots = co_await EndpointCall::doGetCategoryList(0);
        EXPECT_FALSE(roots.empty());
        co_await std::move(first);
    };
    runTask(meanwhile());
    // The call that met the expiry still fails with "refreshed_token"; only the one that came
    // later goes through.
    EXPECT_TRUE(refreshed);
    ASSERT_EQ(lab->requestsTo("auth").size(), 1u);
    const auto categories = lab->requestsTo("get_categories");
    // Exactly one request: the call waited before sending, and did not go out with the old token
    // to be repeated.
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories.front().json()["access_token"], runTask(KvAccessToken::get()));
}
