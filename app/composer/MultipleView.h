#pragma once

#include "composer/models/PagingDesc.h"
#include "composer/models/modelsDesign/KvImagePreview.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

#include <vector>

class QListView;
class AppLoader;

// One tile of the overview's grid: the page's preview and its picture.
struct MultipleViewTile {
    KvImagePreview preview;
    QImage picture;
};

// The previews of the overview: tiles in page order, labelled by the page
// descriptors of the same position; a tile dropped on another asks for the
// move through pageMoveRequested.
class MultipleViewModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PageIndexRole = Qt::UserRole + 1, LabelRole, FileRole };
    static const QString kMime;

    explicit MultipleViewModel(std::vector<PagingDesc> descriptors, QObject *parent = nullptr);

    void setPreviews(std::vector<MultipleViewTile> previews);
    const std::vector<MultipleViewTile> &previews() const { return m_previews; }
    QString labelAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

Q_SIGNALS:
    void pageMoveRequested(qint64 source, qint64 target);

private:
    std::vector<PagingDesc> m_descriptors;
    std::vector<MultipleViewTile> m_previews;
};

// The page overview: the fresh page previews as a grid; a page is moved by
// dropping its tile on another, and the overview closes with the page to
// show (0 by the back arrow, the tile's page by its edit button).
class MultipleView : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString folderProject;
        std::vector<PagingDesc> pages;
    };

    explicit MultipleView(Args args, QWidget *parent = nullptr);

    // The app's header at the top. The overview is made without it, so that
    // its making and the header's are two short steps of the screen; it is
    // added here, or as the overview is first shown at the latest.
    void addHeader();

    bool isLoading() const { return m_loading; }
    MultipleViewModel *model() const { return m_model; }
    QListView *grid() const { return m_grid; }

    // Reads the preview folder into the grid.
    QCoro::Task<> initPreview();
    // Moves page `source` to the place of page `target`, with its layout,
    // elements and preview image; refused for the cover and onto itself.
    QCoro::Task<> movePage(qint64 source, qint64 target);
    void returnToComposer(qint64 pageIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Args m_args;
    bool m_loading = true;
    bool m_readStarted = false;
    // Only the latest reading of the folder fills the grid.
    int m_readGeneration = 0;
    MultipleViewModel *m_model = nullptr;
    QListView *m_grid = nullptr;
    AppLoader *m_loader = nullptr;
    QWidget *m_header = nullptr;
};
