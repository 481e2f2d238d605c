#pragma once

#include <QString>

// Tokens, passwords and secrets never reach a log, a log record or a crash
// report: everything written by the local crash reporter and analytics goes
// through these two checks.
namespace KvRedaction {

// True for names such as "access_token", "token_user", "password",
// "clientSecret", "api_key", "Authorization".
bool looksSecret(const QString &key);

// The value as it may be written under `key`: the value itself, or a fixed
// placeholder when the key looks secret. Free text is scrubbed as well.
QString valueFor(const QString &key, const QString &value);

// Free text with the values of secret-looking "key: value", "key=value" and
// "\"key\": \"value\"" pairs replaced by a placeholder.
QString scrub(const QString &text);

inline const QString placeholder = QStringLiteral("[redacted]");

} // namespace KvRedaction
