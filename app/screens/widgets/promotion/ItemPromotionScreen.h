#pragma once

#include "services/models/PromotionModel.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

class KvModelImages;

// A list of promotions, in the order the backend gave them; their pictures
// come through the image cache as the cards that show them are painted.
class PromotionsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit PromotionsModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setPromotions(std::vector<PromotionModel> promotions);
    const std::vector<PromotionModel> &promotions() const { return m_promotions; }
    const PromotionModel *promotion(int row) const;
    KvModelImages *images() const { return m_images; }

private:
    std::vector<PromotionModel> m_promotions;
    KvModelImages *m_images = nullptr;
};

// A tile of the promotions grid: the picture, a strip with the description
// and, when the promotion has a code, a strip with the code and a copy
// button. A click on the copy button copies; anywhere else opens.
class ItemPromotionScreen : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kStrip = 30;
    using QStyledItemDelegate::QStyledItemDelegate;

    // Opens the promoted product's sheet over `from`; a failure is shown
    // under `errorTitle` and logged for `logFile`.
    static void openProductSheet(QWidget *from, qint64 idProduct, const QString &errorTitle, const QString &logFile);

    void setTileSide(int side) { m_side = side; }
    QRect copyButtonRect(const QRect &cell, const PromotionModel &promotion) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    void copyRequested(const QString &code);
    void tapped(int row);

private:
    QRect tileRect(const QRect &cell) const;
    int m_side = 200;
};

// A card of the active promotions: description, expiry, price and the
// "ORDINA" button, the only part that reacts to a click.
class ItemActivePromotionScreen : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setTileSize(QSize size) { m_tile = size; }
    QRect cardRect(const QRect &cell) const;
    QRect orderButtonRect(const QRect &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    // "ORDINA": the promoted product, 0 when the promotion names none.
    void orderRequested(qint64 idProduct);

private:
    QSize m_tile{275, 165};
};
