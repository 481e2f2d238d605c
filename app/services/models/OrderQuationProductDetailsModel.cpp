/*
 * Reads a quotation line together with the tree of lines below it, and writes the tree back. Both
 * public readers end in read, which calls itself for the entries of "child_details" and passes the
 * depth along.
 */
#include "services/models/OrderQuationProductDetailsModel.h"

#include "services/models/RecordJson.h"

OrderQuationProductDetailsModel OrderQuationProductDetailsModel::fromJson(const JsonIn &in)
{
    return read(in, 0);
}

OrderQuationProductDetailsModel OrderQuationProductDetailsModel::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

OrderQuationProductDetailsModel OrderQuationProductDetailsModel::read(const JsonIn &in, int depth)
{
    // This check is the only bound on the recursion here, so it has to come before the children
    // are read. The top line has depth 0, its children 1 and their children 2.
    kvjson::checkNesting(in, depth);
    in.requireObject();
    OrderQuationProductDetailsModel d;
    // Children are read before the line's own fields, so a refusal inside a child is reported
    // ahead of one in this line.
    d.childDetails = in.list<OrderQuationProductDetailsModel>(
        "child_details", [depth](const JsonIn &item) { return read(item, depth + 1); });
    d.idProduct = in.optInt("id_product");
    d.description = in.optString("description");
    d.numberOfCopies = in.optInt("number_of_copies");
    d.productPrice = in.optString("product_price");
    d.productsPrice = in.optString("products_price");
    d.productPriceDiscount = in.optString("product_price_discount");
    d.discount = in.optString("discount");
    return d;
}

Json OrderQuationProductDetailsModel::toJson() const
{
    using kvjson::optText;
    Json j = Json::object();
    j["id_product"] = kvjson::optInt(idProduct);
    j["description"] = optText(description);
    j["number_of_copies"] = kvjson::optInt(numberOfCopies);
    j["product_price"] = optText(productPrice);
    j["products_price"] = optText(productsPrice);
    j["discount"] = optText(discount);
    j["product_price_discount"] = optText(productPriceDiscount);
    j["child_details"] = kvjson::listOf(childDetails);
    return j;
}
