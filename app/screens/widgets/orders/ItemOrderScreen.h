#pragma once

#include "services/models/OrderDetailsModel.h"
#include "services/models/OrderListModel.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <array>
#include <utility>
#include <vector>

// The customer's orders, in the order of the reply.
class OrdersModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setOrders(std::vector<OrderListModel> orders);
    const std::vector<OrderListModel> &orders() const { return m_orders; }
    const OrderListModel *order(int row) const;

private:
    std::vector<OrderListModel> m_orders;
};

// One order's card: four labelled rows and the link "Apri Dettaglio", the
// only part that reacts to a click.
class ItemOrderScreen : public QStyledItemDelegate {
    Q_OBJECT
public:
    static inline const QString linkText = QStringLiteral("Apri Dettaglio");

    using QStyledItemDelegate::QStyledItemDelegate;

    // The labelled rows (label with its ":", value) the card shows.
    static std::vector<std::pair<QString, QString>> rows(const OrderListModel &order);

    void setTileSize(QSize size) { m_tile = size; }
    QRect cardRect(const QRect &cell) const;
    QRect linkRect(const QRect &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    // The link of a card was clicked: its order number, 0 when it has none.
    void openRequested(qint64 idOrder);

private:
    QSize m_tile{280, 168};
};

// The products of an order's detail.
class OrderProductsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void setProducts(std::vector<OrderProductDetails> products);
    const std::vector<OrderProductDetails> &products() const { return m_products; }

private:
    std::vector<OrderProductDetails> m_products;
};

// One row of the product table: four bordered cells under the columns
// "Prodotto", "Copie", "Prezzo" and "Prezzo scontato".
class ItemOrderProduct : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;
    static inline const QString emptyCell = QStringLiteral("vuoto");
    static constexpr int columnWidths[4] = {320, 100, 100, 120};

    using QStyledItemDelegate::QStyledItemDelegate;

    // The four texts of a product's row.
    static std::array<QString, 4> cells(const OrderProductDetails &product);

    void setRowWidth(int width) { m_width = width; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_width = 640;
};
