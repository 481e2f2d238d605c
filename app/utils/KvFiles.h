#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// File safety rules that hold everywhere: atomic writes, paths that must stay
// inside their folder, and the one way to delete a folder.
namespace KvFiles {

// Writes the whole file through a temporary file and a rename, so a failed
// write leaves the old file as it was. Returns false on failure. The
// temporary lies beside the target under a name of its own (see
// isAtomicWriteTemporary), never one a person would give a copy.
bool writeAtomic(const QString &path, const QByteArray &data, QString *error = nullptr);
// Same, with a writer that streams into the device; returning false (or
// throwing) cancels the write and keeps the old file.
bool writeAtomic(const QString &path, const std::function<bool(QIODevice &)> &writer, QString *error = nullptr);
// Writes the whole file in place, without a temporary or a sync to disk: for
// a fresh file the caller named itself (a temporary, a copy about to be
// moved). A failed write removes what it left.
bool writeWhole(const QString &path, const QByteArray &data, QString *error = nullptr);
// True for the name of a temporary file that writeAtomic makes (and leaves
// behind only when the process dies in the middle of a write).
bool isAtomicWriteTemporary(const QString &fileName);

// True when `candidate` lies inside `root` (or is `root` itself when
// `allowRoot`), judged on canonical forms: "..", symbolic links and sibling
// folders that merely share a prefix do not pass. The candidate may not exist
// yet; its nearest existing ancestor is resolved.
bool isInside(const QString &root, const QString &candidate, bool allowRoot = false);

// The steps from `root` down to the existing file or folder `path`, when
// the path reaches it through no symbolic link below `root` (`root` itself
// may be reached through one); none otherwise, and for a path outside it.
std::optional<QStringList> realStepsBelow(const QString &root, const QString &path);

// The folder `name` in `parent`, a folder `root` reaches through no
// symbolic link below it, as a real folder of its own: made when missing,
// and made anew where a symbolic link stands in its place (the link goes;
// what it points to is never touched). Its path, or the empty text when
// `parent` is no such folder, `name` no plain name, or something else
// stands there (a file is left as it is).
QString ownFolderIn(const QString &root, const QString &parent, const QString &name);

// True when `name` is a single plain file or folder name: not empty, no
// separator, not "." or "..".
bool isPlainName(const QString &name);

// Deletes the folder `name` directly under `documentsRoot`, only when the name
// is plain and the folder really is a folder (not a link) inside the root.
bool removeFolderUnderRoot(const QString &documentsRoot, const QString &name);

// A name for a new file or folder inside `folder` that does not exist yet:
// `base` itself, else base_1, base_2 ... (before the extension for files).
QString uniqueName(const QString &folder, const QString &base);

} // namespace KvFiles

// Links that come from the backend.
namespace KvLinks {

// "localhost" or a loopback address.
bool isLoopbackHost(const QString &host);
// Only https links open; plain http only for a loopback host.
bool isOpenable(const QUrl &url);
// True when the link points at the configured lab host (web-site host or
// backend host), the only places that may see the access token.
bool isLabHost(const QUrl &url);

} // namespace KvLinks
