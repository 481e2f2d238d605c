#pragma once

#include "services/models/OrderQuoteDetails.h"

#include <vector>

// A quotation request: its lines, in the order they are sent.
struct OrderQuatationDTO {
    std::vector<OrderQuoteDetails> quoteDetails;
};
