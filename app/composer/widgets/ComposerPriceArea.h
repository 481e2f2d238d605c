#pragma once

#include "services/models/OrderQuotationModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

// The price of the open project in the app header: the full price struck
// through when there is a discount, then the price to pay. It asks the lab
// for the price itself and keeps the last answer.
class ComposerPriceArea : public QWidget {
    Q_OBJECT
public:
    explicit ComposerPriceArea(QWidget *parent = nullptr);

    // Asks the price of `pages` pages of the product. Requests are
    // numbered: an answer to an older one never overwrites the price of a
    // newer page count. A failed request leaves no price.
    QCoro::Task<> quote(qint64 idProduct, qint64 pages);
    const std::optional<OrderQuotationModel> &quotation() const { return m_quotation; }

    void refresh();

private:
    std::optional<OrderQuotationModel> m_quotation;
    quint64 m_generation = 0;
    QLabel *m_full = nullptr;
    QLabel *m_shown = nullptr;
};
