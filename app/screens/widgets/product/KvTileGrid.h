#pragma once

#include "theme/AppColors.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QListView>
#include <QPixmap>
#include <QRectF>
#include <QSet>
#include <QStyledItemDelegate>

#include <vector>

// One tile of a shop grid: a picture (a remote address or image bytes) over
// up to three lines of text.
struct KvTile {
    QString imageUrl;
    QByteArray picture;
    // Shown in place of the picture when there is none.
    QString noImageText;
    QString title;
    QString subtitle;
    QString price;
    bool selected = false;

    bool operator==(const KvTile &) const = default;
};

struct KvTileStyle {
    int columns = 4;
    int spacing = 10;
    // Width over height of a tile; 0 uses `fixedHeight`.
    double aspect = 0;
    int fixedHeight = 200;
    // Share of the tile's height given to the texts (0: picture only).
    double textShare = 0.35;
    double titleSize = 12;
    QFont::Weight titleWeight = QFont::Medium;
    double subtitleSize = 12;
    double priceSize = 12;
    QFont::Weight priceWeight = QFont::Bold;
    // Texts left-aligned (product tiles) or centred (option tiles).
    bool centredTexts = false;
    QColor ground = AppColors::color(AppColors::paneFill);
    QColor border = AppColors::color(AppColors::tileBorder);
    int radius = 20;
    // Selected tiles: an orange frame and a check mark; with a veil, a light
    // veil over the picture too.
    bool selectedVeil = false;
    int checkSize = 48;
    // Pictures fill the area (cropped) or fit in it.
    bool coverPicture = true;
    // The scroll bar shows even when every tile is in view.
    bool barAlwaysShown = true;
};

// A text of a tile as it is drawn: whole, wrapped onto the lines the tile
// has room for, or cut short with an ellipsis where even those are too few.
struct KvTileText {
    QString shown;
    QFont font;
    QRectF rect;
    bool wrapped = false;
};

// Where a tile's title, sub-title and price go in its text area.
std::vector<KvTileText> layoutTileTexts(const KvTile &tile, const KvTileStyle &style, const QRectF &area);

// The records of a grid. Setting equal tiles again changes nothing; a change
// of a few tiles updates those rows only, so views keep their scroll place.
class KvTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TileRole = Qt::UserRole + 1, PixmapRole };

    explicit KvTileModel(QObject *parent = nullptr);

    void setTiles(std::vector<KvTile> tiles);
    const std::vector<KvTile> &tiles() const { return m_tiles; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void requestImage(const QString &url) const;

    std::vector<KvTile> m_tiles;
    std::vector<QPixmap> m_decoded;
    mutable QSet<QString> m_requested;
};

class KvTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KvTileDelegate(const KvTileStyle &style, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setTileSize(QSize size) { m_size = size; }

private:
    KvTileStyle m_style;
    QSize m_size{160, 160};
};

// A vertically scrolling grid of tiles with a fixed number of columns; the
// tiles grow with the width of the view.
class KvTileGrid : public QListView {
    Q_OBJECT
public:
    explicit KvTileGrid(const KvTileStyle &style, QWidget *parent = nullptr);

    KvTileModel *tileModel() const { return m_model; }
    void setTiles(std::vector<KvTile> tiles) { m_model->setTiles(std::move(tiles)); }
    QSize tileSize() const { return m_tileSize; }
    // The rectangle of tile `row` in viewport coordinates.
    QRect tileRect(int row) const;

Q_SIGNALS:
    void tileClicked(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTiles();

    KvTileStyle m_style;
    KvTileModel *m_model = nullptr;
    KvTileDelegate *m_delegate = nullptr;
    QSize m_tileSize;
};
