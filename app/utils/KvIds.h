#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Identifiers, hashes and encodings shared by the whole application.
namespace KvIds {

// A time-based (version 1) UUID in lower-case text with dashes.
QString uuidV1();

// Hexadecimal MD5 of a file, read in chunks (never the whole file at once);
// none when the file cannot be read.
std::optional<QString> md5OfFile(const QString &path);
QString md5Hex(const QByteArray &data);

QString toBase64(const QByteArray &data);
// None when the text is not valid Base64.
std::optional<QByteArray> fromBase64(const QString &text);

} // namespace KvIds
