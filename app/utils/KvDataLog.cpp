/*
 * Builds diagnostic records, masks known secrets in them, and posts them to the backend or writes
 * lines to the crash reporter. A started record runs as a detached coroutine that formats and
 * masks the description, fetches the tokens, posts the body and turns the outcome into 0 or -1.
 * Masking draws on one process-wide set, so apart from the client secret a value must be
 * remembered before text containing it is redacted.
 */
#include "utils/KvDataLog.h"

#include "resources/TextStrings.h"

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAccessToken.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/NetworkCallUtils.h"

#include <QDebug>
#include <QSet>

namespace {

QSet<QString> &secrets()
{
    static QSet<QString> all;
    return all;
}

KvDataLog::Sink &testSink()
{
    static KvDataLog::Sink sink;
    return sink;
}

} // namespace

QString KvDataLog::versionString()
{
    return TextStrings::versionString();
}

// For operation Op, file f.cpp, message m and version V the result is "Op (V) - [f.cpp] - m (
// macOS ) ", trailing space included.
QString KvDataLog::description(const QString &message, const QString &sourceFile, const QString &operation)
{
    return operation + QStringLiteral(" (") + versionString() + QStringLiteral(") - [") + sourceFile
        + QStringLiteral("] - ") + message + QStringLiteral(" ( ") + QStringLiteral("macOS") + QStringLiteral(" ) ");
}

void KvDataLog::rememberSecret(const QString &secret)
{
    // Very short values would mask ordinary words.
    if (secret.size() >= 8)
        secrets().insert(secret);
}

QString KvDataLog::redact(QString text)
{
    // Read from the settings on each call, so the current client secret is masked even if nobody
    // remembered it.
    const QString clientSecret = KvSettings::current().clientSecret;
    if (clientSecret.size() >= 8)
        text.replace(clientSecret, QStringLiteral("***"));
    for (const QString &s : std::as_const(secrets()))
        text.replace(s, QStringLiteral("***"));
    return text;
}

void KvDataLog::resetForTests()
{
    secrets().clear();
    testSink() = {};
}

void KvDataLog::setSinkForTests(Sink sink)
{
    testSink() = std::move(sink);
}

QCoro::Task<int> KvDataLog::SendDataLog(qint64 code, QString message, QString sourceFile, QString operation)
{
    try {
        const QString text = redact(description(message, sourceFile, operation));
        const Json accessToken = co_await KvAccessToken::get();
        const std::optional<Json> userToken = co_await AppLocalStorage::storedUserToken();
        Json body = Json::object();
        body["access_token"] = accessToken;
        body["token_user"] = userToken ? *userToken : Json("");
        body["client_version"] = "15";
        body["code"] = code;
        body["description"] = text.toStdString();
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::sendDataLog());
        if (!reply)
            throw KvException(QStringLiteral("nessuna risposta dal server"));
        // Only the type is checked: a reply whose code is -3 still gives 0, while the string "3"
        // throws to the handler below.
        auto it = reply->find("code");
        if (it == reply->end() || !it->is_number())
            throw KvException(QStringLiteral("la risposta non contiene un codice numerico"));
        co_return 0;
    } catch (...) {
        // A failure ends on the console and is not posted, so a broken connection cannot set off
        // further records from here.
        qInfo().noquote() << redact(QStringLiteral("ERROR: ") + kvCurrentErrorText());
        co_return -1;
    }
}

void KvDataLog::start(qint64 code, QString message, QString sourceFile, QString operation)
{
    if (const Sink &sink = testSink()) {
        sink(code, message, operation);
        return;
    }
    // The lambda captures nothing: its closure is destroyed while the coroutine may still be
    // suspended, so the strings travel as parameters, which the coroutine frame keeps.
    kvLaunch(
        [](qint64 c, QString m, QString f, QString o) -> QCoro::Task<> {
            co_await SendDataLog(c, m, f, o);
        }(code, std::move(message), std::move(sourceFile), std::move(operation)),
        "SendDataLog");
}

void KvDataLog::SendCrashlyticsLog(const QString &sourceFile, const QString &operation, const QString &text)
{
    if (!ConstantsKv::crashReportingEnabled)
        return;
    KvPlatform::crashReporter().log(redact(sourceFile + QStringLiteral(" - ") + operation + QStringLiteral(" - ")
                                           + QStringLiteral("description: ") + text));
}

void KvDataLog::SetKeyActualFunction(const QString &text)
{
    if (!ConstantsKv::crashReportingEnabled)
        return;
    KvPlatform::crashReporter().setCustomKey(QStringLiteral("ACTUAL_FUNCTION"), redact(text));
}
