/*
 * Checks the local diagnostics: which keys and text fragments count as secret, and what the crash
 * and analytics writers leave on disk. The redaction tests call the key check and the scrubber
 * directly, while the fixture tests drive a writer and read its file back as one JSON object per
 * line. The writers depend on a process-wide flag as well as on their own collection switch, and
 * the tests expect log lines, errors and events to be dropped unless both are on. The fixture
 * therefore resets the shared state around each test.
 */
#include "config/ConstantsKv.h"
#include "platform/KvRedaction.h"
#include "platform/LocalAnalytics.h"
#include "platform/LocalCrashReporter.h"
#include "support/KvTestReset.h"
#include "support/KvTestUtil.h"
#include "utils/KvJson.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty list, so callers assert the number of lines before
// they index into the result.
QList<Json> readLines(const QString &path)
{
    QList<Json> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            out << kvjson::parse(line);
    }
    return out;
}

// A missing file also reads as empty bytes, which would satisfy a check that something is absent.
// Callers first prove through readLines that the file has content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(Redaction, SecretLookingKeys)
{
    // The secret keys come in snake case, camel case and capitalised form, so the match cannot
    // rest on one naming style. The keys marked false are ordinary diagnostic names that must stay
    // readable.
    const std::vector<std::pair<const char *, bool>> cases = {
        {"access_token", true},     {"token_user", true},      {"googleRefreshToken", true}, {"password", true},
        {"clientSecret", true},     {"apiKey", true},          {"Authorization", true},      {"tk", true},
        {"archive_key", true},      {"user_is_logged", false}, {"bundleId", false},          {"INFO_PC", false},
        {"ACTUAL_FUNCTION", false}, {"task", false},
    };
    for (const auto &[key, secret] : cases)
        EXPECT_EQ(KvRedaction::looksSecret(QString::fromLatin1(key)), secret) << key;
}

TEST(Redaction, ScrubsValuesInFreeText)
{
    // The output is compared exactly: only the value gives way to the marker, while quotes,
    // spacing and neighbouring fields stay. An empty password is replaced too, so the log does not
    // tell that it was empty. An unquoted value ends at an ampersand or a space, but the
    // Authorization header loses both its scheme and its token. The last two rows must pass
    // through unchanged.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {R"({"access_token":"abc123","code":-100})", R"({"access_token":"[redacted]","code":-100})"},
        {R"({"token_user": "u-1", "password": ""})", R"({"token_user": "[redacted]", "password": "[redacted]"})"},
        {"https://lab.example/get_auth.aspx?tk=abc&noCache=1",
         "https://lab.example/get_auth.aspx?tk=[redacted]&noCache=1"},
        {"update?actv=15&token=xyz", "update?actv=15&token=[redacted]"},
        {"Authorization: Bearer abc.def", "Authorization: [redacted]"},
        {"client_secret=s3 next", "client_secret=[redacted] next"},
        {"main - initMain() - description: START", "main - initMain() - description: START"},
        {"task=3 network=up", "task=3 network=up"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(KvRedaction::scrub(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

class LocalDiagnostics : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvResetForTests();
        // Set after the reset, so that the reset cannot undo it.
        ConstantsKv::crashReportingEnabled = true;
    }
    void TearDown() override { kvResetForTests(); }
    QTemporaryDir dir;
};

TEST_F(LocalDiagnostics, CrashReporterWritesJsonLinesWithoutSecrets)
{
    LocalCrashReporter reporter(dir.path());
    reporter.initialize({{"apiKey", "AIza-secret-key"}, {"bundleId", "com.kelvora.studio"}});
    // Must be dropped for good, not kept and written once collection starts; the line count and
    // the final search below both depend on that.
    reporter.log("before collection is on");
    reporter.setCollectionEnabled(true);
    reporter.setUserIdentifier("4711");
    reporter.setCustomKey("INFO_PC", "wScreen: 1440");
    reporter.setCustomKey("userToken", "tok-secret");
    reporter.log("main - main() - description: START");
    reporter.recordError(R"(reply {"access_token":"abc-secret"})", "EndpointCall::doAuthenticate", false);
    reporter.recordError("qFatal text", "main.cpp:10", true);

    const QList<Json> lines = readLines(reporter.filePath());
    // Four records are expected: start, log, non-fatal and fatal. Setting the user or a custom key
    // adds no line of its own; those values appear inside the error record instead.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0]["kind"], "start");
    EXPECT_EQ(lines[0]["options"]["apiKey"], "[redacted]");
    EXPECT_EQ(lines[0]["options"]["bundleId"], "com.kelvora.studio");
    EXPECT_EQ(lines[1]["kind"], "log");
    EXPECT_EQ(lines[1]["line"], "main - main() - description: START");
    EXPECT_EQ(lines[2]["kind"], "non-fatal");
    EXPECT_EQ(lines[2]["user"], "4711");
    EXPECT_EQ(lines[2]["keys"]["INFO_PC"], "wScreen: 1440");
    EXPECT_EQ(lines[2]["keys"]["userToken"], "[redacted]");
    EXPECT_EQ(lines[3]["kind"], "fatal");
    EXPECT_TRUE(lines[0].contains("time"));

    // Searching the raw bytes catches a secret in whatever field it ended up, including those not
    // compared above.
    const QByteArray all = readAll(reporter.filePath());
    for (const char *secret : {"AIza-secret-key", "tok-secret", "abc-secret", "before collection"})
        EXPECT_FALSE(all.contains(secret)) << secret;
}

TEST_F(LocalDiagnostics, NothingIsWrittenWhileTheFlagIsClearOrCollectionOff)
{
    LocalCrashReporter reporter(dir.path());
    LocalAnalytics analytics(dir.path());
    // The two halves test the conditions separately: here collection is on and the flag is clear,
    // further down it is the other way round. Even a fatal error must not create the file.
    ConstantsKv::crashReportingEnabled = false;
    reporter.setCollectionEnabled(true);
    analytics.setCollectionEnabled(true);
    reporter.log("a");
    reporter.recordError("b", "", true);
    runTask(analytics.logEvent("kvInitMain", {{"user_is_logged", 1}}));
    EXPECT_FALSE(QFile::exists(reporter.filePath()));
    EXPECT_FALSE(QFile::exists(analytics.filePath()));

    ConstantsKv::crashReportingEnabled = true;
    reporter.setCollectionEnabled(false);
    analytics.setCollectionEnabled(false);
    reporter.log("c");
    runTask(analytics.logEvent("kvInitMain", {{"user_is_logged", 1}}));
    EXPECT_FALSE(QFile::exists(reporter.filePath()));
    EXPECT_FALSE(QFile::exists(analytics.filePath()));
}

TEST_F(LocalDiagnostics, AnalyticsEventsKeepKindsAndHideSecrets)
{
    LocalAnalytics analytics(dir.path());
    analytics.setCollectionEnabled(true);
    analytics.setUserId("4711");
    runTask(analytics.logEvent("kvInitMain", {{"user_is_logged", 0}, {"ratio", 0.5}, {"access_token", "tok-secret"}}));

    const QList<Json> lines = readLines(analytics.filePath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["name"], "kvInitMain");
    // The type is checked on its own because the JSON comparison treats 0 and 0.0 as equal, so the
    // value check alone would miss an integer turned into a double.
    EXPECT_TRUE(lines[0]["parameters"]["user_is_logged"].is_number_integer());
    EXPECT_EQ(lines[0]["parameters"]["user_is_logged"], 0);
    EXPECT_EQ(lines[0]["parameters"]["ratio"], 0.5);
    EXPECT_EQ(lines[0]["parameters"]["access_token"], "[redacted]");
    EXPECT_EQ(lines[0]["user"], "4711");
    EXPECT_FALSE(readAll(analytics.filePath()).contains("tok-secret"));
}
