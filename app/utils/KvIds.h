#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Identifiers, hashes and encodings shared by the whole application.
namespace KvIds {

// A time-based (version 1) UUID in lower-case text with dashes.
QString uuidV1();

// Hexadecimal MD5 of a file, read in chunks (never the whole file at once);
// none when the file cannot be read. A digest already known for the file as
// it stands (same size, times and inode) is given without reading it again.
std::optional<QString> md5OfFile(const QString &path);
// Records the digest of a file whose bytes were hashed on their way to disk
// (a filtered copy, an imported photo), so that the upload does not read the
// file a second time. Call it once the file is complete and closed.
void rememberMd5(const QString &path, const QString &md5);
// Like rememberMd5, for a file that stays in the user's documents (an
// imported photo's stored copy): the digest is known in later runs too, for
// as long as the file stands as it was when it was hashed.
void rememberLastingMd5(const QString &path, const QString &md5);
// The known digest of the file as it stands, without reading it.
std::optional<QString> knownMd5(const QString &path);
// The file's bytes hashed once more, for a file the lab refused under its
// known digest (a digest store damaged, edited or lying): the new digest
// takes the old one's place in memory and, for a photo kept in the
// documents, in the lasting store. Only once per file as it stands, per run:
// none when it was already read again (or cannot be read), so no refusal
// can make the upload read a file over and over.
std::optional<QString> md5OfFileAgain(const QString &path);
// Forgets every digest held in memory, as a new run would.
void forgetDigestsForTests();
QString md5Hex(const QByteArray &data);

QString toBase64(const QByteArray &data);
// None when the text is not valid Base64.
std::optional<QByteArray> fromBase64(const QString &text);

} // namespace KvIds
