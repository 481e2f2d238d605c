/*
 * Checks how small design records of the editor are read from JSON and written back, and the
 * defaults of a plain one. Output is compared as exact text, so a renamed key, a new key order or
 * a dropped null fails here. Values of the wrong JSON type have to throw KvJsonError, while a null
 * or absent list is accepted.
 */
#include "composer/ComposerFixtures.h"
#include "composer/models/modelsDesign/ItemsMasterDesign.h"
#include "composer/models/modelsDesign/LineItem.h"
#include "composer/models/modelsDesign/SortOptions.h"
#include "composer/models/modelsDesign/SubThemeDetails.h"
#include "composer/models/modelsDesign/ThemeModel.h"

using composertest::doc;

TEST(ThemeModel, ReadsAndWrites)
{
    // A null list reads as empty and is written back as [], while an unset name or icon is written
    // as null.
    const ThemeModel bare = ThemeModel::fromJson(doc(R"({"backgrounds": null})"));
    EXPECT_TRUE(bare.backgrounds.empty());
    EXPECT_FALSE(bare.name || bare.icon);
    EXPECT_EQ(bare.toJson().dump(), R"({"name":null,"icon":null,"backgrounds":[]})");

    // The input has icon before name and background before id; the output keeps its own order.
    const ThemeModel theme = ThemeModel::fromJson(doc(R"({"icon": "i.png", "name": "Estate",
        "backgrounds": [{"background": "1.jpg", "id": 1}]})"));
    EXPECT_EQ(theme.toJson().dump(),
              R"({"name":"Estate","icon":"i.png","backgrounds":[{"id":1,"background":"1.jpg"}]})");
    EXPECT_THROW(ThemeModel::fromJson(doc(R"({"backgrounds": ["1.jpg"]})")), KvJsonError);
    EXPECT_THROW(ThemeModel::fromJson(doc(R"({"name": 1})")), KvJsonError);
}

TEST(SubThemeDetails, KeepsBackgroundAndPosition)
{
    const SubThemeDetails chosen(ThemeBackground(7, QStringLiteral("7.jpg")), 3);
    const SubThemeDetails back = SubThemeDetails::fromJson(chosen.toJson());
    EXPECT_EQ(back.themeBackground, chosen.themeBackground);
    EXPECT_EQ(back.index, 3);
    EXPECT_FALSE(SubThemeDetails::fromJson(doc(R"({"themeBackground": null, "index": 0})")).themeBackground);
    EXPECT_THROW(SubThemeDetails::fromJson(doc(R"({"index": "0"})")), KvJsonError);
    EXPECT_THROW(SubThemeDetails::fromJson(doc(R"({"themeBackground": "7.jpg"})")), KvJsonError);
}

TEST(ItemsDesign, TypeComesFromTheCatalogueNotTheJson)
{
    // The JSON says type 4 but the argument 1 wins, both in the field and in what is written back.
    const Json item = doc(R"({"id": 5, "id_design_type": 4})");
    EXPECT_EQ(ItemsDetailDesign::fromJson(item, 1).id_design_type, 1);
    EXPECT_EQ(ItemsDetailDesign::fromJson(item, 1).toJson().dump(),
              R"({"id":5,"id_master":null,"actived":null,"image_url":null,"image_base64":null,"id_design_type":1})");

    // The category's type 3 is handed down to its items, which name none themselves.
    const ItemsMasterDesign category =
        ItemsMasterDesign::fromJson(doc(R"({"id": 1, "items": [{"id": 5}, {"id": 6}]})"), 3);
    ASSERT_EQ(category.items.size(), 2u);
    EXPECT_EQ(category.items[1].id_design_type, 3);
    EXPECT_TRUE(ItemsMasterDesign::fromJson(doc(R"({"id": 1})"), 3).items.empty());
    EXPECT_EQ(category.toJson().begin().key(), "id");
    EXPECT_THROW(ItemsMasterDesign::fromJson(doc(R"({"items": [1]})"), 3), KvJsonError);
    // 1.0 is refused although its value is whole: an integer field does not take a number written
    // with a decimal point.
    EXPECT_THROW(ItemsMasterDesign::fromJson(doc(R"({"qta_details": 1.0})"), 3), KvJsonError);
}

TEST(SmallEditorRecords, SortOptionsAndLineItem)
{
    EXPECT_EQ(SortOptions(3, QStringLiteral("Altro")).toJson().dump(), R"({"id":3,"description":"Altro"})");

    LineItem line;
    EXPECT_EQ(line.borderWidth, 1.0);
    EXPECT_EQ(line.color.rgba(), 0xFF797979u);
    line.opacity = 0.5;
    // Only the geometry is set here, so the opacity given before must survive.
    line.setLineItem(1, 2, 3, 4);
    EXPECT_EQ(line.left + line.top + line.width + line.height, 10.0);
    EXPECT_EQ(line.opacity, 0.5);
}
