#pragma once

#include "utils/KvJson.h"

#include <QString>

// One line of a quotation request. The values are decimal numbers held as
// texts, and go on the wire as texts.
struct OrderQuoteDetails {
    QString idProduct;
    QString numberOfCopies;
    QString numberOfPages;

    // The line as the quotation endpoint takes it; "fashion_data" is always null.
    Json toJson() const;
};
