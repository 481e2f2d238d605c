/*
 * Posts one fixed usage event, with an awaited access token, to the statistics endpoint and turns
 * every exception on the way into -1, so a caller that awaits it needs no try block.
 */
#include "utils/SetStatApp.h"

#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAccessToken.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/NetworkCallUtils.h"

#include <QDebug>

QCoro::Task<int> SetStatApp::SendDataStat()
{
    try {
        Json body = Json::object();
        body["access_token"] = co_await KvAccessToken::get();
        body["type_stat"] = "0";
        body["key_stat"] = "SELF_COMPOSITION_STUDIO";
        body["description_stat"] = "Autocompomposizione STUDIO";
        body["value_stat"] = "1";
        const std::optional<Json> reply = co_await NetworkCallUtils::postCall(body, RestEndpoint::setStatAPP());
        if (!reply)
            throw KvException(QStringLiteral("nessuna risposta dal server"));
        (void)JsonIn(*reply).optInt("code");
        // The code in the reply is read and dropped: its value does not change the result.
        co_return 0;
    } catch (...) {
        qInfo().noquote() << KvDataLog::redact(QStringLiteral("ERROR: ") + kvCurrentErrorText());
        co_return -1;
    }
}
