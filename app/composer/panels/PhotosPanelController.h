#pragma once

#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/modelsDesign/SortOptions.h"

#include <QHash>

#include <vector>

// What the photos panel shows: the tray filtered by use, sorted in one of
// five orders with group labels, laid out two tiles a row, and each photo's
// use count. The chosen order and filter live in the working state's statics
// (they outlive the panel and the editor); everything else is rebuilt from
// the tray and the placed photo elements at every refresh.
class PhotosPanelController {
public:
    // One entry of the display list. Labels are entered twice (they take a
    // whole row) and fillers keep every group on a new row.
    struct Entry {
        enum class Kind { Photo, Label, Filler };
        Kind kind = Kind::Photo;
        KvPhotoPtr photo; // the tray's own record (Photo only)
        QString label; // Label only
    };
    // A row of the grid: a label band, or up to two photos.
    struct Row {
        QString label; // non-empty: a label row
        bool firstRow = false;
        KvPhotoPtr left;
        KvPhotoPtr right;
        bool isLabel() const { return !label.isEmpty(); }
    };

    static std::vector<SortOptions> sortOrders();
    static std::vector<SortOptions> useFilters();

    // The chosen order and filter, set to the first entries on first use.
    static SortOptions chosenOrder();
    static SortOptions chosenFilter();
    // Stores a choice, matched to the lists by id (unknown ids are ignored).
    static void chooseOrder(qint64 id);
    static void chooseFilter(qint64 id);

    // Identifier -> number of photo elements (of every page) that hold it.
    using UseCounts = QHash<QString, int>;
    static UseCounts useCounts(const KvPhotoComposerList &elements);

    // The tray's photos in tray order, kept by the filter (0 all, 1 unused,
    // 2 used only).
    static KvPhotoList getPhotoListUsed(qint64 filter, const KvPhotoList &photos, const UseCounts &uses);
    // The photos in the order's sequence (0 insertion, 1 date, 2 folder,
    // 3 name, 4 orientation); orientation leaves out unknown values.
    static KvPhotoList getPhotoListSort(qint64 order, const KvPhotoList &photos);
    // The display list of a sorted list: labels and fillers for kinds 1 to 4
    // (date, folder, name, orientation); kind 0 adds none.
    static std::vector<Entry> _createLabelPhoto(const KvPhotoList &photos, qint64 kind);
    static std::vector<Row> rows(const std::vector<Entry> &entries);

    // Recomputes everything from the tray and the placed photo elements with
    // the chosen order and filter.
    void refresh(const KvPhotoList &tray, const KvPhotoComposerList &elements);

    const std::vector<Entry> &entries() const { return m_entries; }
    const std::vector<Row> &gridRows() const { return m_rows; }
    int useCount(const KvPhoto &photo) const { return m_uses.value(photo.Photo_Guid); }
    const UseCounts &uses() const { return m_uses; }
    int trayCount() const { return m_trayCount; }

    // What a double tap places: a new photo element from a copy of the photo,
    // at 30, 30 and without size (the insertion sizes it).
    static KvPhotoComposerPtr elementFor(const KvPhoto &photo);

private:
    std::vector<Entry> m_entries;
    std::vector<Row> m_rows;
    UseCounts m_uses;
    int m_trayCount = 0;
};
