/*
 * Checks that a filter record survives reading and writing unchanged, that absent fields get their
 * defaults, and that a value of the wrong type is refused with the path of the field at fault.
 */
#include "utils/FilterModel.h"

#include <gtest/gtest.h>

namespace {
Json filterDoc(const char *text)
{
    return kvjson::parse(std::string(text));
}
// Goes from text to text, so comparing the results also covers the order of the keys and the
// explicit null for a missing path.
std::string rewritten(const char *text)
{
    return kvjson::dumpCompact(FilterModel::fromJson(filterDoc(text)).toJson());
}
} // namespace

TEST(FilterModel, ReadsAndWritesItsForm)
{
    const char *withPath = R"({"filterName":"B&W","filterTag":"grays_cale","fullpathFiltered":"/tmp/a.jpg"})";
    EXPECT_EQ(rewritten(withPath), withPath);
    const char *withoutPath = R"({"filterName":"Seppia","filterTag":"sepia","fullpathFiltered":null})";
    EXPECT_EQ(rewritten(withoutPath), withoutPath);
    // Absent or null names and tags are empty texts; an absent path is none.
    EXPECT_EQ(rewritten("{}"), R"({"filterName":"","filterTag":"","fullpathFiltered":null})");
    EXPECT_EQ(rewritten(R"({"filterName":null,"filterTag":null})"),
              R"({"filterName":"","filterTag":"","fullpathFiltered":null})");
}

TEST(FilterModel, AcceptsOnlyTexts)
{
    // Paths start at $, the document itself, so a bare text in place of the object is reported as
    // $ alone.
    const std::pair<const char *, const char *> cases[] = {
        {R"({"filterName": 1})", "$.filterName"},
        {R"({"filterTag": true})", "$.filterTag"},
        {R"({"fullpathFiltered": ["a"]})", "$.fullpathFiltered"},
        {R"("sepia")", "$"},
    };
    for (const auto &[json, path] : cases) {
        SCOPED_TRACE(json);
        try {
            FilterModel::fromJson(filterDoc(json));
            ADD_FAILURE() << "accepted";
        } catch (const KvJsonError &e) {
            EXPECT_EQ(e.path().toStdString(), path);
        }
    }
}
