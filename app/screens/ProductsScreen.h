#pragma once

#include "services/models/CategoryModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class BreadCrumpKv;
class KvTileGrid;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class WaitingPanel;
struct KvTile;

// One level of the catalogue as a grid of tiles: categories open the next
// level in place, products open the product sheet. Sub-category lists are
// cached for the run; product lists are asked for on every visit.
class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        std::vector<CategoryModel> categories;
        std::vector<CategoryModel> subCategories;
        std::vector<CategoryModel> products;
        QString title;
    };

    static const QString emptyText;
    static const QString errorTitle;

    explicit ProductsScreen(Args args, QWidget *parent = nullptr);

    // The screens the two named routes build from the stored lists.
    static ProductsScreen *fromRoute(bool withSubCategories);

    // The tile tap: a product (or a product sold by format) opens its sheet,
    // a category shows its sub-categories or, without any, its products.
    QCoro::Task<> onTapItemProduct(CategoryModel item);

    const std::vector<CategoryModel> &shownList() const { return m_state.shown; }
    bool isLoading() const { return m_state.loading; }
    bool isShowingProducts() const { return m_state.showingProducts; }
    KvTileGrid *grid() const { return m_grid; }
    BreadCrumpKv *breadcrumb() const { return m_crumbs; }
    QLabel *emptyLabel() const { return m_empty; }
    WaitingPanel *waitingPanel() const { return m_waiting; }

    static KvTile tileOf(const CategoryModel &item);

private:
    void replaceBreadcrumb(const QString &name, const QString &route);
    void refresh();

    struct State {
        bool loading = false;
        bool showingProducts = false;
        bool openedOnSubList = false;
        std::vector<CategoryModel> shown;
    };

    Args m_args;
    State m_state;
    QVBoxLayout *m_column = nullptr;
    BreadCrumpKv *m_crumbs = nullptr;
    QLabel *m_title = nullptr;
    QStackedWidget *m_body = nullptr;
    KvTileGrid *m_grid = nullptr;
    WaitingPanel *m_waiting = nullptr;
    QLabel *m_empty = nullptr;
};
