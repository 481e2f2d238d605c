#pragma once

#include "composer/models/KvPhotoComposer.h"
#include "utils/FilterModel.h"

#include <QDialog>
#include <QImage>
#include <QList>

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QHBoxLayout;
class FilterTile;

// The modal "Filtri" dialog: previews the nine colour filters on the selected
// photo's thumbnail, lets the user pick one and closes with it (or with none).
class FiltersDialog : public QDialog {
    Q_OBJECT
public:
    // The thumbnail filtered by every entry: a small image per tile and one
    // for the large preview, in the order of the entries.
    struct Previews {
        std::vector<QImage> tiles;
        std::vector<QImage> large;
    };
    // Runs on any thread: reads the image once, scales it to the two sizes
    // and applies each tag's matrix.
    static Previews computePreviews(const QString &path, const QStringList &tags, int tileHeight, QSize largeBox);

    // What the editor does with the dialog's answer: none leaves the photo
    // as it is, "NO" removes its filter, any other filter becomes its own.
    // True when the photo changed.
    static bool applyResult(KvPhotoComposer &photo, const std::optional<FilterModel> &result);

    FiltersDialog(QString thumbnailPath, QWidget *parent = nullptr);
    ~FiltersDialog() override;

    const QString &thumbnailPath() const { return m_thumbnailPath; }
    const QList<FilterModel> &filterList() const { return m_filters; }
    const std::optional<FilterModel> &chosen() const { return m_chosen; }
    // What the dialog closed with: the chosen filter after "Applica", none
    // after "Annulla", a dismissal or "Applica" without a choice.
    const std::optional<FilterModel> &result() const { return m_result; }
    bool hasPhoto() const { return bool(m_photo); }
    bool previewsReady() const { return m_ready; }
    // Picks the entry at `index` (a tile tap).
    void choose(int index);
    // The index of the highlighted tile, -1 when none.
    int highlightedTile() const;
    QImage largePreview() const;
    QImage tilePreview(int index) const;
    QAbstractButton *applyButton() const { return m_apply; }
    QAbstractButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void previewsComputed();

private:
    void createListFilterTMB();
    void build();
    void showPreviews(Previews previews);
    void refresh();

    QString m_thumbnailPath;
    KvPhotoComposerPtr m_photo;
    QList<FilterModel> m_filters;
    std::optional<FilterModel> m_chosen;
    int m_chosenIndex = -1;
    std::optional<FilterModel> m_result;
    QString m_previewPath;
    Previews m_previews;
    bool m_ready = false;
    QSize m_size;
    QLabel *m_large = nullptr;
    QScrollArea *m_strip = nullptr;
    QList<FilterTile *> m_tiles;
    QAbstractButton *m_apply = nullptr;
    QAbstractButton *m_cancel = nullptr;
};
