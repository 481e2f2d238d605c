#pragma once

#include "utils/KvJson.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// The only road to the lab's backend: JSON POSTs with the backend's reply
// codes, and the multipart photo upload.
class NetworkCallUtils {
public:
    NetworkCallUtils() = delete;

    // 1 once the application token has been renewed in this run; never back
    // to 0 (a run renews its token at most once).
    static inline int refreshTokenState = 0;

    static inline const QString noConnectionText =
        QStringLiteral("Accesso internet non disponibile. Per proseguire è necessaria una connessione Wi-Fi o una rete "
                       "dati cellulare.");

    // POSTs `body` as UTF-8 JSON to `url`. The decoded reply, or none when
    // the HTTP status is not 200/201 or the token expired again in this run.
    // Fails with KvError carrying the no-connection text, the server's
    // message, "refreshed_token", the unreachable text when no whole answer
    // came back (within the silence and total time-outs of the settings),
    // the too-large text for a reply past the size cap, or the
    // unreadable-reply text for a reply that is not a JSON object; with
    // KvException for a refusal without a message to show.
    static QCoro::Task<std::optional<Json>> postCall(Json body, QString url);

    // True when a usable network reaches the configured probe host; false
    // otherwise; none when the test failed in an unexpected way.
    static QCoro::Task<std::optional<bool>> isInternetConnected();

    using Progress = std::function<void(qint64 sent, qint64 total)>;
    // Sends the multipart upload form (text fields in their fixed order, then
    // the file streamed from disk when `withFile`). `fields` holds the text
    // values "access_token", "token_user", "type", "filter_name" and
    // optionally "type_send". Connect and receive time-outs come from the
    // settings. The decoded reply, or none when the body is empty.
    static QCoro::Task<std::optional<Json>> uploadMultipartImage(bool withFile, Progress progress, QString path,
                                                                 Json fields, QString url);

    // Closes the connections kept open to the lab and the image host (before
    // a server on this machine stops, so that it stops at once): those of the
    // JSON requests' and the pictures' client; an upload keeps none.
    static void closeConnections();

    static void resetForTests();

private:
    static QCoro::Task<> doRefreshToken();
};
