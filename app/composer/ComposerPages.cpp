/*
 * Works out the editor's page rules as free functions over the lists they are given, with no state
 * kept between calls. The list functions treat null entries as absent, and a page with a non-zero
 * hidden_in_preview is passed over in paging and in the drop-down. A page move has two halves,
 * content and preview files, and both take their destinations from movedIndex, so they agree when
 * given the same source and target. Only movePageContent asks moveRefusal; movePreviewFiles
 * applies the range as given and belongs after a content move that returned true.
 */
#include "composer/ComposerPages.h"

#include "composer/ComposerPreviews.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvFiles.h"
#include "utils/KvIds.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace composerpages {

namespace {

// A null entry counts as hidden, so a page found visible can be dereferenced. The index must lie
// within the list.
bool hidden(const ComposerPageList &pages, qint64 i)
{
    const ComposerPagePtr &p = pages.at(size_t(i));
    return !p || p->hidden_in_preview != 0;
}

// A start outside the list gives none, which lets landingPage pass target + step without checking
// it. A step of 0 would never end on a hidden page.
std::optional<qint64> firstVisible(const ComposerPageList &pages, qint64 from, qint64 step)
{
    for (qint64 i = from; i >= 0 && i < qint64(pages.size()); i += step)
        if (!hidden(pages, i))
            return i;
    return std::nullopt;
}

// Page 7 gives "pag_0007_" and a fresh identifier; previewPageIndex reads the 7 back from between
// the underscores.
QString previewName(qint64 pageIndex)
{
    return QStringLiteral("pag_%1_").arg(pageIndex, 4, 10, QLatin1Char('0')) + KvIds::uuidV1() + QStringLiteral(".png");
}

} // namespace

qint64 landingPage(const ComposerPageList &pages, qint64 current, qint64 target)
{
    const qint64 n = qint64(pages.size());
    if (n == 0)
        return 0;
    target = std::clamp<qint64>(target, 0, n - 1);
    if (!hidden(pages, target))
        return target;
    // Example: of pages 0 to 4, 3 and 4 are hidden, and the change goes from 2 to 3. The step is
    // 1, page 4 is hidden too, so the search turns back from 2 and the current page stays.
    const qint64 step = current < target ? 1 : -1;
    if (const auto ahead = firstVisible(pages, target + step, step))
        return *ahead;
    if (const auto behind = firstVisible(pages, target - step, -step))
        return *behind;
    return target;
}

std::vector<PagingDesc> dropListPages(const ComposerPageList &pages)
{
    std::vector<PagingDesc> out;
    for (const ComposerPagePtr &p : pages)
        if (p && p->hidden_in_preview == 0)
            out.push_back(p->pagingDesc());
    return out;
}

QString pageLabel(const ComposerPageList &pages, qint64 current)
{
    if (current < 0 || current >= qint64(pages.size()) || !pages.at(size_t(current)))
        return {};
    const ComposerPageModel &page = *pages.at(size_t(current));
    // Only a first page of cover type gets the fallback; another page without a description has an
    // empty label.
    if (page.page_info_desc.isEmpty() && current == 0 && page.page_type == KvPageType::Cover)
        return QStringLiteral("Copertina");
    return page.page_info_desc;
}

PageMarker pageMarker(const QString &label, qint64 coverType, qint64 firstPagePosition, qint64 current)
{
    // Compares the displayed text, so this word must stay the same as the one pageLabel returns.
    if (label == QLatin1String("Copertina") && coverType != 1)
        return PageMarker::None;
    const bool even = current % 2 == 0;
    // Indexes count from 0: with a first position of 2, page 0 is Left and page 1 is Right; with 1
    // it is the reverse.
    if (firstPagePosition == 2)
        return even ? PageMarker::Left : PageMarker::Right;
    if (firstPagePosition == 1)
        return even ? PageMarker::Right : PageMarker::Left;
    return PageMarker::None;
}

PagingTargets pagingTargets(qint64 current, qint64 count)
{
    PagingTargets t;
    t.first = 0;
    t.previous = std::max<qint64>(0, current - 1);
    // At the last page next stays put: with 5 pages, current 4 gives next 4. A count of 0 with
    // current 0 gives 0 for all the targets.
    t.next = current + 1 <= count - 1 ? current + 1 : current;
    t.last = std::max<qint64>(0, count - 1);
    return t;
}

bool canOfferAddPage(qint64 minSheets, qint64 maxSheets)
{
    return minSheets != maxSheets;
}

bool canOfferDeletePage(qint64 minSheets, qint64 cover, qint64 pagesInUse)
{
    // With a minimum of 20 and a cover of 1, 21 pages in use offer no deletion and 22 do.
    return minSheets + cover < pagesInUse;
}

qint64 quotedPageCount(qint64 pagesInUse, qint64 variantCover)
{
    // The cart asks the price by the same rule: the editor shows that price.
    return KvCartRules::quotedPageCount(pagesInUse, variantCover);
}

qint64 cyclePhotoCount(const KvPhotoComposerList &photos, qint64 pageIndex)
{
    const qint64 n = std::count_if(photos.begin(), photos.end(), [pageIndex](const KvPhotoComposerPtr &e) {
        return e && e->indexPageContained == pageIndex && e->isBackground != 1;
    });
    return n == 0 ? 1 : n;
}

LayoutOfPagePtr nextCycleLayout(const std::vector<ListlayoutOfPage> &groups, qint64 photoCount, const QString &lastGuid)
{
    // The box count must match exactly, and only the first matching group is looked at, even when
    // it is empty.
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [photoCount](const ListlayoutOfPage &g) { return g.box_photos == photoCount; });
    if (group == groups.end() || group->layouts_pages.empty())
        return {};
    const auto &layouts = group->layouts_pages;
    size_t i = 0;
    if (!lastGuid.isEmpty()) {
        const auto found = std::find_if(layouts.begin(), layouts.end(), [&](const LayoutOfPagePtr &l) {
            return l && l->md5_guid.value_or(QString()) == lastGuid;
        });
        // An unknown guid counts as index 0, so the step below moves on to the second layout, or
        // stays on the first when the group has just one.
        i = found == layouts.end() ? 0 : size_t(found - layouts.begin());
        i = i + 1 >= layouts.size() ? 0 : i + 1;
    }
    return layouts.at(i);
}

bool isPlainIdentifier(const QString &identifier)
{
    if (identifier.isEmpty() || identifier.size() > 128)
        return false;
    return std::all_of(identifier.begin(), identifier.end(), [](QChar c) {
        // Plain ASCII ranges, since QChar's own letter test would also accept accented letters;
        // dots, slashes and underscores are refused as well.
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
    });
}

MoveRefusal moveRefusal(const ComposerPageList &pages, qint64 source, qint64 target)
{
    const bool cover = !pages.empty() && pages.front() && pages.front()->page_type == KvPageType::Cover;
    // Tested before the equal-index case, so a cover dropped on itself is reported as OntoCover.
    if (target == 0 && cover)
        return MoveRefusal::OntoCover;
    if (source == target)
        return MoveRefusal::OntoItself;
    if (source == 0 && cover)
        return MoveRefusal::CoverMoved;
    return MoveRefusal::None;
}

// Moving 1 onto 4 sends 1 to 4, 2 to 1, 3 to 2 and 4 to 3; moving 4 onto 1 sends 4 to 1, 1 to 2, 2
// to 3 and 3 to 4. No two indexes share a destination.
qint64 movedIndex(qint64 index, qint64 source, qint64 target)
{
    const qint64 lo = std::min(source, target);
    const qint64 hi = std::max(source, target);
    if (index < lo || index > hi)
        return index;
    if (index == source)
        return target;
    return source < target ? index - 1 : index + 1;
}

bool movePageContent(ComposerPageList &pages, KvPhotoComposerList &photos, KvTextComposerList &texts,
                     KvClipartComposerList &designs, qint64 source, qint64 target)
{
    if (moveRefusal(pages, source, target) != MoveRefusal::None)
        return false;
    // Pages are looked up by their own index, not by their place in the list, because the elements
    // refer to that index; a page without one counts as 0.
    QHash<qint64, ComposerPagePtr> byIndex;
    for (const ComposerPagePtr &p : pages)
        if (p)
            byIndex.insert(p->index.value_or(0), p);
    // Both ends are checked before the first write, so a false return leaves the lists untouched.
    if (!byIndex.contains(source) || !byIndex.contains(target))
        return false;
    // Layouts first, read before any is written: each one goes to exactly
    // one page, so the pages of the range trade them among themselves.
    QHash<qint64, LayoutOfPagePtr> layouts;
    for (auto it = byIndex.cbegin(); it != byIndex.cend(); ++it) {
        const qint64 to = movedIndex(it.key(), source, target);
        if (to != it.key() && byIndex.contains(to))
            layouts.insert(to, it.value()->elements);
    }
    for (auto it = layouts.cbegin(); it != layouts.cend(); ++it)
        byIndex.value(it.key())->elements = it.value();
    // Changes only the page number each element carries; its place in the list and its position on
    // the page stay as they were.
    auto follow = [&](auto &list) {
        for (const auto &e : list)
            if (e)
                e->indexPageContained = movedIndex(e->indexPageContained, source, target);
    };
    follow(photos);
    follow(texts);
    follow(designs);
    return true;
}

std::optional<qint64> previewPageIndex(const QString &fileName)
{
    const QString base = QFileInfo(fileName).fileName();
    const QStringList parts = base.split(QLatin1Char('_'));
    if (parts.size() < 2)
        return std::nullopt;
    // "pag_0012_x.png" gives "0012" and so 12; "pag_3.png" gives "3.png", which the cut at the dot
    // turns into 3.
    QString number = parts.at(1);
    const qsizetype dot = number.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        number = number.left(dot);
    bool ok = false;
    const qint64 value = number.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::vector<PreviewFile> readPreviews(const QString &folder, QStringList *unreadable)
{
    std::vector<PreviewFile> out;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return out;
    // QDir::Files also lists links to files, so the functions that use this result test for links
    // themselves.
    const auto entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &info : entries) {
        if (!composerpreviews::isPagePreview(info.fileName()))
            continue;
        const std::optional<qint64> index = previewPageIndex(info.fileName());
        if (!index) {
            if (unreadable)
                *unreadable << info.absoluteFilePath();
            continue;
        }
        out.push_back({*index, info.absoluteFilePath()});
    }
    // Puts the files of one page next to each other, as onePreviewPerPage needs; a stable sort
    // keeps them in name order within the page.
    std::stable_sort(out.begin(), out.end(),
                     [](const PreviewFile &a, const PreviewFile &b) { return a.pageIndex < b.pageIndex; });
    return out;
}

std::vector<PreviewFile> onePreviewPerPage(const std::vector<PreviewFile> &files)
{
    std::vector<PreviewFile> out;
    QDateTime latest;
    for (const PreviewFile &file : files) {
        const QFileInfo info(file.path);
        if (info.isSymLink())
            continue;
        const QDateTime written = info.lastModified();
        // Compares with the last kept file only, so the input must be sorted by page. Here
        // `latest` is the time of that kept file, and on equal times the earlier entry stays.
        if (!out.empty() && out.back().pageIndex == file.pageIndex) {
            if (written > latest) {
                out.back() = file;
                latest = written;
            }
            continue;
        }
        out.push_back(file);
        latest = written;
    }
    return out;
}

// Works file by file without rolling back: after a failure the remaining files are still renamed,
// so a non-empty result can mean a partly moved range.
QStringList movePreviewFiles(const QString &folder, qint64 source, qint64 target, const RenameFile &rename)
{
    QStringList errors;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        errors << QStringLiteral("no preview folder");
        return errors;
    }
    // Every name is read before the first rename, and every new name is a
    // new one: a file can never land on another that has yet to move.
    const std::vector<PreviewFile> previews = readPreviews(folder);
    for (const PreviewFile &p : previews) {
        const qint64 to = movedIndex(p.pageIndex, source, target);
        if (to == p.pageIndex)
            continue;
        const QFileInfo info(p.path);
        // A link or a path outside the folder is reported and left alone, and the loop goes on
        // with the next file.
        if (info.isSymLink() || !KvFiles::isInside(folder, p.path)) {
            errors << p.path + QStringLiteral(" - not inside the preview folder");
            continue;
        }
        const QString renamed = QDir(folder).filePath(previewName(to));
        QString error;
        bool moved = false;
        if (rename) {
            moved = rename(p.path, renamed, &error);
        } else {
            QFile file(p.path);
            moved = file.rename(renamed);
            error = file.errorString();
        }
        if (!moved)
            errors << p.path + QStringLiteral(" - ") + error;
    }
    return errors;
}

} // namespace composerpages
