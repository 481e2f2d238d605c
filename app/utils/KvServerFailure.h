#pragma once

#include <QString>

// What the customer reads when the lab cannot be reached or answers with
// something that cannot be read: one short sentence each, while the
// network's and the parser's own texts go to the log only.
namespace KvServerFailure {

inline const QString unreachableText =
    QStringLiteral("Non riesco a comunicare con il server. Controlla la connessione e riprova tra qualche minuto.");
inline const QString unreadableReplyText =
    QStringLiteral("Il server ha inviato una risposta che non riesco a leggere. Riprova tra qualche minuto.");

} // namespace KvServerFailure
