#pragma once

#include <QString>

#include <functional>
#include <vector>

// ZIP archives of whole folders, and an extractor that treats every archive as
// untrusted input.
namespace KvZip {

// What a caller leaves out of a folder's archive, or out of an extraction:
// true for an entry to leave out, given its name relative to the folder (as
// the archive writes it, "/" between steps, no final "/") and whether it is
// a folder. A folder left out is not entered.
using Skip = std::function<bool(const QString &name, bool isFolder)>;

// Packs every file and folder under `folder`, recursively, with entry names
// relative to it ("preview/pag_0001_x.png"), deflated, but those `skip`
// leaves out. Files are streamed from disk while the archive is written,
// never held in memory. Symbolic links are left out. The archive appears at
// `zipPath` only when it is complete. Throws KvException on failure.
void zipFolder(const QString &folder, const QString &zipPath, const Skip &skip = {});

// One file to pack and the name it gets inside the archive.
struct FileEntry {
    QString path;
    QString name;
};

// Whether an archive is synced to the disk before it takes its place.
enum class Sync {
    No,
    // libzip writes it into one new file of its own beside it, which is
    // synced once when complete and then renamed into place: the archive
    // is on the disk when the call returns, and a failed write (a full
    // disk) leaves the archive it replaces as it was.
    Once,
};

// True when `fileName` is the name of the new file an archive synced once
// (Sync::Once) is written into beside `archiveName`: the archive's name, a
// dot, the writing process's id, "_" and a number ("a.xps.4242_0"). A
// writer killed in the middle leaves it behind; no other file is so named.
bool isSyncedArchiveTemporary(const QString &archiveName, const QString &fileName);

// Packs exactly these files, in this order, streamed from disk. Files that
// are already compressed (PNG, JPEG) are stored, not deflated again. The
// archive appears at `zipPath` only when it is complete; with no entries it
// is an empty archive. Either way of syncing writes the same bytes, libzip's.
// Throws KvException naming the archive and the cause.
void zipFiles(const std::vector<FileEntry> &entries, const QString &zipPath, Sync sync = Sync::No);

// True when `zipPath` opens as a consistent ZIP archive (an empty one
// included) whose entries can all be listed.
bool isReadable(const QString &zipPath);

struct ExtractLimits {
    qint64 maxEntries = 20000;
    qint64 maxTotalBytes = qint64(8) * 1024 * 1024 * 1024;
    // Free space the target's disk must have for the declared total; below
    // zero, asked of the file system.
    qint64 availableBytes = -1;
};

// Extracts `zipPath` into `targetFolder`, entry by entry, streaming each one.
// The target must be missing or empty. Refused: absolute names, drive letters,
// ".." steps, symbolic links and other special entries, names that would land
// outside the target, duplicate names, entries without a declared size, more
// entries or more bytes than the limits allow (declared or actually read), a
// declared total beyond the free space of the target's disk, and an entry
// that yields more bytes than it declared. Entries `skip` leaves out (given
// their names as the archive holds them, without a final separator) are
// judged like the others but never read nor written, and their sizes count
// against no limit. On any failure everything written is removed again (the
// target too, when this call created it) and KvException is thrown.
void extractSafely(const QString &zipPath, const QString &targetFolder, const ExtractLimits &limits = {},
                   const Skip &skip = {});

} // namespace KvZip
