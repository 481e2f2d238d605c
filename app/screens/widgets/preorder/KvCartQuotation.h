#pragma once

#include "screens/widgets/preorder/KvCartRules.h"
#include "services/models/OrderQuotationModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <optional>

// The prices of the cart screen: one quotation request for every line and
// accessory line of the stored cart, regrouped under the lines. Requests
// are numbered: an answer to a request older than the newest one is
// dropped, and the screen stays busy while any request is out or a
// requested quotation is still waiting for its start.
class KvCartQuotation : public QObject {
    Q_OBJECT
public:
    explicit KvCartQuotation(QObject *parent = nullptr);

    // The regrouped answer of the newest request; none before the first
    // answer and after a failed one.
    const std::optional<OrderQuotationModel> &quotation() const { return m_quotation; }
    bool isQuoting() const { return m_pending > 0 || m_debounce.isActive(); }

    // The priced entry of a line or accessory line, when the newest answer
    // priced it with the copies the line has now; a line whose copies
    // changed since shows no price until it is quoted again.
    std::optional<OrderQuationProductDetailsModel> entryFor(const ModelItemPreOrder &line) const;

    // One whole quotation of the stored cart.
    QCoro::Task<> run();
    // A quotation shortly after the last of a burst of calls (copies typed
    // digit by digit ask once).
    void runSoon();
    static constexpr int kDebounceMs = 400;

Q_SIGNALS:
    void changed();

private:
    static qint64 quotedCopies(const ModelItemPreOrder &line);

    struct Priced {
        OrderQuationProductDetailsModel entry;
        qint64 copies = 0;
    };
    std::optional<OrderQuotationModel> m_quotation;
    QHash<QString, Priced> m_byLine;
    quint64 m_generation = 0;
    int m_pending = 0;
    QTimer m_debounce;
};
