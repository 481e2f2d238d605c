/*
 * Covers the product records: a product holds variants and child categories, and a variant in turn
 * holds related products, options and mandatory products. The tests read JSON with fromJson and
 * compare fields or the exact compact output. They separate three cases that are easily mixed up:
 * a key that is absent, a key that is null, and a whole variant that is null. They also fix what a
 * stored copy drops compared with the backend's reply, which malformed values are refused and
 * under which path, and that overly deep nesting ends in an exception.
 */
#include "services/models/FashionItem.h"
#include "services/models/ProductAccesoryModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductOptionsModel.h"
#include "services/models/ProductVariationsModel.h"
#include "services/models/RelatedProductModel.h"

#include "RecordTestUtil.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

// A stored product as a cart line or project holds it: the writer's form.
const char *kStoredProduct = R"({
  "long_description": "<p>Album</p>",
  "variations": [{
    "id_product": 5012, "description": "30x30 rigida", "min_copy": 1, "max_copy": 200,
    "change_copy": 1, "quality": 2, "aspect_ratio": 1.0, "dpi": 300, "pix_resize": 3000000,
    "pix_yellow": 1500000, "cover": 1, "page_width": 3543, "page_height": 3543,
    "min_sheets": 10, "max_sheets": 40, "multi_selection": 0, "photo_type": 3, "page_type": 1,
    "do_not_select_background": null, "do_show_autocompose": 1, "do_show_reorder": 0,
    "do_show_preview": 1, "page_book_preview": 0, "cover_type": 10, "mask": null,
    "relateds": [{
      "id_parent": 77, "photo_type": 2, "title": "Cofanetto", "description": "<b>Box</b>",
      "html_offer_price": "<s>9</s> 7", "image_url_big": null, "image_url_small": "s.jpg",
      "image_url_popup": "p.jpg", "min_copy": 3
    }],
    "fixed_quantities": [10, 20, 50],
    "do_not_show_shape": 0, "do_not_show_frame": 1, "do_not_wizard_tema": 0, "num_min_photos": 12
  }, {
    "id_product": null, "description": null, "min_copy": 0, "max_copy": 0, "change_copy": null,
    "quality": null, "aspect_ratio": 0.7071, "dpi": null, "pix_resize": null, "pix_yellow": null,
    "cover": null, "page_width": null, "page_height": null, "min_sheets": null, "max_sheets": null,
    "multi_selection": null, "photo_type": null, "page_type": null, "do_not_select_background": null,
    "do_show_autocompose": 0, "do_show_reorder": 0, "do_show_preview": 0, "page_book_preview": 0,
    "cover_type": 0, "mask": "m.png", "relateds": [], "fixed_quantities": [],
    "do_not_show_shape": 0, "do_not_show_frame": 0, "do_not_wizard_tema": 0, "num_min_photos": 0
  }],
  "images": ["https://img.example/a.jpg", "https://img.example/clip.mp4", 3, null],
  "offers": "<i>-10%</i>",
  "reviews": [{"rating": "4.5", "review": "Bello", "name": "Anna", "data": "01/02/2024"}, {"rating": 5}],
  "shipment": "48h",
  "technical_sheet": null,
  "description": "Fotolibro",
  "price_text": "19,90 €",
  "id": 42,
  "type_product_sheet": 1,
  "childrens": [{
    "id": 9, "idProduct": 0, "imageUrl": "", "description": "20x20", "description_bold": 1,
    "sub_description": "piccolo", "priceText": "", "tag": "", "categories": [{
      "id": 10, "idProduct": 0, "imageUrl": "", "description": "lucida", "description_bold": 0,
      "sub_description": "", "priceText": "", "tag": "GO_HOME", "categories": [],
      "type_product_sheet": 0, "type_product_sheet_parent": 1
    }],
    "type_product_sheet": 1, "type_product_sheet_parent": 0
  }],
  "guidParentInPreOrder": "8a4f2e7c-0c1d-11ef-9b6a-0242ac120002"
})";

// What a variant read from null writes. Compared with one read from an empty object, the flags are
// null instead of 0, the two lists are null instead of empty, and max_copy is 0 instead of 100.
// Only min_copy, max_copy and num_min_photos are written as numbers. Two tests compare against
// this text.
const char *kNullVariantWritten =
    R"({"id_product":null,"description":null,"min_copy":0,"max_copy":0,"change_copy":null,"quality":null,)"
    R"("aspect_ratio":null,"dpi":null,"pix_resize":null,"pix_yellow":null,"cover":null,"page_width":null,)"
    R"("page_height":null,"min_sheets":null,"max_sheets":null,"multi_selection":null,"photo_type":null,)"
    R"("page_type":null,"do_not_select_background":null,"do_show_autocompose":null,"do_show_reorder":null,)"
    R"("do_show_preview":null,"page_book_preview":null,"cover_type":null,"mask":null,"relateds":null,)"
    R"("fixed_quantities":null,"do_not_show_shape":null,"do_not_show_frame":null,"do_not_wizard_tema":null,)"
    R"("num_min_photos":0})";

// "AQID" is Base64 of the bytes 1, 2, 3.
const char *kOption = R"({"id": 3, "idproduct": 900, "name": "Carta opaca", "filename": "opaca.png",)"
                      R"( "filestream": "AQID", "price_text": "€ 2,00", "iddett_product": 15})";

} // namespace

// The product sample mixes element types within images (addresses, 3, null) and gives rating once
// as text and once as a number. Both lists must come back as they were, so they are kept as sent
// and not converted into typed entries. The garment's price has to be written 5.0, since the
// integer 5 is refused.
TEST(ProductRecords, StoredFormsReadAndWriteBackUnchanged)
{
    expectRoundTrip<ProductDetailsModel>(kStoredProduct);
    expectRoundTrip<ProductOptionsModel>(kOption);
    expectRoundTrip<FashionItem>(
        R"({"id": 4, "key": "COLORE", "value": "ROSSO", "price": 5.0, "has_data": 1, "color": "4294901760"})");
}

// Lists differ in their default: variations and childrens become empty lists, while images and
// reviews stay null. Code that walks images or reviews therefore has to check for presence first.
TEST(ProductRecords, EmptyObjectsGiveTheDocumentedDefaults)
{
    EXPECT_EQ(written<ProductDetailsModel>("{}"),
              R"({"long_description":null,"variations":[],"images":null,"offers":null,"reviews":null,)"
              R"("shipment":null,"technical_sheet":null,"description":null,"price_text":null,"id":null,)"
              R"("type_product_sheet":0,"childrens":[],"guidParentInPreOrder":""})");
    // A missing "max_copy" reads as 100: 0 would refuse every prints order.
    EXPECT_EQ(written<ProductVariationsModel>("{}"),
              R"({"id_product":null,"description":null,"min_copy":0,"max_copy":100,"change_copy":null,"quality":null,)"
              R"("aspect_ratio":null,"dpi":null,"pix_resize":null,"pix_yellow":null,"cover":null,"page_width":null,)"
              R"("page_height":null,"min_sheets":null,"max_sheets":null,"multi_selection":null,"photo_type":null,)"
              R"("page_type":null,"do_not_select_background":null,"do_show_autocompose":0,"do_show_reorder":0,)"
              R"("do_show_preview":0,"page_book_preview":0,"cover_type":0,"mask":null,"relateds":[],)"
              R"("fixed_quantities":[],"do_not_show_shape":0,"do_not_show_frame":0,"do_not_wizard_tema":0,)"
              R"("num_min_photos":0})");
    // A variant read from null is empty all through, lists included.
    EXPECT_EQ(written<ProductVariationsModel>("null"), kNullVariantWritten);
    // A related product defaults to at least one copy, unlike a variant, whose min_copy defaults
    // to 0.
    EXPECT_EQ(written<RelatedProductModel>("{}"),
              R"({"id_parent":null,"photo_type":0,"title":null,"description":null,"html_offer_price":null,)"
              R"("image_url_big":null,"image_url_small":null,"image_url_popup":null,"min_copy":1})");
    // The input cannot be an empty object here, because filestream is required; an empty text is
    // accepted and is written back as an empty text. The missing price becomes the display text "€
    // 0,00", whereas idproduct and iddett_product become 0 and id stays null.
    EXPECT_EQ(
        written<ProductOptionsModel>(R"({"filestream": ""})"),
        R"({"id":null,"idproduct":0,"name":null,"filename":null,"filestream":"","price_text":"€ 0,00","iddett_product":0})");
    // A garment choice has no defaults at all: each written key is null. Its nested list does not
    // show up in the output.
    EXPECT_EQ(written<FashionItem>("{}"),
              R"({"id":null,"key":null,"value":null,"price":null,"has_data":null,"color":null})");

    // Checks the fields directly. They are optionals, so one that held 0 or an empty text would
    // already make this fail.
    const auto accessory = ProductAccesoryModel::fromJson(doc("{}"));
    EXPECT_FALSE(accessory.title || accessory.id || accessory.minCopy || accessory.imageUrl);
}

// Integers and reals are not interchangeable in either direction: aspect_ratio refuses 1 and
// min_copy refuses 1.0. Writers of test data or replies must therefore keep the decimal point on
// ratios and prices and leave it off counts and ids.
TEST(ProductRecords, StrictnessFailuresNameTheKey)
{
    // Some rows only make sense together. Accessories are checked entry by entry although their
    // content has no effect on the written variant. A null is refused inside relateds and
    // fixed_quantities but accepted inside variations, which is why the product row with [null,
    // {...}] reports index 1 and not 0. A variant may be null as a whole, yet a text in its place
    // fails at the root path $. An option nested in a variant needs its picture just as one read
    // alone does.
    const StrictCase cases[] = {
        {"variant ratio as integer", reader<ProductVariationsModel>(), R"({"aspect_ratio": 1})", "$.aspect_ratio"},
        {"variant copies as real", reader<ProductVariationsModel>(), R"({"min_copy": 1.0})", "$.min_copy"},
        {"variant dpi as text", reader<ProductVariationsModel>(), R"({"dpi": "300"})", "$.dpi"},
        {"variant mask as number", reader<ProductVariationsModel>(), R"({"mask": 1})", "$.mask"},
        {"variant quantities not a list", reader<ProductVariationsModel>(), R"({"fixed_quantities": "10"})",
         "$.fixed_quantities"},
        {"variant quantity real", reader<ProductVariationsModel>(), R"({"fixed_quantities": [10, 2.5]})",
         "$.fixed_quantities[1]"},
        {"variant quantity null", reader<ProductVariationsModel>(), R"({"fixed_quantities": [null]})",
         "$.fixed_quantities[0]"},
        {"variant accessory not an object", reader<ProductVariationsModel>(),
         R"({"accessories": [{"title": "a"}, "b"]})", "$.accessories[1]"},
        {"variant accessory bad field", reader<ProductVariationsModel>(), R"({"accessories": [{"id": "7"}]})",
         "$.accessories[0].id"},
        {"variant related null", reader<ProductVariationsModel>(), R"({"relateds": [null]})", "$.relateds[0]"},
        {"variant option without picture", reader<ProductVariationsModel>(),
         R"({"mandatory_products": [{"name": "x"}]})", "$.mandatory_products[0].filestream"},
        {"variant is text", reader<ProductVariationsModel>(), R"("x")", "$"},
        {"option without picture", reader<ProductOptionsModel>(), R"({"name": "x"})", "$.filestream"},
        {"option picture not Base64", reader<ProductOptionsModel>(), R"({"filestream": "no*base64"})", "$.filestream"},
        {"option picture as number", reader<ProductOptionsModel>(), R"({"filestream": 12})", "$.filestream"},
        {"option price as number", reader<ProductOptionsModel>(), R"({"filestream": "", "price_text": 2})",
         "$.price_text"},
        {"garment price as integer", reader<FashionItem>(), R"({"price": 5})", "$.price"},
        {"nested garment price", reader<FashionItem>(), R"({"fashion_items": [{"price": 1.5}, {"price": 1}]})",
         "$.fashion_items[1].price"},
        {"related copies as text", reader<RelatedProductModel>(), R"({"min_copy": "1"})", "$.min_copy"},
        {"product variant ratio", reader<ProductDetailsModel>(), R"({"variations": [null, {"aspect_ratio": 2}]})",
         "$.variations[1].aspect_ratio"},
        {"product images not a list", reader<ProductDetailsModel>(), R"({"images": "a.jpg"})", "$.images"},
        {"product format not an object", reader<ProductDetailsModel>(), R"({"childrens": ["x"]})", "$.childrens[0]"},
        {"product id as real", reader<ProductDetailsModel>(), R"({"id": 1.0})", "$.id"},
        {"product is a list", reader<ProductDetailsModel>(), R"([])", "$"},
    };
    // Each row is independent, as the reader is called afresh for its own input.
    for (const auto &c : cases)
        expectRefused(c);
}

// Follows one reply through reading, writing and reading again, then looks at single records whose
// reader accepts more than their writer gives out. Anything listed here as lost has to be fetched
// again or carried separately by code that works from a stored product.
TEST(ProductRecords, ReaderAndWriterDifferWhereTheFormsDo)
{
    // The backend's reply: options, mandatory products, accessories and the
    // backend's category keys, none of which survive a stored copy.
    const Json reply = doc(R"({
      "id": 1,
      "variations": [{"aspect_ratio": 1.5, "options": [{"filestream": "AQID"}], "mandatory_products": [{"filestream": ""}],
                      "accessories": [{"title": "Borsa", "id": 3, "min_copy": 1}]}, null],
      "childrens": [{"id": 9, "id_product": 77, "image_url": "f.jpg", "price_text": "5 €", "description": "A4"}]
    })");
    // The reply is read directly, so the fields checked next are at their fullest; the copy made
    // further down is compared against this state.
    const auto product = ProductDetailsModel::fromJson(reply);
    // Both entries must be there before they are indexed; the null one counts and is not skipped.
    ASSERT_EQ(product.variations.size(), 2u);
    const auto &variant = product.variations[0];
    EXPECT_EQ(variant.options.size(), 1u);
    // The Base64 text has already been decoded at this point, so picture holds three raw bytes and
    // not the four characters "AQID".
    EXPECT_EQ(variant.options[0].picture, QByteArray("\x01\x02\x03"));
    EXPECT_FALSE(variant.options[0].selected);
    EXPECT_EQ(variant.mandatoryProducts.size(), 1u);
    // Children of a product are read with the backend's category keys, id_product and image_url,
    // even though the stored sample spells them idProduct and imageUrl.
    EXPECT_EQ(product.childrens[0].idProduct, 77);
    EXPECT_EQ(product.childrens[0].imageUrl, QStringLiteral("f.jpg"));
    // A null entry among the variants is an empty variant.
    EXPECT_EQ(kvjson::dumpCompact(product.variations[1].toJson()), kNullVariantWritten);

    // This is the trip a stored product makes. Of the variant, the ratio 1.5 survives while
    // options and mandatory products come back empty. The child keeps its id and description but
    // loses product id, picture and price text.
    const auto copy = ProductDetailsModel::fromJson(product.toJson());
    EXPECT_TRUE(copy.variations[0].options.empty());
    EXPECT_TRUE(copy.variations[0].mandatoryProducts.empty());
    // Also shows that the ratio is written as a real, because an integer would be refused on the
    // way back.
    EXPECT_EQ(copy.variations[0].aspectRatio, 1.5);
    EXPECT_EQ(copy.childrens[0].id, 9);
    EXPECT_EQ(copy.childrens[0].description, QStringLiteral("A4"));
    EXPECT_FALSE(copy.childrens[0].idProduct);
    EXPECT_TRUE(copy.childrens[0].imageUrl.isEmpty());
    EXPECT_TRUE(copy.childrens[0].priceText.isEmpty());

    // Valid accessories read as if the key were absent.
    EXPECT_EQ(written<ProductVariationsModel>(R"({"dpi": 254, "accessories": [{"title": "x"}]})"),
              written<ProductVariationsModel>(R"({"dpi": 254})"));

    // Nested garment choices are read but never written back.
    const auto size = FashionItem::fromJson(
        doc(R"({"key": "TAGLIA", "value": "M", "fashion_items": [{"key": "COLORE", "price": 0.5}]})"));
    // Guards the index below; the nested choice is itself read as a full garment record, with its
    // own real-valued price.
    ASSERT_EQ(size.fashionItems.size(), 1u);
    EXPECT_EQ(size.fashionItems[0].price, 0.5);
    EXPECT_FALSE(size.toJson().contains("fashion_items"));

    // Selection is in memory only.
    auto option = ProductOptionsModel::fromJson(doc(kOption));
    // Set by hand after reading, since the reader leaves it false. Writing and reading once more
    // must bring it back to false, so a caller has to restore a selection itself.
    option.selected = true;
    EXPECT_FALSE(ProductOptionsModel::fromJson(option.toJson()).selected);
}

// Reading does not filter videos out of images or change letter case in the addresses. Whoever
// shows the list has to ask isVideoAddress for each entry.
TEST(ProductRecords, VideoAddressesAreKeptAndRecognised)
{
    const auto product = ProductDetailsModel::fromJson(doc(R"({"images": ["a.JPG", "b.mp4"]})"));
    ASSERT_TRUE(product.images);
    EXPECT_EQ(kvjson::dumpCompact(*product.images), R"(["a.JPG","b.mp4"])");
    EXPECT_TRUE(ProductDetailsModel::isVideoAddress(QStringLiteral("https://x/b.mp4")));
    EXPECT_FALSE(ProductDetailsModel::isVideoAddress(QStringLiteral("https://x/a.JPG")));
}

// Reading nested garments goes one level deeper per entry, so unbounded input could exhaust the
// stack. The reader has to stop with KvJsonError, which a caller can catch.
TEST(ProductRecords, DeepNestingFailsInsteadOfCrashing)
{
    // Deeper than any record accepts, yet within what the parser takes.
    std::string text;
    // Every pass opens an object and a list, so 150 passes give 300 open levels, and the innermost
    // object makes 301.
    for (int i = 0; i < 150; ++i)
        text += R"({"fashion_items":[)";
    text += "{}";
    // Closes in the reverse order, list before object, and as many times as the loop above opened
    // them, or the text would not parse.
    for (int i = 0; i < 150; ++i)
        text += "]}";
    // Parsed outside the EXPECT_THROW, so the exception expected below can only come from the
    // garment reader and not from the parser.
    const Json deep = kvjson::parse(text);
    EXPECT_THROW(FashionItem::fromJson(deep), KvJsonError);

    // Lists kept as sent are bounded too.
    const std::string images = R"({"images":)" + std::string(300, '[') + std::string(300, ']') + "}";
    // Here 300 lists sit inside one object. The value is not turned into records, yet its depth is
    // still limited, since copying or writing it later would have to descend just as far.
    EXPECT_THROW(ProductDetailsModel::fromJson(kvjson::parse(images)), KvJsonError);
    // The counterpart to the refusal: a few levels inside a review are accepted and kept, so the
    // bound does not get in the way of ordinary nested content.
    const auto shallow = ProductDetailsModel::fromJson(doc(R"({"reviews": [{"rating": 4, "tags": [["a"]]}]})"));
    EXPECT_TRUE(shallow.reviews);
}
