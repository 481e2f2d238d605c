/*
 * Pins down how the account records turn JSON into fields and fields back into JSON. JSON text
 * goes through a record's fromJson, and the test then checks either single fields or the compact
 * text of what the record writes. That text is compared exactly, so key order counts, and so does
 * the difference between null, an empty text and 0. Reading and writing are not mirror images for
 * each record: some keys are accepted in two spellings, and some values read from a reply are gone
 * after a stored copy. Bad input must be refused with the path of the offending key.
 */
#include "services/models/CategoryModel.h"
#include "services/models/FontFamilyModel.h"
#include "services/models/FontSizeModel.h"
#include "services/models/MuncipaltyDataModel.h"
#include "services/models/NationModel.h"
#include "services/models/PromotionModel.h"
#include "services/models/ShippingAddress.h"
#include "services/models/UserInfoModel.h"
#include "services/models/UserModel.h"

#include "RecordTestUtil.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

// Null values (fax, vat_number, email_pec) and empty texts (access_token, token_user) both occur
// here, so the round trip also shows that the two are not folded into one another.
const char *kCustomer =
    R"({"name":"Maria Rossi","address":"Via Roma","civic":"12/B","city":"Bari","province":"BA",)"
    R"("zip_code":"70121","near":"c/o Bianchi","id_nation":1,"nation":"Italia","phone":"080 1",)"
    R"("gsm":"333 1","fax":null,"email":"maria@example.test","vat_number":null,"fiscal_code":"RSSMRA",)"
    R"("email_pec":null,"unique_code_fe":"0000000","public_administration":0,"mailing_list":1,)"
    R"("access_token":"","id":7781,"token_user":"","friend_pass":"AMICO","login_type":2})";

// Uses the stored spellings zipCode and idNation. The reader also takes zip_code and id_nation,
// but the written form has only the spellings seen here.
const char *kStoredAddress = R"({"name":"Maria","pudoID":"PUDO-9","address":"Via Roma","civic":"12","city":"Bari",)"
                             R"("province":"BA","zipCode":"70121","near":null,"idNation":1,"nation":"Italia",)"
                             R"("phone":"080","idCourier":3})";

// idProduct, imageUrl and priceText hold 0 or empty text at both levels because values taken from
// a reply do not survive in these fields; a filled one would not be a fair round-trip sample. The
// nested category shows that children are stored in the same form as their parent.
const char *kStoredCategory =
    R"({"id":4,"idProduct":0,"imageUrl":"","description":"Fotolibri","description_bold":1,)"
    R"("sub_description":"da 10 pagine","priceText":"","tag":"GO_HOME","categories":[{"id":5,)"
    R"("idProduct":0,"imageUrl":"","description":"Rigidi","description_bold":0,"sub_description":"",)"
    R"("priceText":"","tag":"","categories":[],"type_product_sheet":1,"type_product_sheet_parent":1}],)"
    R"("type_product_sheet":0,"type_product_sheet_parent":0})";

} // namespace

// Each text must already be exactly what the writer gives, defaults and nulls included, since a
// key left out here would appear in the output.
TEST(AccountRecords, StoredFormsReadAndWriteBackUnchanged)
{
    expectRoundTrip<UserModel>(kCustomer);
    expectRoundTrip<ShippingAddress>(kStoredAddress);
    expectRoundTrip<CategoryModel>(kStoredCategory);
    expectRoundTrip<UserInfoModel>(
        R"({"id":"1099","email":"a@b.test","verified_email":true,"name":"A B","given_name":"A","family_name":"B","picture":"p.png"})");
}

// Shows which absent keys become null and which get a real value. Changing a default in a record
// changes what is stored for each reply that lacks the key, so these strings are the contract to
// update with it.
TEST(AccountRecords, EmptyObjectsGiveTheDocumentedDefaults)
{
    EXPECT_EQ(written<CategoryModel>("{}"),
              R"({"id":0,"idProduct":0,"imageUrl":"","description":"","description_bold":0,"sub_description":"",)"
              R"("priceText":"","tag":"","categories":[],"type_product_sheet":0,"type_product_sheet_parent":0})");
    // Only friend_pass and login_type have defaults of their own, an empty text and 0; the other
    // customer fields stay null, even id.
    EXPECT_EQ(
        written<UserModel>("{}"),
        R"({"name":null,"address":null,"civic":null,"city":null,"province":null,"zip_code":null,"near":null,)"
        R"("id_nation":null,"nation":null,"phone":null,"gsm":null,"fax":null,"email":null,"vat_number":null,)"
        R"("fiscal_code":null,"email_pec":null,"unique_code_fe":null,"public_administration":null,)"
        R"("mailing_list":null,"access_token":null,"id":null,"token_user":null,"friend_pass":"","login_type":0})");
    // The opposite habit to the customer record: the texts default to empty, and verified_email
    // alone stays null, so "not told" remains distinct from false.
    EXPECT_EQ(written<UserInfoModel>("{}"),
              R"({"id":"","email":"","verified_email":null,"name":"","given_name":"","family_name":"","picture":""})");
    // A missing civic becomes the text "0", not null and not a number, and pudoID becomes an empty
    // text.
    EXPECT_EQ(written<ShippingAddress>("{}"),
              R"({"name":null,"pudoID":"","address":null,"civic":"0","city":null,"province":null,"zipCode":null,)"
              R"("near":null,"idNation":null,"nation":null,"phone":null,"idCourier":null})");
    // The written key is idNation, whereas the strictness case for this record reads id_nation.
    EXPECT_EQ(written<NationModel>("{}"), R"({"idNation":null,"nation":null})");

    // promotion_code has to be present, or reading fails, but it may be empty. Without box_color
    // the colour value falls back to opaque 0xFFFF6600 while boxColor itself stays unset, so a
    // caller can still tell a default from a colour that was sent.
    const auto promotion = PromotionModel::fromJson(doc(R"({"promotion_code": ""})"));
    EXPECT_EQ(promotion.boxColorValue.rgba(), 0xFFFF6600u);
    EXPECT_FALSE(promotion.boxColor);
    EXPECT_TRUE(promotion.expirationDate.isEmpty());
    EXPECT_EQ(promotion.children, 0);

    // The three fields are optionals, so the combined test is false only when none of them holds a
    // value; an empty text would count as present.
    const auto town = MuncipaltyDataModel::fromJson(doc("{}"));
    EXPECT_FALSE(town.city || town.zipCode || town.province);
}

// Types are matched without conversion: 4.0 is not an integer id, "7781" is not a number, and true
// is not the integer that mailing_list wants. The last column is the path the error must carry,
// with $ for the root and [n] for a list position counted from 0.
TEST(AccountRecords, StrictnessFailuresNameTheKey)
{
    // The grandchild case shows the path growing through each level, giving
    // $.categories[0].categories[0].tag. For an address the error names the spelling that was
    // actually sent. An empty box_color is refused although a missing one is fine.
    const StrictCase cases[] = {
        {"category id as real", reader<CategoryModel>(), R"({"id": 4.0})", "$.id"},
        {"category child not an object", reader<CategoryModel>(), R"({"categories": [{"id": 1}, 2]})",
         "$.categories[1]"},
        {"grandchild bad tag", reader<CategoryModel>(), R"({"categories": [{"categories": [{"tag": 1}]}]})",
         "$.categories[0].categories[0].tag"},
        {"customer id as text", reader<UserModel>(), R"({"id": "7781"})", "$.id"},
        {"customer mailing list as flag", reader<UserModel>(), R"({"mailing_list": true})", "$.mailing_list"},
        {"customer civic as number", reader<UserModel>(), R"({"civic": 12})", "$.civic"},
        {"profile verified as text", reader<UserInfoModel>(), R"({"verified_email": "true"})", "$.verified_email"},
        {"address zip as number", reader<ShippingAddress>(), R"({"zip_code": 70121})", "$.zip_code"},
        {"address stored zip as number", reader<ShippingAddress>(), R"({"zipCode": 70121})", "$.zipCode"},
        {"address nation as real", reader<ShippingAddress>(), R"({"idNation": 1.0})", "$.idNation"},
        {"nation id as text", reader<NationModel>(), R"({"id_nation": "1"})", "$.id_nation"},
        {"municipality type as number", reader<MuncipaltyDataModel>(), R"({"city": "Bari", "type": 3})", "$.type"},
        {"promotion without code", reader<PromotionModel>(), R"({"id": 1})", "$.promotion_code"},
        {"promotion code as number", reader<PromotionModel>(), R"({"promotion_code": 5})", "$.promotion_code"},
        {"promotion colour not hex", reader<PromotionModel>(), R"({"promotion_code": "X", "box_color": "#GG0000"})",
         "$.box_color"},
        {"promotion colour empty", reader<PromotionModel>(), R"({"promotion_code": "X", "box_color": ""})",
         "$.box_color"},
        {"promotion colour as number", reader<PromotionModel>(), R"({"promotion_code": "X", "box_color": 16711680})",
         "$.box_color"},
    };
    for (const auto &c : cases)
        expectRefused(c);
}

// Reads a reply, writes it, and reads the result again. The second record keeps id, description,
// tag and the sheet type, while the product id, picture and price text are lost at the top level,
// and the child loses its picture too.
TEST(AccountRecords, CategoryLosesBackendOnlyKeysInItsStoredForm)
{
    const auto reply =
        CategoryModel::fromJson(doc(R"({"id": 4, "id_product": 99, "image_url": "~icon_book", "price_text": "9 €",)"
                                    R"( "description": "Libri", "tag": "T", "type_product_sheet": 1,)"
                                    R"( "categories": [{"id": 5, "image_url": "c.jpg"}]})"));
    EXPECT_EQ(reply.idProduct, 99);
    EXPECT_EQ(reply.imageUrl, QStringLiteral("~icon_book"));
    EXPECT_EQ(reply.categories.at(0).imageUrl, QStringLiteral("c.jpg"));

    // Feeding toJson straight into fromJson is the same trip a stored category makes, so code that
    // needs the picture or product id must take it from the reply.
    const auto stored = CategoryModel::fromJson(reply.toJson());
    EXPECT_EQ(stored.id, 4);
    EXPECT_EQ(stored.description, QStringLiteral("Libri"));
    EXPECT_EQ(stored.tag, QStringLiteral("T"));
    EXPECT_EQ(stored.typeProductSheet, 1);
    // An ASSERT rather than an EXPECT, because the lines below index the first child and must not
    // run on an empty list.
    ASSERT_EQ(stored.categories.size(), 1u);
    EXPECT_EQ(stored.categories[0].id, 5);
    EXPECT_FALSE(stored.idProduct);
    EXPECT_TRUE(stored.imageUrl.isEmpty());
    EXPECT_TRUE(stored.priceText.isEmpty());
    EXPECT_TRUE(stored.categories[0].imageUrl.isEmpty());
}

// Both spellings land in the same field. The fourth row shows that a null under the backend's key
// counts as missing: zip_code null with zipCode "20100" gives "20100".
TEST(AccountRecords, AddressTakesEitherSpellingBackendFirst)
{
    struct Case {
        const char *json;
        std::optional<QString> zip;
        std::optional<qint64> nation;
    };
    const Case cases[] = {
        {R"({"zip_code": "70121", "id_nation": 1})", QStringLiteral("70121"), 1},
        {R"({"zipCode": "20100", "idNation": 2})", QStringLiteral("20100"), 2},
        {R"({"zip_code": "70121", "zipCode": "20100", "id_nation": 1, "idNation": 2})", QStringLiteral("70121"), 1},
        {R"({"zip_code": null, "zipCode": "20100", "id_nation": null, "idNation": 2})", QStringLiteral("20100"), 2},
        // The stored spelling is not looked at when the backend's is there.
        {R"({"zip_code": "70121", "zipCode": 5, "id_nation": 1, "idNation": "x"})", QStringLiteral("70121"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto a = ShippingAddress::fromJson(doc(c.json));
        EXPECT_EQ(a.zipCode, c.zip);
        EXPECT_EQ(a.idNation, c.nation);
    }
    // A backend address comes back whole from its stored form.
    const auto backend =
        ShippingAddress::fromJson(doc(R"({"name": "M", "zip_code": "70121", "id_nation": 1, "civic": "3"})"));
    // The first reading used zip_code and id_nation, this one uses the stored spellings, so equal
    // output shows that nothing depends on which of them a record came from.
    const auto stored = ShippingAddress::fromJson(backend.toJson());
    EXPECT_EQ(kvjson::dumpCompact(stored.toJson()), kvjson::dumpCompact(backend.toJson()));
    EXPECT_EQ(stored.zipCode, QStringLiteral("70121"));
}

TEST(AccountRecords, PromotionColourFromHexText)
{
    // Six digits get full opacity, so "0x3D3D3D" becomes 0xFF3D3D3D. Eight digits carry their own
    // alpha first, so "00FFFFFF" is fully transparent. "FFF" is taken as a plain number,
    // 0x00000FFF, and is not widened to white as CSS would do.
    const std::pair<const char *, quint32> cases[] = {
        {"#3D3D3D", 0xFF3D3D3Du},    {"#ff6600", 0xFFFF6600u},  {"00FFFFFF", 0x00FFFFFFu}, {"FF000000", 0xFF000000u},
        {"0x803D3D3D", 0x803D3D3Du}, {"0x3D3D3D", 0xFF3D3D3Du}, {"FFF", 0x00000FFFu},
    };
    for (const auto &[hex, argb] : cases) {
        SCOPED_TRACE(hex);
        Json j = {{"promotion_code", "SCONTO"}, {"box_color", hex}};
        const auto p = PromotionModel::fromJson(j);
        EXPECT_EQ(p.boxColorValue.rgba(), argb);
        // The text is kept just as it came, prefix and letter case included, beside the parsed
        // colour.
        EXPECT_EQ(p.boxColor, QString::fromLatin1(hex));
    }
}

// A choice made with named() writes the one text under both of its keys; the size goes out as the
// text "24", not as a number.
TEST(AccountRecords, FontChoicesWriteTheirLabelKeys)
{
    EXPECT_EQ(kvjson::dumpCompact(FontFamilyModel::named(QStringLiteral("Open Sans")).toJson()),
              R"({"idFontFamily":"Open Sans","fontFamily":"Open Sans"})");
    EXPECT_EQ(kvjson::dumpCompact(FontSizeModel::named(QStringLiteral("24")).toJson()),
              R"({"idFontSize":"24","fontSize":"24"})");
}
