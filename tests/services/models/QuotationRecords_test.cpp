/*
 * Pins down the price quotation records: the answer with its shipments and product lines, and the
 * line sent in a request. Answers are read, written and read again to show that nothing is lost,
 * including product lines nested within product lines. Prices are texts and are carried as sent; a
 * single total is a real number and follows stricter rules in both reading and writing. Malformed
 * input is refused with the path to the key, and a total that JSON cannot express is refused when
 * writing.
 */
#include "services/models/OrderQuatationDTO.h"
#include "services/models/OrderQuationProductDetailsModel.h"
#include "services/models/OrderQuotationModel.h"
#include "services/models/ShipmentTypeModel.h"

#include "RecordTestUtil.h"

#include <gtest/gtest.h>

#include <limits>

using namespace recordtest;

namespace {

// Product 5012 contains 77, which contains 78, so the sample nests lines three deep, and the
// innermost one has an empty child list. The last total is written 60.0 because the integer 60 is
// refused for that key.
const char *kQuotation = R"({
  "shipping_price": "6,90 €", "id_product": 5012, "product_price": "59,70 €", "products_price": "59,70 €",
  "discount": "10%", "total_gift_discount": "0,00 €", "total_net_discount": "5,97 €",
  "shipments": [{"description": "Corriere", "value": "6,90"}, {"description": "Ritiro", "value": null}],
  "products_details": [
    {"id_product": 5012, "description": "Fotolibro", "number_of_copies": 2, "product_price": "39,80 €",
     "products_price": "39,80 €", "discount": null, "product_price_discount": "35,82 €",
     "child_details": [
       {"id_product": 77, "description": "Cofanetto", "number_of_copies": 1, "product_price": "9,95 €",
        "products_price": null, "discount": null, "product_price_discount": "9,95 €",
        "child_details": [
          {"id_product": 78, "description": "Nastro", "number_of_copies": 1, "product_price": null,
           "products_price": null, "discount": null, "product_price_discount": null, "child_details": []}]}]}],
  "product_price_discount": "53,73 €", "promotion_code_message": "Codice valido", "voucher_code_response": 1,
  "product_price_discount_shipping": "60,63 €", "double_product_price_discount_shipping": 60.0
})";

} // namespace

// Besides the round trip, single fields of a second reading are checked, so a value dropped by the
// reader and writer alike would show up here.
TEST(QuotationRecords, WrittenAnswerReadsBackWhole)
{
    expectRoundTrip<OrderQuotationModel>(kQuotation);

    const auto q = OrderQuotationModel::fromJson(doc(kQuotation));
    const auto copy = OrderQuotationModel::fromJson(q.toJson());
    EXPECT_EQ(copy.shippingPrice, QStringLiteral("6,90 €"));
    EXPECT_EQ(copy.doubleProductPriceDiscountShipping, 60.0);
    // Relies on the equality of shipment options, which compares both texts and is tested on its
    // own further down.
    EXPECT_EQ(copy.shipments, q.shipments);
    // Stops the test if the line is missing, as the next check indexes it directly; the deeper
    // levels use at(), which throws on a missing child.
    ASSERT_EQ(copy.productsDetails.size(), 1u);
    // A nested child keeps its own children.
    EXPECT_EQ(copy.productsDetails[0].childDetails.at(0).childDetails.at(0).idProduct, 78);
}

// The two lists behave differently: without its key, shipments is null, but products_details is an
// empty list. A reader of shipments must therefore allow for there being no list at all, while
// product lines can be walked straight away.
TEST(QuotationRecords, AbsentKeysGiveNoneAndEmptyLists)
{
    EXPECT_EQ(written<OrderQuotationModel>("{}"),
              R"({"shipping_price":null,"id_product":null,"product_price":null,"products_price":null,"discount":null,)"
              R"("total_gift_discount":null,"total_net_discount":null,"shipments":null,"products_details":[],)"
              R"("product_price_discount":null,"promotion_code_message":null,"voucher_code_response":null,)"
              R"("product_price_discount_shipping":null,"double_product_price_discount_shipping":null})");
    EXPECT_EQ(
        written<OrderQuationProductDetailsModel>(R"({"id_product": 3})"),
        R"({"id_product":3,"description":null,"number_of_copies":null,"product_price":null,"products_price":null,)"
        R"("discount":null,"product_price_discount":null,"child_details":[]})");
    EXPECT_EQ(written<ShipmentTypeModel>("{}"), R"({"description":null,"value":null})");
}

// A price must be a text, so 59.7 is refused, while the real-valued total refuses 60 and the
// voucher code, an integer, refuses 1.0. Errors in nested lines name each level, as in
// $.products_details[0].child_details[0].number_of_copies.
TEST(QuotationRecords, StrictnessFailuresNameTheKey)
{
    const StrictCase cases[] = {
        {"copies as text", reader<OrderQuationProductDetailsModel>(), R"({"number_of_copies": "2"})",
         "$.number_of_copies"},
        {"child copies as text", reader<OrderQuotationModel>(),
         R"({"products_details": [{"child_details": [{"number_of_copies": "1"}]}]})",
         "$.products_details[0].child_details[0].number_of_copies"},
        {"price as number", reader<OrderQuotationModel>(), R"({"product_price": 59.7})", "$.product_price"},
        {"total as integer", reader<OrderQuotationModel>(), R"({"double_product_price_discount_shipping": 60})",
         "$.double_product_price_discount_shipping"},
        {"voucher as real", reader<OrderQuotationModel>(), R"({"voucher_code_response": 1.0})",
         "$.voucher_code_response"},
        {"shipment not an object", reader<OrderQuotationModel>(), R"({"shipments": ["Corriere"]})", "$.shipments[0]"},
        {"lines not a list", reader<OrderQuotationModel>(), R"({"products_details": {}})", "$.products_details"},
        {"shipment value as number", reader<ShipmentTypeModel>(), R"({"value": 6.9})", "$.value"},
    };
    for (const auto &c : cases)
        expectRefused(c);
}

// A missing value is not equal to a given one even when the descriptions match, and two options
// with nothing set are equal.
TEST(QuotationRecords, ShipmentOptionsCompareByBothTexts)
{
    const ShipmentTypeModel corriere{QStringLiteral("Corriere"), std::nullopt};
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(corriere, (ShipmentTypeModel{QStringLiteral("Corriere"), std::nullopt}));
    EXPECT_NE(corriere, (ShipmentTypeModel{QStringLiteral("Corriere"), QStringLiteral("6,90")}));
    EXPECT_NE(corriere, (ShipmentTypeModel{QStringLiteral("Ritiro"), std::nullopt}));
    EXPECT_EQ(ShipmentTypeModel{}, ShipmentTypeModel{});
}

// The ids and counts of a request line are texts, so 5012 goes out in quotes, and fashion_data is
// still written, as null, when nothing was set.
TEST(QuotationRecords, RequestLinesGoOutAsTexts)
{
    OrderQuatationDTO dto;
    // The three values are matched by position: product, copies, pages. All are texts, so swapping
    // two would still compile.
    dto.quoteDetails.push_back({QStringLiteral("5012"), QStringLiteral("1"), QStringLiteral("20")});
    EXPECT_EQ(kvjson::dumpCompact(dto.quoteDetails[0].toJson()),
              R"({"id_product":"5012","number_of_copies":"1","number_of_pages":"20","fashion_data":null})");
}

// JSON has no notation for NaN, so writing fails with KvJsonError instead of quietly turning the
// total into null.
TEST(QuotationRecords, NonFiniteTotalIsNotWritten)
{
    OrderQuotationModel q;
    q.doubleProductPriceDiscountShipping = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(q.toJson(), KvJsonError);
}
