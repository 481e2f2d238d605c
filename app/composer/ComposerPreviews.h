#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"
#include "utils/KvHandOver.h"
#include "utils/KvZip.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The file and record work behind page previews and the hand-over of a
// composed project to the cart, kept apart from the editor screen so each
// rule can be tried on its own.
namespace composerpreviews {

// A page preview: a ".png" whose own file name holds "pag_" (a folder name
// that happens to hold it does not count). Text renderings ("text_") are not.
bool isPagePreview(const QString &path);
bool isPreviewArchive(const QString &path);

// "<root><folder>/preview/", or the empty text when the root is unset or the
// folder name is not one plain name: nothing is ever deleted or written
// through a name that could reach outside the documents root.
QString previewFolder(const QString &root, const QString &folderProject);
// The same folder when it exists and is reached through no link below the
// root (a preview folder that is a link is nobody's to write into or clean),
// else the empty text.
QString realPreviewFolder(const QString &root, const QString &folderProject);
// "<preview folder><folder>.xps", or the empty text as above.
QString archivePath(const QString &root, const QString &folderProject);

// Deletes the editor's page previews of the project's preview folder under
// `root` (the documents folder): regular files that lie in it, reached
// through no link. Text renderings, the cart lines' copies (KvLineCopies) and
// anything else stay. Each failure is one line in the returned list; the
// cleaning goes on.
QStringList cleanPreviewFolder(const QString &root, const QString &folderProject);

// Encodes the image as PNG in memory and commits it atomically. On failure
// nothing is left at `path` and false is returned. An image that is opaque
// throughout is stored without its alpha channel: the same pixels in fewer
// bytes.
bool writePng(const QString &path, const QImage &image, QString *error = nullptr);
// Draws a picture of the project's preview folder (a page or a text) and
// writes it as above on a worker thread, so the UI thread goes on (a pause,
// the next page) meanwhile. `draw` runs on the worker: it may paint a QImage,
// never touch widgets or shared models. The result is the error text, empty
// when the file was written. Where it lands is made sure by the worker right
// before it writes: the folder is the project's own (a link in its place
// gives way to a real folder, KvFiles::ownFolderIn) and a link standing at
// the picture's name goes, never written through. A path that names no
// picture right in that folder is refused with `outsideFolderError(path)` and
// nothing is written. These checks read the file system, which waits for the
// folder while another worker renames a picture into it: the UI thread never
// makes them.
kvhandover::Later<QString> writePreviewLater(const QString &root, const QString &folderProject, const QString &path,
                                             std::function<QImage()> draw);
QString outsideFolderError(const QString &path);
// A preview being written on a worker: its file, and the write's error text.
struct PreviewWrite {
    QString path;
    kvhandover::Later<QString> error;
};
// Draws an image on the previews' worker threads, as above, without writing
// it.
kvhandover::Later<QImage> drawLater(std::function<QImage()> draw);

// Waits for the previews' workers to finish what they have and ends their
// threads (the application does so as it quits; whoever tears down the
// application without running it calls this first).
void endWorkers();

// Reads previews on the previews' worker threads, each scaled to fit `box`,
// the results in the order of `paths`; a null image for one that cannot be
// read.
kvhandover::Later<std::vector<QImage>> readPreviewsLater(const QStringList &paths, const QSize &box);

// The page previews of the folder, sorted by their lower-cased full paths.
QStringList pagePreviews(const QString &folder);
// Packs the page previews of the folder under their base names into
// `archive`, replacing an older one (an empty archive when there are none).
// The archive's path when it exists afterwards, else the empty text.
QString packArchive(const QString &folder, const QString &archive, KvZip::Sync sync = KvZip::Sync::No);

// Pages the cart counts: all pages in use, one less when a cover is among them.
qint64 cartPageCount(const ComposerPageList &pages);
// The photos of a cart line: one record per photo element (a photo placed
// twice is listed twice), carrying the element's filter and identifier, then
// the archive as one more photo when there is one. The elements' own records
// take the filter and identifier too, as the stored project keeps them.
KvPhotoListPtr cartPhotos(const KvPhotoComposerList &elements, const QString &archive);

// The background of every page must be a catalogue background, none, or a
// photo of the project still marked as background. The last failing page
// wins: its index and the message naming it.
struct BackgroundFault {
    qint64 pageIndex = 0;
    QString message;
};
bool isBackgroundKnown(const KvPhotoComposerList &elements, const QString &backgroundLower);
std::optional<BackgroundFault> checkBackgrounds(const ComposerPageList &pages, const KvPhotoComposerList &elements);

// The first text with content whose rendering is missing; null when all are
// there.
KvTextComposerPtr firstTextWithoutRendering(const KvTextComposerList &texts);

} // namespace composerpreviews
