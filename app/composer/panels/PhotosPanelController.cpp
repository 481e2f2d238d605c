/*
 * Computes the photo grid in stages: count the uses, filter the tray, sort it, insert labels and
 * fillers, then pair the entries into rows. The stages are static and get their input as
 * arguments; refresh runs them in that order and stores the results. Two agreements hold them
 * together: sorting and labelling must get the same order id, and labels must begin at an even
 * position because rows reads the entries two by two. The chosen order and filter live in statics
 * of DragDropComposer, so all instances share them.
 */
#include "composer/panels/PhotosPanelController.h"

#include "composer/DragDropComposer.h"

#include <QDate>

#include <algorithm>

std::vector<SortOptions> PhotosPanelController::sortOrders()
{
    // getPhotoListSort and tagFor switch on these ids, so a text may change freely but an id may
    // not. The first entry is the default.
    return {{0, QStringLiteral("In ordine di inserimento")},
            {1, QStringLiteral("In ordine di data")},
            {2, QStringLiteral("In ordine di cartelle")},
            {3, QStringLiteral("In ordine di nome")},
            {4, QStringLiteral("In ordine di orientamento")}};
}

std::vector<SortOptions> PhotosPanelController::useFilters()
{
    // getPhotoListUsed tests for 1 and 2; the first entry is the default here too.
    return {{0, QStringLiteral("Tutte le foto")},
            {1, QStringLiteral("Non utilizzate")},
            {2, QStringLiteral("Solo le utilizzate")}};
}

namespace {

std::optional<SortOptions> byId(const std::vector<SortOptions> &list, qint64 id)
{
    for (const SortOptions &o : list)
        if (o.id == id)
            return o;
    return std::nullopt;
}

// Returns the list's own entry, not the stored one, so a changed text shows up. With nothing
// stored, or an id the list lacks, the first entry is written to the slot. The list must not be
// empty.
SortOptions chosen(std::optional<SortOptions> &slot, const std::vector<SortOptions> &list)
{
    // A stored choice is matched to today's list by id.
    if (slot)
        if (auto match = byId(list, slot->id))
            return *match;
    slot = list.front();
    return list.front();
}

// "dd/mm/yyyy"; an invalid date when the text does not read as one.
QDate exifDate(const KvPhoto &p)
{
    // The text must be present: getPhotoListSort calls this for photos with a non-empty date
    // alone.
    const QString &text = *p.dateByExif;
    const qsizetype first = text.indexOf(QLatin1Char('/'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('/'), first + 1);
    if (second < 0)
        return {};
    const qsizetype third = text.indexOf(QLatin1Char('/'), second + 1);
    const QStringView view(text);
    // For "05/03/2021" the slashes are at 2 and 5, giving 2021, 3 and 5. A third slash ends the
    // year. A part that is not a number becomes 0, and QDate is invalid with a year, month or day
    // of 0.
    return QDate(view.mid(second + 1, third < 0 ? -1 : third - second - 1).toInt(),
                 view.mid(first + 1, second - first - 1).toInt(), view.left(first).toInt());
}

const std::optional<QString> &tagFor(const KvPhoto &p, qint64 kind)
{
    // Static because the function returns a reference, which must not point to a local.
    static const std::optional<QString> none;
    switch (kind) {
    case 1:
        return p.tagSortOption_Date;
    case 2:
        return p.tagSortOption_Folder;
    case 3:
        return p.tagSortOption_Name;
    case 4:
        return p.tagSortOption_VOQ;
    default:
        return none;
    }
}

} // namespace

SortOptions PhotosPanelController::chosenOrder()
{
    return chosen(DragDropComposer::sortOptionPhotosOrder, sortOrders());
}

SortOptions PhotosPanelController::chosenFilter()
{
    return chosen(DragDropComposer::sortOptionPhotosUsed, useFilters());
}

void PhotosPanelController::chooseOrder(qint64 id)
{
    if (auto match = byId(sortOrders(), id))
        DragDropComposer::sortOptionPhotosOrder = match;
}

void PhotosPanelController::chooseFilter(qint64 id)
{
    if (auto match = byId(useFilters(), id))
        DragDropComposer::sortOptionPhotosUsed = match;
}

PhotosPanelController::UseCounts PhotosPanelController::useCounts(const KvPhotoComposerList &elements)
{
    // operator[] starts a new identifier at 0, so three elements with one photo give 3. Unplaced
    // photos have no key at all, which lets contains() serve as the test for use.
    UseCounts out;
    out.reserve(qsizetype(elements.size()));
    for (const KvPhotoComposerPtr &e : elements)
        if (e)
            ++out[e->kvPhoto.Photo_Guid];
    return out;
}

KvPhotoList PhotosPanelController::getPhotoListUsed(qint64 filter, const KvPhotoList &photos, const UseCounts &uses)
{
    // Any other id passes the list through as it is, null entries included; the sort drops those.
    if (filter != 1 && filter != 2)
        return photos;
    KvPhotoList out;
    out.reserve(photos.size());
    // Keeps a photo when being used equals what is wanted: filter 1 keeps the ones not in the
    // hash, filter 2 the ones in it.
    const bool wantUsed = filter == 2;
    for (const KvPhotoPtr &p : photos)
        if (p && uses.contains(p->Photo_Guid) == wantUsed)
            out.push_back(p);
    return out;
}

KvPhotoList PhotosPanelController::getPhotoListSort(qint64 order, const KvPhotoList &photos)
{
    KvPhotoList out;
    out.reserve(photos.size());
    switch (order) {
    case 1: {
        // Dated photos by EXIF date (a date that does not read goes after the
        // ones that do), then the undated ones, each part in tray order.
        std::vector<std::pair<QDate, KvPhotoPtr>> dated;
        KvPhotoList undated;
        for (const KvPhotoPtr &p : photos) {
            if (!p)
                continue;
            if (p->dateByExif.value_or(QString()).isEmpty())
                undated.push_back(p);
            else
                dated.emplace_back(exifDate(*p), p);
        }
        // Two unreadable dates are less than each other in neither direction, so they count as
        // equal. The sort needs that consistency, and being stable it leaves them in tray order.
        std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
            if (!a.first.isValid() || !b.first.isValid())
                return a.first.isValid() && !b.first.isValid();
            return a.first < b.first;
        });
        for (auto &d : dated)
            out.push_back(d.second);
        out.insert(out.end(), undated.begin(), undated.end());
        break;
    }
    case 2:
    case 3: {
        for (const KvPhotoPtr &p : photos)
            if (p)
                out.push_back(p);
        // Order 3 compares the whole original path, not the file name: "/a/z.jpg" comes before
        // "/b/a.jpg". A missing folder counts as empty and sorts first. Equal keys keep tray
        // order.
        auto key = [order](const KvPhotoPtr &p) {
            return order == 2 ? p->folderPhotoSource.value_or(QString()) : p->FullPath_ORIG;
        };
        std::stable_sort(out.begin(), out.end(),
                         [&](const KvPhotoPtr &a, const KvPhotoPtr &b) { return key(a) < key(b); });
        break;
    }
    case 4: {
        // One pass over the photos per group, in this sequence: those without a value come first,
        // then O, V and Q. A photo with another value matches no pass, so the grid can show fewer
        // photos than the tray counts.
        static const QString groups[] = {QString(), QStringLiteral("O"), QStringLiteral("V"), QStringLiteral("Q")};
        for (const QString &g : groups)
            for (const KvPhotoPtr &p : photos)
                if (p && p->V_O_Q.value_or(QString()) == g)
                    out.push_back(p);
        break;
    }
    default:
        for (const KvPhotoPtr &p : photos)
            if (p)
                out.push_back(p);
        break;
    }
    return out;
}

std::vector<PhotosPanelController::Entry> PhotosPanelController::_createLabelPhoto(const KvPhotoList &photos,
                                                                                   qint64 kind)
{
    std::vector<Entry> out;
    out.reserve(photos.size() + 16);
    const bool grouped = kind >= 1 && kind <= 4;
    // Starts empty, so untagged photos at the front get no label.
    QString current;
    for (const KvPhotoPtr &p : photos) {
        if (grouped) {
            static const QString untagged;
            const std::optional<QString> &stored = tagFor(*p, kind);
            const QString &tag = stored ? *stored : untagged;
            // Compares with the previous photo's tag alone, ignoring case. Equal tags must
            // therefore be neighbours, which the sort has to provide; a tag that comes back later
            // gets a second label.
            if (tag.compare(current, Qt::CaseInsensitive) != 0) {
                current = tag;
                // Keeps labels at even positions. Two label entries and three photos make 5, so a
                // filler brings them to 6 and the next label takes 6 and 7.
                if (out.size() % 2 == 1)
                    out.push_back({Entry::Kind::Filler, {}, {}});
                out.push_back({Entry::Kind::Label, {}, tag});
                out.push_back({Entry::Kind::Label, {}, tag});
            }
        }
        out.push_back({Entry::Kind::Photo, p, {}});
    }
    return out;
}

std::vector<PhotosPanelController::Row> PhotosPanelController::rows(const std::vector<Entry> &entries)
{
    std::vector<Row> out;
    out.reserve(entries.size() / 2 + 1);
    // Takes the entries in pairs. Label, Label, P, P, P, Filler, Label, Label becomes a label row,
    // a row of two photos, a row with a left photo alone, and a label row.
    for (size_t i = 0; i < entries.size(); i += 2) {
        Row row;
        row.firstRow = out.empty();
        const Entry &a = entries[i];
        if (a.kind == Entry::Kind::Label) {
            row.label = a.label;
        } else {
            if (a.kind == Entry::Kind::Photo)
                row.left = a.photo;
            // The right side stays null for a filler and when the list ends on an odd entry.
            if (i + 1 < entries.size() && entries[i + 1].kind == Entry::Kind::Photo)
                row.right = entries[i + 1].photo;
        }
        out.push_back(std::move(row));
    }
    return out;
}

void PhotosPanelController::refresh(const KvPhotoList &tray, const KvPhotoComposerList &elements)
{
    // Read once, so that the sort and the labels below work with the same order.
    const qint64 order = chosenOrder().id;
    const qint64 filter = chosenFilter().id;
    // Counted first because the filter on the next lines needs the counts.
    m_uses = useCounts(elements);
    m_trayCount = int(tray.size());
    m_entries = _createLabelPhoto(getPhotoListSort(order, getPhotoListUsed(filter, tray, m_uses)), order);
    // The rows share their photo pointers with the entries, so a flag cleared in the loop below
    // shows in the tiles too.
    m_rows = rows(m_entries);
    // An upload error is only worth showing on a photo that is on a page.
    // Insertion order shows the tray's own records, which keep the cleared
    // flag; grouped orders show copies, whose clearing the tray never sees.
    if (order == 0)
        for (const Entry &e : m_entries)
            if (e.photo && e.photo->in_Error != 0 && !m_uses.contains(e.photo->Photo_Guid))
                e.photo->in_Error = 0;
}

KvPhotoComposerPtr PhotosPanelController::elementFor(const KvPhoto &photo)
{
    // The use counts are untouched here; they rise when the element is among those given to the
    // next refresh.
    auto element = std::make_shared<KvPhotoComposer>(photo.clone());
    element->top = 30;
    element->left = 30;
    return element;
}
