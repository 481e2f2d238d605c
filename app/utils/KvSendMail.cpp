/*
 * Sends a support message: it gathers both tokens, builds the body, checks the connection, posts,
 * and reports through the callbacks. Except when offline, the outcome is only noted inside the try
 * block and reported after it, so an exception from those later callbacks is not taken for a
 * failed send.
 */
#include "utils/KvSendMail.h"

#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAccessToken.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/NetworkCallUtils.h"

QString KvSend_Mail::composeMessage(const QString &emailFrom, const QString &message)
{
    return message + QStringLiteral(" - [email_from: ") + emailFrom + QStringLiteral("] - [")
        + KvDataLog::versionString() + QStringLiteral(" ] - ( ") + QStringLiteral("macOS") + QStringLiteral(" )");
}

// The arguments are taken by value so that the coroutine's own copies outlive the caller's across
// each co_await.
QCoro::Task<> KvSend_Mail::sendMessage(QString emailFrom, QString message, OnSuccess onSuccess, OnError onError)
{
    std::optional<QString> failure;
    bool succeeded = false;
    std::optional<QString> serverMessage;
    try {
        const Json accessToken = co_await KvAccessToken::get();
        const std::optional<Json> userToken = co_await AppLocalStorage::storedUserToken();
        Json body = Json::object();
        body["access_token"] = accessToken;
        body["token_user"] = userToken ? *userToken : Json("");
        body["email_from"] = emailFrom.toStdString();
        body["email_message"] = composeMessage(emailFrom, message).toStdString();
        if (co_await NetworkCallUtils::isInternetConnected() != true) {
            if (onError)
                onError(QStringLiteral("Connessione internet non disponibile"));
            // Leaves before the reporting below, which would call onError a second time.
            co_return;
        }
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::kvsend_mail());
        // Caught below, so a missing reply gets the same wrapped text as any other exception.
        if (!reply)
            throw KvException(QStringLiteral("nessuna risposta dal server"));
        const JsonIn in(*reply);
        const std::optional<qint64> code = in.optInt("code");
        serverMessage = in.optString("message");
        // A reply without a code compares unequal to 200 and so counts as refused.
        succeeded = code == 200;
    } catch (...) {
        failure = QStringLiteral("Siamo spiacenti si è verificato un errore nell'invio della mail.\r\n\r\n")
            + kvCurrentErrorText() + QStringLiteral("\r\n\r\nSi prega di riprovare");
    }
    if (failure) {
        if (onError)
            onError(failure);
    } else if (succeeded) {
        if (onSuccess)
            onSuccess();
    } else if (onError) {
        onError(serverMessage);
    }
}
