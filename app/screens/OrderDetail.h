#pragma once

#include "services/models/OrderDetailsModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

class AppLoader;
class Header;
class ItemOrderProduct;
class OrderProductsModel;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

// One order's detail, in one card: the labelled rows the backend sends
// (taken by position), the shipping address, and the product table with the
// money rows. Rows the reply does not have show empty; nothing is read past
// the end of what came.
class OrderDetail : public QWidget {
    Q_OBJECT
public:
    struct Args {
        qint64 idOrder = 0;
    };
    static inline const QString errorTitle = QStringLiteral("Errore Dettaglio Ordine");
    // Positions of "order_detail" in each block.
    static constexpr std::array<int, 3> leftRows = {1, 0, 2};
    static constexpr std::array<int, 2> rightRows = {3, 4};
    static constexpr std::array<int, 3> moneyRows = {5, 6, 7};

    explicit OrderDetail(Args args, QWidget *parent = nullptr);

    QCoro::Task<> createProductSheet();
    void refresh();

    // The label (with its ":") and the value of the detail row at a
    // position, as shown: empty for a row the reply does not have.
    static std::pair<QString, QString> detailRow(const std::optional<OrderDetailsModel> &detail, int position);
    // The four address values: name, "address, civic", city, pick-up point.
    static std::array<QString, 4> addressValues(const std::optional<OrderDetailsModel> &detail);

    qint64 idOrder() const { return m_args.idOrder; }
    bool isLoading() const { return m_state.loading; }
    const std::optional<OrderDetailsModel> &detail() const { return m_state.detail; }

    // What the screen shows, for tests: the detail row widgets by position.
    QLabel *detailLabel(int position) const { return m_detailLabels.at(size_t(position)); }
    QLabel *detailValue(int position) const { return m_detailValues.at(size_t(position)); }
    QLabel *addressValue(int row) const { return m_addressValues.at(size_t(row)); }
    OrderProductsModel *products() const { return m_products; }
    QListView *productList() const { return m_productList; }
    QToolButton *backButton() const { return m_back; }
    QWidget *bottomBlock() const { return m_bottom; }

Q_SIGNALS:
    void loadFinished();

private:
    struct State {
        bool loading = true;
        std::optional<OrderDetailsModel> detail;
    };

    void build();
    QWidget *detailRowWidget(int position, int labelWidth, bool money, QWidget *parent);

    Args m_args;
    State m_state;
    Header *m_header = nullptr;
    QToolButton *m_back = nullptr;
    QStackedWidget *m_left = nullptr;
    QStackedWidget *m_right = nullptr;
    QWidget *m_bottom = nullptr;
    std::array<QLabel *, 8> m_detailLabels{};
    std::array<QLabel *, 8> m_detailValues{};
    std::array<QLabel *, 4> m_addressValues{};
    OrderProductsModel *m_products = nullptr;
    ItemOrderProduct *m_productRow = nullptr;
    QListView *m_productList = nullptr;
};
