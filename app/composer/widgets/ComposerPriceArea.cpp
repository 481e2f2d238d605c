#include "composer/widgets/ComposerPriceArea.h"

#include "composer/ComposerScreenWidgets.h"
#include "services/EndpointCall.h"
#include "services/models/KvPriceTexts.h"
#include "services/models/OrderQuatationDTO.h"
#include "theme/AppColors.h"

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
}

QCoro::Task<> ComposerPriceArea::quote(qint64 idProduct, qint64 pages)
{
    QPointer<ComposerPriceArea> self(this);
    const quint64 generation = ++m_generation;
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
    m_quotation = reply;
    refresh();
}

void ComposerPriceArea::refresh()
{
    const KvPriceTexts texts = KvPriceTexts::ofTotal(m_quotation);
    m_full->setVisible(texts.struck.has_value());
    m_full->setText(texts.struck.value_or(QString()));
    m_shown->setText(texts.price);
}
