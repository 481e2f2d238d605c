/*
 * Writes one line of a quotation request as JSON, its numbers passed on as texts.
 */
#include "services/models/OrderQuoteDetails.h"

Json OrderQuoteDetails::toJson() const
{
    Json j = Json::object();
    j["id_product"] = kvjson::text(idProduct);
    j["number_of_copies"] = kvjson::text(numberOfCopies);
    j["number_of_pages"] = kvjson::text(numberOfPages);
    j["fashion_data"] = nullptr;
    return j;
}
