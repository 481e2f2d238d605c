/*
 * Sends log records, crash reports and support mails through the real client code and checks what
 * a fake server and a fake crash reporter received. A test scripts a reply with scriptOnce where
 * it needs a special one, runs the call to its end with runTask, and then reads the recorded
 * requests back. Token, customer, network state and the reporting flag are shared state, so within
 * a test the order of the steps decides what a call sees.
 */
#include "support/LabFixture.h"

#include "utils/KvSendMail.h"

class DataLogTest : public LabTest { };

TEST_F(DataLogTest, RecordCarriesTheExactDescriptionAndCredentials)
{
    EXPECT_EQ(runTask(KvDataLog::SendDataLog(5001, QStringLiteral("START"), QStringLiteral("main"),
                                             QStringLiteral("initMain()"))),
              0);
    // Without a stored token the record obtains one first; without a
    // customer its user token is the empty text.
    EXPECT_EQ(lab->requestsTo("auth").size(), 1u);
    // Read after the call, because the record itself obtained and stored the token; dump() adds
    // the JSON quotes the body needs.
    const std::string token = runTask(AppLocalStorage::storedAccessToken()).dump();
    // The body is compared as text, so the order of the keys and the spaces inside the description
    // count as well.
    EXPECT_EQ(bodyOf("send_data_log"),
              R"({"access_token":)" + token + R"(,"token_user":"","client_version":"15","code":5001,)"
              R"x("description":"initMain() (Realese: 1 - Versione 1.1.15) - [main] - START ( macOS ) "})x");

    // Forgets the first record, so that front() below is the second one.
    lab->clearRequests();
    storeAccessToken();
    storeCustomer();
    EXPECT_EQ(runTask(KvDataLog::SendDataLog(-5666, QStringLiteral("x"), QStringLiteral("f"), QStringLiteral("op"))),
              0);
    const Json body = lab->requestsTo("send_data_log").front().json();
    EXPECT_EQ(body["access_token"], kAccessToken.toStdString());
    EXPECT_EQ(body["token_user"], kUserToken.toStdString());
    EXPECT_EQ(body["code"], -5666);
}

TEST_F(DataLogTest, StartedRecordsGoToTheTestSinkInsteadOfTheNetwork)
{
    std::vector<std::pair<qint64, QString>> seen;
    // The sink holds a reference to the local vector, so it must be taken out before the test
    // ends; resetForTests below does that.
    KvDataLog::setSinkForTests(
        [&](qint64 code, const QString &message, const QString &) { seen.emplace_back(code, message); });
    KvDataLog::start(KvDataLog::CodeLogError_StartSequence, QStringLiteral("m"), QStringLiteral("main"),
                     QStringLiteral("initMain()"));
    EXPECT_EQ(seen, (std::vector<std::pair<qint64, QString>>{{-668, QStringLiteral("m")}}));
    KvDataLog::resetForTests();
    KvDataLog::start(KvDataLog::CodeBKP_LogBkpProjectOK, QStringLiteral("m"), QStringLiteral("f"), QStringLiteral("o"));
    // start() gives no result to wait on, so the test waits for the record to arrive; the
    // unchanged size of seen then shows the sink is out.
    EXPECT_TRUE(waitForLogRecords(KvDataLog::CodeBKP_LogBkpProjectOK));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(DataLogTest, FailuresYieldMinusOneAndNeverThrow)
{
    lab->scriptOnce("send_data_log", FakeLab::Script::status(500, "{}"));
    EXPECT_EQ(runTask(KvDataLog::SendDataLog(1, "m", "f", "o")), -1);
    // A reply with a numeric code counts as delivered even when that code is -1; the next reply
    // has none and counts as a failure.
    lab->scriptOnce("send_data_log", FakeLab::Script::reply({{"code", -1}}));
    EXPECT_EQ(runTask(KvDataLog::SendDataLog(1, "m", "f", "o")), 0);
    lab->scriptOnce("send_data_log", FakeLab::Script::reply({{"message", "no code"}}));
    EXPECT_EQ(runTask(KvDataLog::SendDataLog(1, "m", "f", "o")), -1);
    reachability->hostResolves = false;
    EXPECT_EQ(runTask(KvDataLog::SendDataLog(1, "m", "f", "o")), -1);
}

TEST_F(DataLogTest, SecretsAreMaskedInRecordsAndCrashReports)
{
    storeAccessToken();
    // Joins a secret from storage with one from the settings, so masking just one of them fails.
    const QString leaky = QStringLiteral("request failed with token ") + kAccessToken + QStringLiteral(" and secret ")
        + KvSettings::current().clientSecret;
    runTask(KvDataLog::SendDataLog(1, leaky, "f", "o"));
    const std::string description = lab->requestsTo("send_data_log").front().json()["description"];
    EXPECT_EQ(description.find(kAccessToken.toStdString()), std::string::npos);
    EXPECT_EQ(description.find(KvSettings::current().clientSecret.toStdString()), std::string::npos);
    // Shows that the secrets were replaced, not that the whole text was dropped.
    EXPECT_NE(description.find("***"), std::string::npos);

    KvDataLog::SendCrashlyticsLog("main", "main()", leaky);
    ASSERT_EQ(crash->lines.size(), 1);
    EXPECT_FALSE(crash->lines.first().contains(kAccessToken));
}

TEST_F(DataLogTest, CrashReportCallsHonourTheFlag)
{
    KvDataLog::SendCrashlyticsLog("main", "main()", "START");
    KvDataLog::SetKeyActualFunction("ComposerScreen - build()");
    ASSERT_EQ(crash->lines.size(), 1);
    EXPECT_EQ(crash->lines.first(), QStringLiteral("main - main() - description: START"));
    EXPECT_EQ(crash->customKeys.value("ACTUAL_FUNCTION"), QStringLiteral("ComposerScreen - build()"));

    // With the flag off both calls must leave the reporter alone, so the checks below expect the
    // values of the first half again.
    ConstantsKv::crashReportingEnabled = false;
    KvDataLog::SendCrashlyticsLog("main", "main()", "again");
    KvDataLog::SetKeyActualFunction("other");
    EXPECT_EQ(crash->lines.size(), 1);
    EXPECT_EQ(crash->customKeys.value("ACTUAL_FUNCTION"), QStringLiteral("ComposerScreen - build()"));
}

TEST_F(DataLogTest, SupportMailCallsExactlyOneCallback)
{
    // Counts calls instead of setting flags, so a callback that runs twice shows as 2.
    struct Outcome {
        int successes = 0;
        QList<std::optional<QString>> errors;
    };
    auto send = [](Outcome &o) {
        KvSend_Mail mail;
        runTask(mail.sendMessage(
            "me@x.test", "Aiuto", [&o] { ++o.successes; }, [&o](const std::optional<QString> &e) { o.errors << e; }));
    };

    Outcome ok;
    send(ok);
    EXPECT_EQ(ok.successes, 1);
    EXPECT_TRUE(ok.errors.isEmpty());
    EXPECT_EQ(bodyOf("send_internal_email"),
              R"({"access_token":)" + runTask(AppLocalStorage::storedAccessToken()).dump()
                  + R"(,"token_user":"","email_from":"me@x.test",)"
              R"x("email_message":"Aiuto - [email_from: me@x.test] - [Realese: 1 - Versione 1.1.15 ] - ( macOS )"})x");

    Outcome refused;
    lab->scriptOnce("send_internal_email", FakeLab::Script::reply({{"code", 3}, {"message", "Casella piena"}}));
    send(refused);
    ASSERT_EQ(refused.errors.size(), 1);
    EXPECT_EQ(refused.errors.first(), std::optional<QString>(QStringLiteral("Casella piena")));

    Outcome broken;
    // The code is text here, not a number, so the reply counts as broken and the user gets the
    // general message around the error detail.
    lab->scriptOnce("send_internal_email", FakeLab::Script::reply({{"code", "200"}}));
    send(broken);
    ASSERT_EQ(broken.errors.size(), 1);
    EXPECT_TRUE(broken.errors.first()->startsWith(
        QStringLiteral("Siamo spiacenti si è verificato un errore nell'invio della mail.\r\n\r\n")));
    EXPECT_TRUE(broken.errors.first()->endsWith(QStringLiteral("\r\n\r\nSi prega di riprovare")));

    lab->clearRequests();
    reachability->hostResolves = false;
    Outcome offline;
    send(offline);
    ASSERT_EQ(offline.errors.size(), 1);
    EXPECT_EQ(offline.errors.first(), std::optional<QString>(QStringLiteral("Connessione internet non disponibile")));
    // Not even a token request may go out while offline.
    EXPECT_TRUE(lab->requests().empty());
}
