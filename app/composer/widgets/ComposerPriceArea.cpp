/*
 * Keeps the price line of the open project current. quote() asks the service for one copy with the
 * given number of pages, stores the reply, or nothing after a failure, and lets refresh() redraw
 * both labels. A counter raised by each quote() decides which reply may still write the members.
 * The listener connected in the constructor repeats the last request when the customer or the
 * token changes and no price is held.
 */
#include "composer/widgets/ComposerPriceArea.h"

#include "composer/ComposerScreenWidgets.h"
#include "services/EndpointCall.h"
#include "services/models/KvPriceTexts.h"
#include "services/models/OrderQuatationDTO.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QColor kPriceAccent = AppColors::color(AppColors::accent);
const QColor kPriceGrey = AppColors::color(AppColors::textMuted);

using composerstyle::label;

} // namespace

ComposerPriceArea::ComposerPriceArea(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("priceArea"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 10);
    col->addStretch();
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(label(QStringLiteral("Importo: "), 16, 600, kPriceGrey));
    m_full = label(QString(), 16, 600, kPriceGrey);
    m_full->setObjectName(QStringLiteral("priceFull"));
    QFont struck = m_full->font();
    struck.setStrikeOut(true);
    m_full->setFont(struck);
    row->addWidget(m_full);
    row->addSpacing(5);
    m_shown = label(QString(), 16, 700, kPriceAccent);
    m_shown->setObjectName(QStringLiteral("priceShown"));
    row->addWidget(m_shown);
    row->addStretch();
    col->addLayout(row);
    // The editor itself leaves the customer's changes alone; the price
    // follows them.
    connect(&KvChanges::instance(), &KvChanges::changed, this, [this](KvChanges::Areas areas) {
        if (areas.testFlag(KvChanges::User))
            onUserChanged();
    });
}

void ComposerPriceArea::onUserChanged()
{
    if (!m_asked)
        return;
    // The running request cannot be judged yet, so the change is only noted; quote() reads the
    // flag once its reply is in.
    if (m_asking) {
        m_sessionChangedMeanwhile = true;
        return;
    }
    if (!m_quotation)
        kvLaunch(quote(m_asked->idProduct, m_asked->pages), "ComposerPriceArea::quote");
}

QCoro::Task<> ComposerPriceArea::quote(qint64 idProduct, qint64 pages)
{
    // The widget can be destroyed while the coroutine waits, so `self` is tested before a member
    // is touched again. With requests 4 and 5 under way m_generation is 5: the reply to 4 leaves
    // early, and m_asking stays true for 5.
    QPointer<ComposerPriceArea> self(this);
    const quint64 generation = ++m_generation;
    m_asked = Request{idProduct, pages};
    m_asking = true;
    m_sessionChangedMeanwhile = false;
    OrderQuoteDetails line;
    line.idProduct = QString::number(idProduct);
    line.numberOfCopies = QStringLiteral("1");
    line.numberOfPages = QString::number(pages);
    OrderQuatationDTO dto;
    dto.quoteDetails.push_back(line);
    std::optional<OrderQuotationModel> reply;
    try {
        reply = co_await EndpointCall::doGetOrderQuatation(dto, false);
    } catch (const std::exception &e) {
        qWarning().noquote() << "price quote:" << e.what();
    }
    if (!self || generation != m_generation)
        co_return;
    m_asking = false;
    // After a caught exception `reply` is empty, so a failure also clears the previous price.
    m_quotation = reply;
    refresh();
    // A refused token fails the request after renewing the token and
    // forgetting the customer: the request goes again on the new session.
    if (!m_quotation && m_sessionChangedMeanwhile) {
        // The repeat starts with the flag down, so a second failure is repeated here only if the
        // session changes once more.
        m_sessionChangedMeanwhile = false;
        kvLaunch(quote(idProduct, pages), "ComposerPriceArea::quote");
    }
}

void ComposerPriceArea::refresh()
{
    const KvPriceTexts texts = KvPriceTexts::ofTotal(m_quotation);
    m_full->setVisible(texts.struck.has_value());
    m_full->setText(texts.struck.value_or(QString()));
    m_shown->setText(texts.price);
}
