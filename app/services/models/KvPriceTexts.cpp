/*
 * Picks the price texts to show for a total or a single line.
 */
#include "services/models/KvPriceTexts.h"

KvPriceTexts KvPriceTexts::ofTotal(const std::optional<OrderQuotationModel> &quotation)
{
    if (!quotation)
        return {};
    KvPriceTexts out;
    if (quotation->discount)
        out.struck = quotation->productPrice.value_or(QString());
    out.price = quotation->productPriceDiscount.value_or(QStringLiteral("da verificare"));
    return out;
}

KvPriceTexts KvPriceTexts::ofLine(const std::optional<OrderQuationProductDetailsModel> &entry)
{
    if (!entry)
        return {};
    KvPriceTexts out;
    const QString price = entry->productPrice.value_or(QString());
    out.price = entry->productPriceDiscount.value_or(QString());
    // Compares texts, not amounts: "10" charged at "8" strikes "10", equal texts strike nothing,
    // and "10,0" against "10,00" counts as different.
    if (out.price != price)
        out.struck = price;
    return out;
}
