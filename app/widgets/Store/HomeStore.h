#pragma once

#include "services/models/CategoryModel.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class KvModelImages;
class QListView;

// The tiles of the store grid: one per sub-category, with the flag of a tile
// whose action is running.
class StoreTilesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ImageUrlRole = Qt::UserRole + 1, SubDescriptionRole, TappedRole };
    explicit StoreTilesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setCategories(std::vector<CategoryModel> categories);
    const std::vector<CategoryModel> &categories() const { return m_categories; }
    // Sets the flag; false when it was set already.
    bool markTapped(int row);
    void clearTapped(int row);
    bool isTapped(int row) const;
    KvModelImages *images() const { return m_images; }

private:
    std::vector<CategoryModel> m_categories;
    std::vector<bool> m_tapped;
    KvModelImages *m_images = nullptr;
};

class StoreTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The grid's cell (the view sets it from its width).
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The store grid of the home screen: the chosen category's sub-categories as
// picture tiles, four to a row; a tile opens the products list of its
// sub-categories or products (from the run's catalogue cache when it has them).
class HomeStore : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kGap = 10;
    static inline const QString failureTitle = QStringLiteral("Prodotto non configurato");

    explicit HomeStore(QWidget *parent = nullptr);

    void setCategories(std::vector<CategoryModel> categories);
    // A click on a tile (ignored while that tile's action runs).
    void onTapTile(int row);
    QCoro::Task<> onTapItemStore(qint64 id, QString title);

    StoreTilesModel *model() const { return m_model; }
    QListView *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applySize();

    StoreTilesModel *m_model = nullptr;
    QListView *m_grid = nullptr;
};
