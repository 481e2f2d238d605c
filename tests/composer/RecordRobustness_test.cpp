// Every reader, fed with many damaged versions of the full fixtures, either
// reads or fails with KvJsonError/KvError; it never crashes or throws
// anything else. Seeded and bounded so it stays quick under the sanitizers.

#include "composer/ComposerFixtures.h"
#include "composer/models/ComposerJson.h"
#include "composer/models/ComposerPageModel.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"
#include "composer/models/ListlayoutOfPage.h"
#include "composer/models/ProjectComposerModel.h"
#include "composer/models/modelsDesign/ItemsMasterDesign.h"
#include "composer/models/modelsDesign/SubThemeDetails.h"
#include "composer/models/modelsDesign/ThemeModel.h"
#include "screens/Home/MessageData.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/KvError.h"

#include <functional>
#include <random>

namespace {

using Reader = std::function<void(const Json &)>;

// Hides the record type behind one signature, so that unrelated types can share a table. T needs a
// static fromJson taking just the JSON and a const toJson; a type whose fromJson takes a second
// argument gets its own lambda in allReaders instead.
template <class T> Reader readerOf()
{
    return [](const Json &json) {
        const T record = T::fromJson(json);
        // What was read must also write (and dump) without surprises.
        (void)kvjson::dumpCompact(record.toJson());
    };
}

const std::vector<std::pair<const char *, Reader>> &allReaders()
{
    // Built on the first call and shared afterwards. The names serve only the failure messages. A
    // record type added here is picked up by the two tests that go through feedEverything, at the
    // cost of five more reads per document.
    static const std::vector<std::pair<const char *, Reader>> readers = {
        {"ProjectComposerModel", readerOf<ProjectComposerModel>()},
        {"ModelItemPreOrder", readerOf<ModelItemPreOrder>()},
        {"ComposerPageModel", readerOf<ComposerPageModel>()},
        {"MarginCut", readerOf<MarginCut>()},
        {"LayoutOfPage", readerOf<LayoutOfPage>()},
        {"ListlayoutOfPage", readerOf<ListlayoutOfPage>()},
        {"ElmentDimension", readerOf<ElmentDimension>()},
        {"TextProperties", readerOf<TextProperties>()},
        {"FontSize", readerOf<FontSize>()},
        {"KvPhoto", readerOf<KvPhoto>()},
        {"KvAreaCrop", readerOf<KvAreaCrop>()},
        {"KvPhotoComposer", readerOf<KvPhotoComposer>()},
        {"KvTextComposer", readerOf<KvTextComposer>()},
        {"KvClipartComposer", readerOf<KvClipartComposer>()},
        {"KvEffectProperties", readerOf<KvEffectProperties>()},
        {"ThemeModel", readerOf<ThemeModel>()},
        {"ThemeBackground", readerOf<ThemeBackground>()},
        {"SubThemeDetails", readerOf<SubThemeDetails>()},
        {"ItemsMasterDesign", [](const Json &json) { (void)ItemsMasterDesign::fromJson(json, 1).toJson(); }},
        {"ItemsDetailDesign", [](const Json &json) { (void)ItemsDetailDesign::fromJson(json, 4).toJson(); }},
        {"MessageData", readerOf<MessageData>()},
    };
    return readers;
}

// Reads or fails cleanly; anything else is reported with what was fed.
void expectCleanRead(const char *name, const Reader &read, const Json &json, const std::string &what)
{
    // Handlers are tried in order, so the two accepted errors stand ahead of std::exception, which
    // would otherwise take them first if they derive from it. The failures raised here are
    // non-fatal: the remaining readers still get the same document.
    try {
        read(json);
    } catch (const KvJsonError &) {
    } catch (const KvError &) {
    } catch (const std::exception &e) {
        ADD_FAILURE() << name << " threw " << typeid(e).name() << " (" << e.what() << ") on " << what;
    } catch (...) {
        ADD_FAILURE() << name << " threw a non-standard exception on " << what;
    }
}

// Places to damage, in document order; deep nests planted by an earlier
// change are not walked into (the fixtures themselves are shallow).
void collectNodes(const Json &node, std::vector<const Json *> &out, int depth = 0)
{
    // A parent is recorded before its children, so entry 0 is the document itself and the list is
    // never empty. The pointers lead into the tree and hold only until it is changed.
    out.push_back(&node);
    // A node at depth 16 is still listed, but its children are not.
    if (depth >= 16)
        return;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            collectNodes(it.value(), out, depth + 1);
    } else if (node.is_array()) {
        // Only the first 64 elements of an array are listed, so the 200-element junk array adds at
        // most 65 nodes, itself included.
        for (size_t i = 0; i < node.size() && i < 64; ++i)
            collectNodes(node[i], out, depth + 1);
    }
}

// Wraps an empty array from the inside out, in a loop rather than by recursion. Each step adds one
// level for arrays but two for objects, as the child sits in an array under its key: depth 1 gives
// [[]] or {"items_child_order":[[]]}.
Json deeplyNested(int depth, bool objects)
{
    Json node = Json::array();
    for (int i = 0; i < depth; ++i) {
        Json outer = objects ? Json::object() : Json::array();
        if (objects)
            outer["items_child_order"] = Json::array({std::move(node)});
        else
            outer.push_back(std::move(node));
        // Moving at each step keeps the cost linear; copying would duplicate the whole nest built
        // so far each time.
        node = std::move(outer);
    }
    return node;
}

class Mutator {
public:
    // The seed fixes the engine's sequence, but the standard leaves the distribution's algorithm
    // to the library, so a failing round is sure to repeat only with the same standard library.
    explicit Mutator(unsigned seed, bool deepNesting = true) : m_random(seed), m_deepNesting(deepNesting) { }

    // Gives 0 to bound - 1. The bound must be at least 1: with 0 the subtraction wraps round to
    // the largest size_t.
    size_t below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(m_random); }

    // One structural change at a random place; returns what it did.
    std::string mutate(Json &doc)
    {
        // Collected anew on each call, because the previous change may have freed or moved nodes
        // that older pointers referred to.
        std::vector<const Json *> nodes;
        collectNodes(doc, nodes);
        const size_t index = below(nodes.size());
        // The nodes belong to `doc`, which is ours to change.
        Json &node = const_cast<Json &>(*nodes[index]);
        const std::string at = "node " + std::to_string(index);
        // The draw is 0 to 6, so 6 lands in the default branch and each kind of change is equally
        // likely.
        switch (below(7)) {
        case 0: // drop a key, or empty an array
            // Only an object with at least one key loses a key. Anything else, an empty object or
            // an array included, becomes null.
            if (node.is_object() && !node.empty()) {
                auto it = node.begin();
                std::advance(it, long(below(node.size())));
                // The key is copied because the erase destroys the entry it belongs to, and the
                // description still needs it.
                const std::string key = it.key();
                node.erase(key);
                return "dropped " + at + "/" + key;
            }
            node = nullptr;
            return "nulled " + at;
        case 1: { // swap the kind
            // Besides each plain kind, the list holds values at the edges of number handling: the
            // largest unsigned integer, which does not fit a signed one, the smallest signed one,
            // a whole number stored as a real, and negative zero.
            static const Json kinds[] = {nullptr,
                                         true,
                                         0,
                                         -1,
                                         1.5,
                                         1.0,
                                         "x",
                                         "",
                                         Json::array(),
                                         Json::object(),
                                         Json(std::numeric_limits<std::uint64_t>::max()),
                                         Json(std::numeric_limits<std::int64_t>::min()),
                                         Json(1e308),
                                         Json(-0.0)};
            node = kinds[below(std::size(kinds))];
            return "kind of " + at + " -> " + node.dump();
        }
        case 2: // integer <-> real
            // For example 1.5 becomes 1 and 3 becomes 3.0. A node that is no number is wrapped
            // instead, so "x" becomes ["x"].
            if (node.is_number_float())
                node = std::int64_t(node.get<double>());
            else if (node.is_number_integer())
                node = double(node.get<std::int64_t>());
            else
                node = Json::array({node});
            return "number kind of " + at;
        case 3: // deep nesting
            // With deep nesting off, the planted value is [[{"a":[null]}]], which is only a few
            // levels deep.
            if (!m_deepNesting) {
                node = Json::array({Json::array({Json::object({{"a", Json::array({nullptr})}})})});
                return "nesting at " + at;
            }
            node = deeplyNested(int(2000 + below(3000)), below(2) == 0);
            return "deep nesting at " + at;
        case 4: { // invalid UTF-8 inside a text, past the parser
            // A node that is not a text is replaced by "abc" with the junk in it, so this change
            // can hit any node.
            std::string bad = node.is_string() ? node.get<std::string>() : std::string("abc");
            // A lead byte without its continuation, a byte that UTF-8 never uses, an encoded
            // surrogate and a broken four-byte sequence. The NUL is valid UTF-8, but it needs the
            // length constructor, since a plain literal would end at it and be empty.
            static const std::string junk[] = {"\xC3\x28", "\xFF", "\xED\xA0\x80", "\xF0\x28\x8C\x28",
                                               std::string(1, '\0')};
            // The + 1 allows insertion at the end, and keeps the bound above zero for an empty
            // text.
            bad.insert(below(bad.size() + 1), junk[below(std::size(junk))]);
            node = bad;
            return "invalid UTF-8 at " + at;
        }
        case 5: { // another node's value here
            // The copy is taken before the assignment, so an ancestor or a
            // descendant of this node is fine as the source.
            const size_t from = below(nodes.size());
            // Copying an ancestor makes the document grow: node 0 put into a leaf nests the whole
            // document inside itself. If both draws pick the same node, nothing changes.
            Json copy = *nodes[from];
            node = std::move(copy);
            return "copied node " + std::to_string(from) + " to " + at;
        }
        default: // a large array of junk
            // Empty objects and numbers alternate: {}, 1, {}, 3 and so on, up to 199.
            node = Json::array();
            for (int i = 0; i < 200; ++i)
                node.push_back(i % 2 ? Json(i) : Json::object());
            return "junk array at " + at;
        }
    }

    // A byte-level change of the text: cut it short or slip in bad bytes.
    std::string damageText(std::string &text)
    {
        // The text must not be empty. Truncation removes at least one byte and may leave nothing;
        // an insertion goes before an existing byte, never after the last.
        if (below(2) == 0) {
            text.resize(below(text.size()));
            return "truncated to " + std::to_string(text.size());
        }
        static const char *junk[] = {"\xC3\x28", "\xFF\xFE", "\x80", "\"", "{", "]", "\\u", "\xE2\x82"};
        const size_t at = below(text.size());
        text.insert(at, junk[below(std::size(junk))]);
        return "bytes inserted at " + std::to_string(at);
    }

private:
    // One engine feeds the changes, the byte damage and the choice of parts, so adding or removing
    // a single draw alters all later rounds of the same test.
    std::mt19937 m_random;
    bool m_deepNesting;
};

// Takes the mutator only for its random numbers; the document is left as it is, which keeps the
// collected pointers valid.
void feedEverything(const Json &doc, Mutator &mutator, const std::string &what)
{
    for (const auto &[name, read] : allReaders())
        expectCleanRead(name, read, doc, what);
    // And every reader on a few inner parts, whatever they are.
    std::vector<const Json *> nodes;
    collectNodes(doc, nodes);
    for (int i = 0; i < 4; ++i) {
        // Drawn once per part, not per reader, so all readers see the same part and a longer
        // reader table does not shift the random sequence. Parts may repeat: for a bare null, all
        // four are the document itself.
        const size_t at = mutator.below(nodes.size());
        for (const auto &[name, read] : allReaders())
            expectCleanRead(name, read, *nodes[at], what + " (part " + std::to_string(at) + ")");
    }
}

} // namespace

TEST(RecordRobustness, DamagedFixturesReadOrFailCleanly)
{
    const char *fixtures[] = {"project_full.json", "cart_line_full.json"};
    Mutator mutator(20261214);
    for (const char *name : fixtures) {
        const QByteArray text = composertest::readFixture(name);
        const Json golden = kvjson::parse(text);

        // Structural damage, up to three changes at once.
        for (int round = 0; round < 80; ++round) {
            // Each round starts from an undamaged copy, so damage does not pile up between rounds.
            // Within a round, a later change works on the result of the earlier ones, and the text
            // lists them in order.
            Json doc = golden;
            std::string what = name;
            const size_t changes = 1 + mutator.below(3);
            for (size_t i = 0; i < changes; ++i)
                what += "; " + mutator.mutate(doc);
            feedEverything(doc, mutator, what);
        }

        // Byte damage: the text must fail to parse cleanly or read cleanly.
        for (int round = 0; round < 30; ++round) {
            std::string damaged = text.toStdString();
            const std::string what = std::string(name) + "; " + mutator.damageText(damaged);
            Json doc;
            try {
                // Some damage still parses, such as a brace slipped into a string, and then goes
                // to the readers. An exception other than KvJsonError is not caught here and fails
                // the test.
                doc = kvjson::parse(damaged);
            } catch (const KvJsonError &) {
                continue;
            }
            feedEverything(doc, mutator, what);
        }
    }
}

TEST(RecordRobustness, OddDocumentsReadOrFailCleanly)
{
    Mutator mutator(7);
    const Json odd[] = {nullptr,
                        Json::array(),
                        Json::object(),
                        1,
                        "text",
                        deeplyNested(20000, true),
                        deeplyNested(20000, false),
                        kvjson::parse(std::string(R"({"kvFolderProject": "f", "product": {"variations": [null]}})"))};
    // Structured documents are labelled by a word, since the text of a nest 20000 steps deep would
    // swamp the message; scalars are shown in full.
    for (const Json &doc : odd)
        feedEverything(doc, mutator, doc.is_structured() ? "structured" : doc.dump());
}

TEST(RecordRobustness, SnapshotTextEqualsTheStoredText)
{
    Mutator mutator(99, false);
    // Reused for all documents, so dumpCompactInto must replace what the string held: text left
    // from an earlier, longer document would break the comparison.
    std::string fast;
    for (const char *name : {"project_full.json", "cart_line_full.json"}) {
        const Json golden = kvjson::parse(composertest::readFixture(name));
        kvjson::dumpCompactInto(golden, fast);
        EXPECT_EQ(fast, kvjson::dumpCompact(golden));
        for (int round = 0; round < 100; ++round) {
            Json doc = golden;
            const std::string what = mutator.mutate(doc) + "; " + mutator.mutate(doc);
            kvjson::dumpCompactInto(doc, fast);
            ASSERT_EQ(fast, kvjson::dumpCompact(doc)) << what;
        }
    }
    // Covers characters JSON must escape beside DEL and the slash, which it need not; then a
    // surrogate, a code point above U+10FFFF, an overlong form and a character cut after two of
    // its three bytes. The numbers include the smallest positive double and both integer limits.
    const Json odd = Json::object(
        {{"ctl", std::string("a\x01\x1f\x7f\b\f\n\r\t\"\\/z")},
         {"utf8", "\u00e8\u20ac\U0001F600"},
         {"bad", std::string("x\xC3(\xED\xA0\x80\xF4\x90\x80\x80\xC0\xAF")},
         {"cut", std::string("\xE2\x82")},
         {"numbers",
          Json::array({0, -1, 1.0, -0.0, 1e308, 5e-324, 123456789.125, 0.1, std::numeric_limits<std::uint64_t>::max(),
                       std::numeric_limits<std::int64_t>::min(), 1e15, 1e16, 1e-5})},
         {"flags", Json::array({true, false, nullptr, Json::object(), Json::array()})}});
    kvjson::dumpCompactInto(odd, fast);
    EXPECT_EQ(fast, kvjson::dumpCompact(odd));
}
