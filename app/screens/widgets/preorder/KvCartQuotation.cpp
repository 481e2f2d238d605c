/*
 * Keeps the latest prices for the cart. runSoon() gathers changes, run() reloads the cart,
 * requests a quotation and assigns its entries to lines, and entryFor() serves them to the cards,
 * which should read again on changed().
 */
#include "screens/widgets/preorder/KvCartQuotation.h"

#include "screens/widgets/preorder/KvCartService.h"
#include "services/EndpointCall.h"
#include "utils/KvAsync.h"

#include <QPointer>

KvCartQuotation::KvCartQuotation(QObject *parent) : QObject(parent)
{
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] { kvLaunch(run(), "KvCartQuotation::run"); });
}

qint64 KvCartQuotation::quotedCopies(const ModelItemPreOrder &line)
{
    return qint64(KvCartRules::quoteEntry(line).numberOfCopies.toLongLong());
}

std::optional<OrderQuationProductDetailsModel> KvCartQuotation::entryFor(const ModelItemPreOrder &line) const
{
    const auto it = m_byLine.constFind(KvCartRules::idOf(line));
    // A price for 2 copies is withheld once the line asks for 3, until a new quotation arrives.
    if (it == m_byLine.constEnd() || it->copies != quotedCopies(line))
        return std::nullopt;
    return it->entry;
}

void KvCartQuotation::runSoon()
{
    // Starting a running timer restarts it, so a burst of changes ends in one request.
    m_debounce.start(int(kDebounceMs * KvDelay::scale()));
    Q_EMIT changed();
}

QCoro::Task<> KvCartQuotation::run()
{
    QPointer<KvCartQuotation> self(this);
    const quint64 generation = ++m_generation;
    // The stored cart, read after every change asked for before this request.
    (void)co_await KvCartService::instance().reload();
    // The object may be destroyed while the coroutine is suspended, so members are touched again
    // only after this check.
    if (!self)
        co_return;
    const KvCartRules::Lines cart = KvCartService::instance().lines();
    ++m_pending;
    Q_EMIT changed();
    const OrderQuatationDTO request = KvCartRules::quoteRequest(cart);
    std::optional<OrderQuotationModel> reply;
    try {
        reply = co_await EndpointCall::doGetOrderQuatation(request, true);
    } catch (...) {
        reply.reset();
    }
    if (!self)
        co_return;
    --m_pending;
    // If a second run starts while the first waits, the first finds 1 against 2 and drops its
    // reply, though it still lowers m_pending. A failed latest request clears the prices.
    if (generation == m_generation) {
        m_quotation = KvCartRules::regroup(reply, cart);
        m_byLine.clear();
        // Each line takes its own entry of the flat answer, so entries the
        // backend nests under a line never shift its accessory lines' prices.
        if (reply) {
            const auto &flat = reply->productsDetails;
            size_t f = 0;
            for (const auto &line : cart) {
                if (!line)
                    continue;
                if (f < flat.size())
                    m_byLine.insert(KvCartRules::idOf(*line), Priced{flat[f], quotedCopies(*line)});
                // Advances even when the reply is too short, keeping positions aligned: line A
                // with accessory B, then line C, take entries 0, 1 and 2.
                ++f;
                if (line->items_child_order)
                    for (const auto &child : *line->items_child_order) {
                        if (!child)
                            continue;
                        if (f < flat.size())
                            m_byLine.insert(KvCartRules::idOf(*child), Priced{flat[f], quotedCopies(*child)});
                        ++f;
                    }
            }
        }
    }
    Q_EMIT changed();
}
