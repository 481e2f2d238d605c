/*
 * Pins down how JSON is read, written and scanned through kvjson and JsonIn. A table drives one
 * reader per row through readWith, which turns each result into a double so that values, fallbacks
 * and errors can share a loop. The other tests cover error paths, writing reals, the nesting limit
 * on parsing, and the raw structure scan, which returns spans into the text instead of parsed
 * values.
 */
#include "utils/KvJson.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <cmath>
#include <limits>

namespace {

Json doc(const char *text)
{
    return kvjson::parse(std::string(text));
}

enum class Want { Value, Fallback, Error };

struct ReadCase {
    const char *json;
    const char *kind; // which reader
    Want want;
    // Expected result as a double: 1 or 0 for a flag, the length for a string. Error rows leave it
    // unused.
    double value;
};

double readWith(const JsonIn &in, const std::string &kind)
{
    if (kind == "int")
        return double(in.integer("k", -7));
    if (kind == "real")
        return in.real("k", -7.0);
    if (kind == "number")
        return in.number("k", -7.0);
    if (kind == "flag")
        return in.flag("k", false) ? 1.0 : 0.0;
    // The fallback text has eight characters, so an absent key reads as 8, apart from the 3 of
    // "abc".
    if (kind == "string")
        return in.string("k", QStringLiteral("fallback")).size();
    ADD_FAILURE() << "unknown reader " << kind;
    return 0;
}

} // namespace

TEST(KvJson, ReadersTellKindsApart)
{
    // The point in the text decides: integer refuses 1.0, real refuses 1, and number takes both.
    // Null and an absent key give the fallback, while a wrong kind is an error even though a
    // fallback is given. The last row is 2^64 - 1, beyond a signed 64-bit integer.
    const ReadCase cases[] = {
        {R"({"k": 1})", "int", Want::Value, 1},
        {R"({"k": 1.0})", "int", Want::Error, 0},
        {R"({"k": 1.0})", "real", Want::Value, 1.0},
        {R"({"k": 1})", "real", Want::Error, 0},
        {R"({"k": 1})", "number", Want::Value, 1},
        {R"({"k": 2.5})", "number", Want::Value, 2.5},
        {R"({"k": "1"})", "number", Want::Error, 0},
        {R"({"k": "1"})", "int", Want::Error, 0},
        {R"({"k": null})", "int", Want::Fallback, -7},
        {R"({})", "int", Want::Fallback, -7},
        {R"({"k": null})", "real", Want::Fallback, -7.0},
        {R"({"k": true})", "flag", Want::Value, 1},
        {R"({"k": 1})", "flag", Want::Error, 0},
        {R"({"k": "abc"})", "string", Want::Value, 3},
        {R"({"k": 3})", "string", Want::Error, 0},
        {R"({})", "string", Want::Value, 8},
        {R"({"k": 18446744073709551615})", "int", Want::Error, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.json) + " as " + c.kind);
        const Json j = doc(c.json);
        const JsonIn in(j);
        if (c.want == Want::Error) {
            EXPECT_THROW(readWith(in, c.kind), KvJsonError);
        } else {
            EXPECT_DOUBLE_EQ(readWith(in, c.kind), c.value);
        }
    }
}

TEST(KvJson, ErrorsNameTheKeyPath)
{
    const Json j = doc(R"({"pages": [{"top": 1.5}, {"top": "x"}]})");
    const JsonIn in(j);
    try {
        // The first page reads as 1.5; the second throws inside the callback, and its index 1 must
        // still appear in the path.
        in.list<double>("pages", [](const JsonIn &page) { return page.real("top"); });
        FAIL() << "expected a KvJsonError";
    } catch (const KvJsonError &e) {
        EXPECT_EQ(e.path(), QStringLiteral("$.pages[1].top"));
        EXPECT_TRUE(e.problem().contains(QStringLiteral("text")));
    }
    EXPECT_THROW(JsonIn(j).object("missing"), KvJsonError);
    const Json list = Json::array();
    EXPECT_THROW(JsonIn(list).string("k"), KvJsonError);
    // The cursor keeps a reference, so it refuses a temporary outright.
    static_assert(!std::is_constructible_v<JsonIn, Json &&>);
    // Shows that the refusal above concerns temporaries, not a constructor that is missing
    // altogether.
    static_assert(std::is_constructible_v<JsonIn, const Json &>);
}

TEST(KvJson, WritersKeepRealsAndRefuseNonFinite)
{
    Json out = Json::object();
    out["b"] = kvjson::real(1.0);
    out["a"] = 1;
    // Members keep the order they were added in, and 1.0 keeps its point; written as 1 it would be
    // refused by the real reader.
    EXPECT_EQ(kvjson::dumpCompact(out), R"({"b":1.0,"a":1})");
    EXPECT_THROW(kvjson::real(std::nan("")), KvJsonError);
    EXPECT_THROW(kvjson::real(std::numeric_limits<double>::infinity()), KvJsonError);
    EXPECT_EQ(kvjson::optReal(std::nullopt), Json(nullptr));
}

TEST(KvJson, ParseFailureIsAJsonError)
{
    EXPECT_THROW(kvjson::parse(std::string("{\"a\": ")), KvJsonError);
    EXPECT_THROW(kvjson::parse(std::string("\xff\xfe")), KvJsonError);
}

TEST(KvJson, NestingBeyondTheLimitIsRefusedBeforeAnythingIsBuilt)
{
    // Depth counts the containers around the inner value: depth 2 gives [[1]] or {"k":{"k":1}}.
    auto nested = [](int depth, char open, char close, const std::string &inner = "1") {
        std::string out;
        for (int i = 0; i < depth; ++i)
            out += open == '{' ? "{\"k\":" : std::string(1, open);
        out += inner;
        out += std::string(size_t(depth), close);
        return out;
    };
    EXPECT_NO_THROW(kvjson::parse(nested(kvjson::kMaxDepth, '[', ']')));
    EXPECT_THROW(kvjson::parse(nested(kvjson::kMaxDepth + 1, '[', ']')), KvJsonError);
    // Far beyond the limit, in arrays and in objects: refused, no crash.
    EXPECT_THROW(kvjson::parse(nested(200000, '[', ']')), KvJsonError);
    EXPECT_THROW(kvjson::parse(nested(200000, '{', '}')), KvJsonError);
    // Brackets inside texts (escaped quotes included) are not nesting.
    const std::string text = "[\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"]";
    // The true depth here is 1. Were the escaped quote taken as the end of the text, the braces
    // after it would count as nesting.
    EXPECT_NO_THROW(kvjson::parse(text));
}

TEST(KvJson, StructureScanTellsMembersAndItemsApart)
{
    const std::string doc = R"( {"a" : [1, "x,]", {"b":[2]} ] , "q\"k":null} )";
    const auto members = kvjson::scanObject(doc);
    ASSERT_TRUE(members.has_value());
    ASSERT_EQ(members->size(), 2u);
    auto text = [&](const kvjson::Span &s) { return doc.substr(s.begin, s.end - s.begin); };
    EXPECT_EQ(text((*members)[0].key), "\"a\"");
    EXPECT_EQ(text((*members)[1].key), R"("q\"k")");
    EXPECT_EQ(text((*members)[1].value), "null");
    // The spans from scanArray count from the start of the text it was given, so the items are cut
    // out of list and not out of doc.
    const std::string list = text((*members)[0].value);
    const auto items = kvjson::scanArray(list);
    ASSERT_TRUE(items.has_value());
    std::vector<std::string> got;
    for (const auto &s : *items)
        got.push_back(list.substr(s.begin, s.end - s.begin));
    EXPECT_EQ(got, (std::vector<std::string>{"1", "\"x,]\"", R"({"b":[2]})"}));

    // In turn: an unclosed array, text after the object, a missing colon, an array in place of an
    // object, an unclosed text and an empty input. Each gives no value instead of throwing.
    for (const char *broken : {R"({"a":[1,2)", R"({"a":1} x)", R"({"a" 1})", "[1]", R"({"a":"cut)", ""})
        EXPECT_FALSE(kvjson::scanObject(broken).has_value()) << broken;
}
