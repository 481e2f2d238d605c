#pragma once

#include "composer/panels/PhotosPanelController.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QListView>
#include <QStyledItemDelegate>

// The photos panel's grid: one model row per grid row (a label band, or up
// to two photo tiles), painted by a delegate, thumbnails decoded lazily at the
// size they are shown.
class PhotoTrayModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PhotoTrayModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Takes the controller's rows and use counts; the model is only reset
    // when the sequence of rows changed (a changed count just repaints).
    void setRows(std::vector<PhotosPanelController::Row> rows, PhotosPanelController::UseCounts uses);
    const PhotosPanelController::Row *rowAt(int row) const;
    int useCount(const QString &guid) const { return m_uses.value(guid); }
    // Set while a tile is dragged: it shows without its badges.
    void setDragging(const QString &guid);
    const QString &dragging() const { return m_dragging; }

private:
    std::vector<PhotosPanelController::Row> m_rows;
    PhotosPanelController::UseCounts m_uses;
    QString m_dragging;
};

// Where things are inside a row, shared by the painting and the pointer.
namespace phototray {
constexpr int kTile = 90;
constexpr int kGap = 6;
constexpr int kPhotoRowHeight = kTile + 8;
constexpr int kLabelHeight = 30;
constexpr int kLabelTopMargin = 20;
constexpr int kButton = 22;

// The tile of column 0 or 1 inside a photo row's rectangle.
QRect tileRect(const QRect &row, int column);
QRect infoRect(const QRect &tile);
QRect badgeRect(const QRect &tile);
} // namespace phototray

// Decoded thumbnails by (path, size): a file that cannot be read gives a null
// image, remembered so it is not read again.
class PhotoThumbnails {
public:
    QImage thumbnail(const QString &path, QSize box);
    void clear() { m_cache.clear(); }
    int decodedCount() const { return m_decoded; }

private:
    QCache<QString, QImage> m_cache{48 * 1024 * 1024};
    int m_decoded = 0;
};

class PhotoTrayDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PhotoTrayDelegate(PhotoTrayModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Paints one tile (also the dragged image, without badges).
    void paintTile(QPainter &p, const QRect &tile, const KvPhoto &photo, bool badges) const;
    PhotoThumbnails &thumbnails() const { return m_thumbnails; }

private:
    PhotoTrayModel *m_model;
    mutable PhotoThumbnails m_thumbnails;
};

class PhotoTrayView : public QListView {
    Q_OBJECT
public:
    explicit PhotoTrayView(PhotoTrayModel *model, QWidget *parent = nullptr);

    PhotoTrayDelegate *trayDelegate() const { return m_delegate; }
    // The photo under a point of the viewport, and which of its parts.
    enum class Part { None, Tile, Info, Badge };
    KvPhotoPtr photoAt(QPoint viewportPos, Part *part = nullptr, QRect *tile = nullptr) const;

Q_SIGNALS:
    void photoDoubleTapped(const KvPhoto &photo);
    void infoTapped(const KvPhoto &photo);
    void deleteTapped(const KvPhoto &photo);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void startPhotoDrag(const KvPhotoPtr &photo, const QRect &tile, QPoint pressAt);

    PhotoTrayModel *m_model;
    PhotoTrayDelegate *m_delegate;
    QPoint m_pressAt;
    KvPhotoPtr m_pressed;
    Part m_pressedPart = Part::None;
};
