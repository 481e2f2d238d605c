#pragma once

#include "services/models/OrderQuotationModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

// The price of the open project in the app header: the full price struck
// through when there is a discount, then the price to pay. It asks the lab
// for the price itself and keeps the last answer. A price lost to the
// session (the lab refused the token: it was renewed and the customer
// forgotten) comes back with the session: a change of the customer or the
// token (KvChanges::User) asks the last request again while no price shows.
class ComposerPriceArea : public QWidget {
    Q_OBJECT
public:
    explicit ComposerPriceArea(QWidget *parent = nullptr);

    // Asks the price of `pages` pages of the product. Requests are
    // numbered: an answer to an older one never overwrites the price of a
    // newer page count. A failed request leaves no price, until the next
    // request or a change of the customer or the token asks again.
    QCoro::Task<> quote(qint64 idProduct, qint64 pages);
    const std::optional<OrderQuotationModel> &quotation() const { return m_quotation; }

    void refresh();

private:
    struct Request {
        qint64 idProduct = 0;
        qint64 pages = 0;
    };
    void onUserChanged();

    std::optional<OrderQuotationModel> m_quotation;
    quint64 m_generation = 0;
    // The last request, and whether it is still on its way.
    std::optional<Request> m_asked;
    bool m_asking = false;
    // The customer or the token changed while the last request was on its
    // way: it went with the old session, and is asked again if it brings
    // no price.
    bool m_sessionChangedMeanwhile = false;
    QLabel *m_full = nullptr;
    QLabel *m_shown = nullptr;
};
