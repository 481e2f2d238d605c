#pragma once

#include "services/models/OrderListModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class AppLoader;
class Header;
class ItemOrderScreen;
class OrdersModel;
class QListView;
class QStackedWidget;
class QToolButton;

// The customer's orders ("I miei ordini"): one card per order in a grid
// whose column count follows the window's width; a card's link opens the
// order's detail. The list is fetched once per screen.
class MyOrdersListScreen : public QWidget {
    Q_OBJECT
public:
    struct Args { };
    static inline const QString errorTitle = QStringLiteral("Errore Lista Ordini");

    explicit MyOrdersListScreen(Args args = {}, QWidget *parent = nullptr);

    QCoro::Task<> LoadMyOrders();
    void onTapItemOrder(qint64 id);
    void goHome();
    void refresh();

    bool isLoading() const { return m_state.loading; }
    const std::vector<OrderListModel> &orders() const { return m_state.orders; }
    int columns() const { return m_columns; }

    Header *header() const { return m_header; }
    QToolButton *homeButton() const { return m_home; }
    QListView *grid() const { return m_grid; }
    OrdersModel *model() const { return m_model; }
    ItemOrderScreen *cardView() const { return m_delegate; }

Q_SIGNALS:
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct State {
        bool loading = true;
        std::vector<OrderListModel> orders;
    };

    void applySizes();

    State m_state;
    int m_columns = 1;
    Header *m_header = nullptr;
    QToolButton *m_home = nullptr;
    QStackedWidget *m_body = nullptr;
    AppLoader *m_loader = nullptr;
    QListView *m_grid = nullptr;
    OrdersModel *m_model = nullptr;
    ItemOrderScreen *m_delegate = nullptr;
};
