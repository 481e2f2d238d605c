#pragma once

#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"
#include "composer/models/ListlayoutOfPage.h"
#include "composer/models/PagingDesc.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The page rules of the editor kept apart from its screen: where a page
// change lands, what the paging strip shows, which layout the layout cycle
// takes, what the price is asked for, and how the page overview moves a
// page with its content and its preview image.
namespace composerpages {

// --- paging ----------------------------------------------------------------

// The page a change to `target` shows. A page hidden from the preview is
// stepped over in the direction of travel (backwards when the target is at
// or before the current page); when that runs off the end of the list, or
// only hidden pages lie that way, the nearest visible page on the other side
// is taken. With no visible page at all the target (clamped to the list)
// is kept.
qint64 landingPage(const ComposerPageList &pages, qint64 current, qint64 target);

// The pages offered by the "go to page" drop-down: every page shown in the
// preview, labelled by its description or "Copertina" / "Pag. n".
std::vector<PagingDesc> dropListPages(const ComposerPageList &pages);

// The label of the current page under the canvas.
QString pageLabel(const ComposerPageList &pages, qint64 current);

enum class PageMarker { None, Left, Right };
// Which half of the spread the current page is, as the paging strip marks it.
PageMarker pageMarker(const QString &label, qint64 coverType, qint64 firstPagePosition, qint64 current);

// The paging strip's targets.
struct PagingTargets {
    qint64 first = 0;
    qint64 previous = 0;
    qint64 next = 0;
    qint64 last = 0;
};
PagingTargets pagingTargets(qint64 current, qint64 count);

// The add and delete page buttons.
bool canOfferAddPage(qint64 minSheets, qint64 maxSheets);
bool canOfferDeletePage(qint64 minSheets, qint64 cover, qint64 pagesInUse);

// --- price -----------------------------------------------------------------

// Pages the price is asked for: the cart's rule (the pages in use, less
// the cover when the variant has one and there is more than one page).
qint64 quotedPageCount(qint64 pagesInUse, qint64 variantCover);

// --- layout cycle ------------------------------------------------------------

// The photos the layout cycle counts on a page: every photo element of the
// page but its background photos; a page without photos counts as one.
qint64 cyclePhotoCount(const KvPhotoComposerList &photos, qint64 pageIndex);

// The layout the cycle applies next from the groups of the page's kind: the
// first group with `photoCount` boxes, and in it the layout after the one
// last applied (the first when none was, the second after a layout of
// another group, and the first again after the last). None when no group
// has that many boxes or the group is empty.
LayoutOfPagePtr nextCycleLayout(const std::vector<ListlayoutOfPage> &groups, qint64 photoCount,
                                const QString &lastGuid);

// --- text renderings ----------------------------------------------------------

// An element identifier that may become part of a file name: letters, digits
// and dashes only.
bool isPlainIdentifier(const QString &identifier);

// --- page overview ---------------------------------------------------------

// Why the overview does not move a page.
enum class MoveRefusal { None, OntoCover, OntoItself, CoverMoved };
MoveRefusal moveRefusal(const ComposerPageList &pages, qint64 source, qint64 target);

// Where the content of each page goes when page `source` is dragged onto
// page `target`: the source's content lands on the target and every page in
// between steps one place towards the source. Pages outside the range keep
// their content.
qint64 movedIndex(qint64 index, qint64 source, qint64 target);

// Moves layouts and elements of the pages in use as `movedIndex` says (the
// page records themselves stay). Texts, photos and designs follow their
// page. False, and nothing changed, when the move is refused.
bool movePageContent(ComposerPageList &pages, KvPhotoComposerList &photos, KvTextComposerList &texts,
                     KvClipartComposerList &designs, qint64 source, qint64 target);

// The page index of a preview file, read from its base name: the part between
// the first and the second "_", cut at its first "."; none when that is not
// a number.
std::optional<qint64> previewPageIndex(const QString &fileName);

// One preview file of the overview.
struct PreviewFile {
    qint64 pageIndex = 0;
    QString path;
};
// The page previews ("pag_" PNG files, judged by base name) of the folder,
// sorted by page index; files whose index cannot be read are listed in
// `unreadable`.
std::vector<PreviewFile> readPreviews(const QString &folder, QStringList *unreadable = nullptr);
// What the overview shows of them: one preview a page, the latest written
// where the folder holds more (one the run's cleaning could not remove),
// and never a link.
std::vector<PreviewFile> onePreviewPerPage(const std::vector<PreviewFile> &files);

// Renames the preview images of a moved page range so each image follows its
// page's content: every file is renamed in place, inside the preview folder,
// to a new name of the page it now belongs to. A file that cannot be renamed
// keeps its name (nothing is ever deleted); each failure is one line in the
// returned list.
// `rename` stands in for the file system's rename (tests make it fail).
using RenameFile = std::function<bool(const QString &from, const QString &to, QString *error)>;
QStringList movePreviewFiles(const QString &folder, qint64 source, qint64 target, const RenameFile &rename = {});

} // namespace composerpages
