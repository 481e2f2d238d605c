/*
 * Pins the JSON form of a pre-order line: which input the reader takes, which it refuses, and what
 * the writer puts out. The tests turn text into a Json value, pass it to fromJson and compare the
 * model's fields or the result of toJson. keysOf reduces a written object to its key names, which
 * are held against the shared list kLineKeys. A refused read is identified by the path that
 * KvJsonError carries.
 */
#include "screens/widgets/preorder/ModelItemPreOrder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    // KV_TEST_FIXTURES has to expand to a string literal, because it is joined with "/" by literal
    // concatenation inside QStringLiteral.
    QFile file(QStringLiteral(KV_TEST_FIXTURES "/") + QString::fromLatin1(name));
    // An EXPECT, because ASSERT macros can't be used in a function that returns a value. On
    // failure the caller goes on with an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

Json doc(const char *text)
{
    return kvjson::parse(std::string(text));
}

std::vector<std::string> keysOf(const Json &object)
{
    // Keys are taken in iteration order, so a comparison with kLineKeys checks order as well as
    // presence. That list isn't alphabetical, so it matches only if Json keeps insertion order.
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

const std::vector<std::string> kLineKeys = {"kvFullVersion",          "product",
                                            "product_variation",      "num_pages",
                                            "qta_photos_white_bands", "qta_photos_low_quality",
                                            "num_cpy_composer",       "kv_photos",
                                            "project_composer_model", "items_child_order",
                                            "guidInPreOrder"};

} // namespace

TEST(ModelItemPreOrder, LineWithProjectAndAccessoryReadsAndWritesBackByteForByte)
{
    const QByteArray text = fixture("cart_line_full.json");
    const ModelItemPreOrder line = ModelItemPreOrder::fromJson(kvjson::parse(text));
    // The comparison covers indentation too: the fixture must be stored with two spaces per level
    // and one closing newline.
    EXPECT_EQ(QByteArray::fromStdString(line.toJson().dump(2) + "\n"), text);

    ASSERT_TRUE(line.project_composer_model);
    EXPECT_EQ(line.project_composer_model->kvFolderProject, QStringLiteral("2026121410305"));
    ASSERT_TRUE(line.items_child_order);
    ASSERT_EQ(line.items_child_order->size(), 1u);
    const ModelItemPreOrder &child = *line.items_child_order->front();
    // An accessory refers to its parent by guid, so the two values have to survive the round trip
    // together.
    EXPECT_EQ(child.product.guidParentInPreOrder, line.guidInPreOrder.value());
    EXPECT_EQ(keysOf(line.toJson()["items_child_order"][0]), kLineKeys);
}

TEST(ModelItemPreOrder, EmptyListsAndMissingValues)
{
    ModelItemPreOrder line = *ModelItemPreOrder::make({.kvFullVersion = QStringLiteral("v"), .composerCopies = 1});
    // A list that is present but empty is written as null, the same as an absent one; see
    // items_child_order below.
    line.items_child_order = std::vector<ModelItemPreOrderPtr>{};
    const Json written = line.toJson();
    EXPECT_EQ(keysOf(written), kLineKeys);
    EXPECT_TRUE(written["kv_photos"].is_null());
    EXPECT_TRUE(written["project_composer_model"].is_null());
    EXPECT_TRUE(written["items_child_order"].is_null());
    EXPECT_EQ(written["guidInPreOrder"], "");

    const ModelItemPreOrder back = ModelItemPreOrder::fromJson(written);
    // Null reads back differently per key: kv_photos becomes a present, empty list, while
    // items_child_order stays absent.
    EXPECT_TRUE(back.kv_photos && back.kv_photos->empty());
    EXPECT_FALSE(back.items_child_order);
    EXPECT_FALSE(back.project_composer_model);
    EXPECT_EQ(back.guidInPreOrder, QString());
    // Written again it keeps its keys, order and values (the variant as its
    // own reader gives it back).
    EXPECT_EQ(keysOf(back.toJson()), kLineKeys);
    EXPECT_EQ(ModelItemPreOrder::fromJson(back.toJson()).toJson(), back.toJson());

    const ModelItemPreOrder bare = ModelItemPreOrder::fromJson(doc("{}"));
    EXPECT_FALSE(bare.product.description);
    EXPECT_TRUE(bare.product.variations.empty());
    EXPECT_TRUE(bare.product.guidParentInPreOrder.isEmpty());
    EXPECT_EQ(bare.num_cpy_composer, 0);
    EXPECT_EQ(bare.kvFullVersion, QString());
}

TEST(ModelItemPreOrder, WrongKindsFailTheWholeLine)
{
    // Kinds are strict: 3.0 is refused for an integer although it is whole, and "1" isn't
    // converted to a number. For a missing required key the path names the key itself, as with
    // kvFolderProject.
    const struct {
        const char *json;
        const char *path;
    } cases[] = {
        {R"({"num_pages": 3.0})", "$.num_pages"},
        {R"({"num_cpy_composer": "1"})", "$.num_cpy_composer"},
        {R"({"kv_photos": {}})", "$.kv_photos"},
        {R"({"kv_photos": [{"n_copy": 1.0}]})", "$.kv_photos[0].n_copy"},
        {R"({"project_composer_model": {"product": {}}})", "$.project_composer_model.kvFolderProject"},
        {R"({"project_composer_model": []})", "$.project_composer_model"},
        {R"({"items_child_order": [{"qta_photos_low_quality": true}]})",
         "$.items_child_order[0].qta_photos_low_quality"},
        {R"({"guidInPreOrder": 12})", "$.guidInPreOrder"},
        {R"({"product": "p"})", "$.product"},
    };
    // The exception is caught by hand, not with EXPECT_THROW, because its path has to be examined.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            ModelItemPreOrder::fromJson(doc(c.json));
            ADD_FAILURE() << "read did not fail";
        } catch (const KvJsonError &e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path));
        }
    }
}

TEST(ModelItemPreOrder, DeeplyNestedLinesAreRefused)
{
    Json line = Json::object();
    // Builds the nesting from the inside out: each pass wraps the previous line as the single
    // accessory of a new parent. Since the value is made in memory, the refusal comes from
    // fromJson and not from the text parser.
    for (int i = 0; i < 1000; ++i) {
        Json parent = Json::object();
        parent["items_child_order"] = Json::array({std::move(line)});
        line = std::move(parent);
    }
    EXPECT_THROW(ModelItemPreOrder::fromJson(line), KvJsonError);

    // Two levels must still be read, so the limit lies somewhere between these and the 1000 above.
    Json shallow = doc(R"({"items_child_order": [{"items_child_order": [{}]}]})");
    EXPECT_NO_THROW(ModelItemPreOrder::fromJson(shallow));
}
