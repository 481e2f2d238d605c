#pragma once

#include "services/models/OrderQuationProductDetailsModel.h"
#include "services/models/OrderQuotationModel.h"

#include <QString>

#include <optional>

// What a quoted price shows: the price before discount, struck through, and
// the price to pay. The backend sends both as display texts; this is the one
// place that decides when the first is shown.
struct KvPriceTexts {
    // None: no struck price. A text (maybe empty): shown struck through.
    std::optional<QString> struck;
    QString price;

    // A whole quotation (the cart's total, the editor's price): the total
    // before discount is struck through while the reply names a discount; the
    // price to pay is "da verificare" when the reply has none, and nothing at
    // all is shown without a reply.
    static KvPriceTexts ofTotal(const std::optional<OrderQuotationModel> &quotation);
    // One quoted line (a cart line, an attached line): its price before
    // discount is struck through when it differs from the price charged, an
    // absent one counting as the empty text on both sides.
    static KvPriceTexts ofLine(const std::optional<OrderQuationProductDetailsModel> &entry);
};
