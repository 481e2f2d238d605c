/*
 * Pins the JSON form of MessageData: fromJson takes the backend's keys, such as id_fc, while
 * toJson writes the cache's, such as idCategoria. Dumps are compared as whole strings, so key
 * order and explicit nulls count too. A value of the wrong JSON kind must throw KvJsonError.
 */
#include "screens/Home/MessageData.h"
#include "theme/HexColor.h"

#include <gtest/gtest.h>

TEST(MessageData, ReadsBackendKeysAndWritesCacheKeys)
{
    const MessageData offer = MessageData::fromJson(kvjson::parse(std::string(R"({
        "title": "Sconto", "description": "Solo oggi", "title_screen": "Offerte", "color_background": "0xFFFF6600",
        "title_forecolor": "4294967295", "description_forecolor": null, "image_background": "https://img/b.png",
        "image_url": "https://img/p.png", "id_fc": 1, "id_product": 2, "id_promotion": 3, "link_web": "https://shop"})")));
    EXPECT_EQ(offer.titleScreen, QStringLiteral("Offerte"));
    // id_fc becomes idCategoria and id_product becomes idProdotto; the numbers differ so that a
    // swap would show.
    EXPECT_EQ(offer.idCategoria, 1);
    EXPECT_FALSE(offer.descriptionColor);
    EXPECT_EQ(
        offer.toJson().dump(),
        R"({"title":"Sconto","description":"Solo oggi","titleScreen":"Offerte","colorBackgrounds":"0xFFFF6600",)"
        R"("titleColor":"4294967295","descriptionColor":null,"backgroundImage":"https://img/b.png",)"
        R"("imageUrl":"https://img/p.png","idProdotto":2,"idCategoria":1,"idPromozione":3,"linkWeb":"https://shop"})");

    // A field left unset is written as null, not left out.
    MessageData onlyTitle;
    onlyTitle.title = QStringLiteral("Ciao");
    EXPECT_EQ(onlyTitle.toJson().dump(),
              R"({"title":"Ciao","description":null,"titleScreen":null,"colorBackgrounds":null,"titleColor":null,)"
              R"("descriptionColor":null,"backgroundImage":null,"imageUrl":null,"idProdotto":null,"idCategoria":null,)"
              R"("idPromozione":null,"linkWeb":null})");
}

TEST(MessageData, KindsAreChecked)
{
    // 1.0 is refused although it is a whole number: the JSON kind decides, not the value.
    for (const char *json : {R"({"title": 1})", R"({"id_product": "2"})", R"({"id_fc": 1.0})", R"({"link_web": []})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(MessageData::fromJson(kvjson::parse(std::string(json))), KvJsonError);
    }
    // The writer's keys are not the reader's: a cached offer does not read back.
    MessageData offer;
    offer.linkWeb = QStringLiteral("https://shop");
    EXPECT_FALSE(MessageData::fromJson(offer.toJson()).linkWeb);
}
