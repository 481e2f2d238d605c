#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class ModelItemPreOrder;

// The one owner of a cart line's archive: the page previews a composed line
// was handed over with, packed into "<project folder>.xps" in a folder of
// the line's own inside its project's preview folder
// ("<documents>/<project>/preview/cart_<line>/"). Later previews, saves and
// edits of the project, and its other lines, never touch it.
//
// It makes the copy, checks it before the upload and removes it. The cart
// service decides when a copy may go (no stored line names it, and the
// stored cart was read whole) and calls it; nothing else deletes one.
//
// Every check and deletion goes by the real file: a path is accepted only
// when it reaches a regular file (or a folder) below the documents folder
// through no link, in the project's preview folder (an archive an earlier
// version kept for the whole project) or in a line's copy folder there.
// Nothing else of the preview folder is touched.
namespace KvLineCopies {

// The name of a line's copy folder: "cart_" and the identifier when it is a
// plain one, else its digest.
QString folderName(const QString &lineId);
bool isCopyFolder(const QString &name);

// Whether an entry of a project folder, named relative to it ("preview/
// cart_12/A1.xps", either separator), is the cart's rather than the
// project's: a line's copy folder and all it holds, or an archive an earlier
// version kept beside the previews. A project leaves the machine, and comes
// back into a new folder, without them: nothing there would name them.
bool isCartEntry(const QString &name, bool isFolder);

// The archives a line names: its photos' files that end in ".xps".
QStringList archivesOf(const ModelItemPreOrder &line);

// Packs the page previews of the project's preview folder under `root` (the
// documents folder) into a new copy folder for the line: each preview is
// read once, the archive written once and synced once. The archive's path,
// or the empty text (and no folder left) when it could not be made, with
// the reason in `error`.
QString make(const QString &root, const QString &folderProject, const QString &lineId, QString *error = nullptr);

// Why the archive a composed line names may not go to the lab: the empty
// text when it may. `others` are the archives the cart's other lines name.
// An archive is the line's own when it is a readable archive in the line's
// own copy folder of its project (or where carts of earlier versions kept
// it) and no other line names the same file.
QString fault(const QString &root, const QString &archive, const QString &folderProject, const QString &lineId,
              const QStringList &others);

// Removes the copies that held `gone` (archives no stored line names any
// more) when none of `named` (what the stored lines name) lies in them. An
// archive that lies in no copy folder, where earlier versions kept it, goes
// alone. The caller vouches that `named` is everything the stored cart
// names. Each failure is one line of the result.
QStringList removeUnnamed(const QString &root, const QStringList &gone, const QStringList &named);

// The same for every copy folder and earlier archive of one project's
// preview folder: copies whose hand-over never reached the cart.
QStringList removeUnnamedOf(const QString &root, const QString &folderProject, const QStringList &named);

// Removes what hand-overs killed in the middle left in the lines' copy
// folders of every project under `root`: the new files their archives were
// being written into (KvZip::isSyncedArchiveTemporary), when older than
// `before`, so a hand-over of this run keeps its own. A line's archive and
// anything else stay. Files are judged by their names and times, never
// read; only regular files reached through no link below `root` are
// removed. Cheap enough for every start: one listing of the root, of each
// project's preview folder and of each copy folder. The removed files.
QStringList removeStaleTemporaries(const QString &root, const QDateTime &before);

} // namespace KvLineCopies
