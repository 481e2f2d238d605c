/*
 * Reads the answer to a quotation request and writes it back under the same keys. Nested lines and
 * shipments go to the readers of their own records, and a refusal in one of them fails the whole
 * answer. Because the cart copies an answer through toJson and fromJson, a field has to be added
 * to both, or it is lost in the copy.
 */
#include "services/models/OrderQuotationModel.h"

#include "services/models/RecordJson.h"

OrderQuotationModel OrderQuotationModel::fromJson(const JsonIn &in)
{
    in.requireObject();
    OrderQuotationModel q;
    q.productsDetails = in.list<OrderQuationProductDetailsModel>(
        "products_details", [](const JsonIn &item) { return OrderQuationProductDetailsModel::fromJson(item); });
    q.shippingPrice = in.optString("shipping_price");
    q.idProduct = in.optInt("id_product");
    q.productPrice = in.optString("product_price");
    q.productsPrice = in.optString("products_price");
    q.discount = in.optString("discount");
    q.totalGiftDiscount = in.optString("total_gift_discount");
    q.totalNetDiscount = in.optString("total_net_discount");
    // The list is read only when the key is there, so that an answer without shipments leaves the
    // optional unset instead of holding an empty list. The product lines need no such check, as
    // their field is a plain vector.
    if (in.has("shipments"))
        q.shipments = in.list<ShipmentTypeModel>("shipments",
                                                 [](const JsonIn &item) { return ShipmentTypeModel::fromJson(item); });
    q.productPriceDiscount = in.optString("product_price_discount");
    q.promotionCodeMessage = in.optString("promotion_code_message");
    q.voucherCodeResponse = in.optInt("voucher_code_response");
    q.productPriceDiscountShipping = in.optString("product_price_discount_shipping");
    q.doubleProductPriceDiscountShipping = in.optReal("double_product_price_discount_shipping");
    return q;
}

OrderQuotationModel OrderQuotationModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

Json OrderQuotationModel::toJson() const
{
    using kvjson::optText;
    Json j = Json::object();
    j["shipping_price"] = optText(shippingPrice);
    j["id_product"] = kvjson::optInt(idProduct);
    j["product_price"] = optText(productPrice);
    j["products_price"] = optText(productsPrice);
    j["discount"] = optText(discount);
    j["total_gift_discount"] = optText(totalGiftDiscount);
    j["total_net_discount"] = optText(totalNetDiscount);
    j["shipments"] = kvjson::optListOf(shipments);
    j["products_details"] = kvjson::listOf(productsDetails);
    j["product_price_discount"] = optText(productPriceDiscount);
    j["promotion_code_message"] = optText(promotionCodeMessage);
    j["voucher_code_response"] = kvjson::optInt(voucherCodeResponse);
    j["product_price_discount_shipping"] = optText(productPriceDiscountShipping);
    // This is the one price held as a number rather than as a display text, hence optReal here and
    // in the reader.
    j["double_product_price_discount_shipping"] =
        kvjson::optReal(doubleProductPriceDiscountShipping, "double_product_price_discount_shipping");
    return j;
}
