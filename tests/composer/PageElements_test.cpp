/*
 * Checks how page elements (photo, text and design) and their effect properties are read from JSON
 * and written back: which keys must be there, which kinds of number are accepted, what fills a gap
 * and in what order keys come out. Input for the elements is built by element(), which supplies
 * the identity keys, so a test spells out little more than the keys it is about. A refused read is
 * judged by the path that KvJsonError carries. Copies are judged by what a trip through the JSON
 * form loses.
 */
#include "composer/ComposerFixtures.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvElementTypes.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"

using composertest::doc;

namespace {

// A photo cannot be read without these three keys, as the first cases of RequiredKeysAndKinds
// show. The text has no braces, so that element() can put more keys after it.
const char *kIdentity = R"("GuIdInComposer": "g", "indexPageContained": 0, "isSelected": 0)";

// Takes extra members without braces or a leading comma. The comma is added only when there is
// something to follow it, since a trailing one is not valid JSON.
Json element(const std::string &extra)
{
    return kvjson::parse("{" + std::string(kIdentity) + (extra.empty() ? "" : ", " + extra) + "}");
}

} // namespace

TEST(KvPhotoComposer, ReaderDefaultsAndIntegerGeometry)
{
    // The top is an integer on purpose: a photo's geometry takes 10 as well as 10.0, unlike a
    // design's.
    const KvPhotoComposer photo = KvPhotoComposer::fromJson(element(R"("kvPhoto": {}, "top": 10)"));
    EXPECT_EQ(photo.top, 10.0);
    EXPECT_EQ(photo.opacity, 1.0);
    EXPECT_EQ(photo.checkQuality, 0);
    EXPECT_EQ(photo.fullPathNoFilter_TMB, QString());
    const Json written = photo.toJson();
    // The dump tells 10.0 from 10, so this shows that the integer read above goes out as a real.
    EXPECT_EQ(written["top"].dump(), "10.0");
    EXPECT_EQ(written["checkQuality"], 0);
    // A path that was missing on reading is written as an empty string, not as null.
    EXPECT_EQ(written["fullPathNoFilter_TMB"], "");
    EXPECT_EQ(written["fullPathNoFilter_TMB_CROPPED"], "");
    // The photo form puts opacity before angle and z-index.
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    // Comparing whole lists fails on a missing, an extra or a moved key alike.
    const std::vector<std::string> order = {"kvPhoto",
                                            "inLayout",
                                            "checkQuality",
                                            "GuIdInComposer",
                                            "indexPageContained",
                                            "isSelected",
                                            "top",
                                            "left",
                                            "width",
                                            "height",
                                            "opacity",
                                            "angle",
                                            "zindex",
                                            "kvEffectProperties",
                                            "shapePath",
                                            "shapeID",
                                            "framePath",
                                            "frameID",
                                            "isBackground",
                                            "filterModel",
                                            "fullPathNoFilter_TMB",
                                            "fullPathNoFilter_TMB_CROPPED"};
    EXPECT_EQ(keys, order);
}

TEST(PageElements, RequiredKeysAndKinds)
{
    // The cases cover missing keys, values of the wrong kind and faults inside nested objects. The
    // three kinds differ in strictness: a text reads with a top of 10 and an opacity of 1, while a
    // design refuses both integers and also needs its zindex.
    const struct {
        const char *kind;
        // Kept as text, so that it can be printed in the trace when a case fails as well as
        // parsed.
        std::string json;
        const char *path; // empty: must read
    } cases[] = {
        {"photo", R"({"indexPageContained": 0, "isSelected": 0, "kvPhoto": {}})", "$.GuIdInComposer"},
        {"photo", R"({"GuIdInComposer": "g", "isSelected": 0, "kvPhoto": {}})", "$.indexPageContained"},
        {"photo", R"({"GuIdInComposer": "g", "indexPageContained": 0, "kvPhoto": {}})", "$.isSelected"},
        {"photo", element("").dump(), "$.kvPhoto"},
        {"photo", element(R"("kvPhoto": {}, "shapeID": 1.0)").dump(), "$.shapeID"},
        {"photo", element(R"("kvPhoto": {}, "left": "1")").dump(), "$.left"},
        {"photo", element(R"("kvPhoto": {"n_copy": "2"})").dump(), "$.kvPhoto.n_copy"},
        {"photo", element(R"("kvPhoto": {}, "filterModel": {"filterName": 3})").dump(), "$.filterModel.filterName"},
        {"text", element(R"("top": 10, "opacity": 1)").dump(), ""},
        {"text", element(R"("text": 5)").dump(), "$.text"},
        {"text", element(R"("textProperties": "x")").dump(), "$.textProperties"},
        {"design",
         element(
             R"("itemsDetailDesign": {}, "top": 10.0, "left": 0.0, "width": 1.0, "height": 1.0, "angle": 0.0, "zindex": 0.0)")
             .dump(),
         ""},
        {"design",
         element(
             R"("itemsDetailDesign": {}, "top": 10, "left": 0.0, "width": 1.0, "height": 1.0, "angle": 0.0, "zindex": 0.0)")
             .dump(),
         "$.top"},
        {"design",
         element(R"("itemsDetailDesign": {}, "top": 1.0, "left": 0.0, "width": 1.0, "height": 1.0, "angle": 0.0)")
             .dump(),
         "$.zindex"},
        {"design",
         element(R"("top": 1.0, "left": 0.0, "width": 1.0, "height": 1.0, "angle": 0.0, "zindex": 0.0)").dump(),
         "$.itemsDetailDesign"},
        {"design",
         element(
             R"("itemsDetailDesign": {}, "top": 1.0, "left": 0.0, "width": 1.0, "height": 1.0, "angle": 0.0, "zindex": 0.0, "opacity": 1)")
             .dump(),
         "$.opacity"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // Parsed outside the try block, so that a malformed case ends the test instead of passing
        // for a refused read.
        const Json json = kvjson::parse(c.json);
        auto read = [&] {
            // Made a std::string because == on two char pointers would compare addresses, not
            // letters.
            const std::string kind = c.kind;
            if (kind == "photo")
                KvPhotoComposer::fromJson(json);
            else if (kind == "text")
                KvTextComposer::fromJson(json);
            else
                KvClipartComposer::fromJson(json);
        };
        if (std::string(c.path).empty()) {
            EXPECT_NO_THROW(read());
            continue;
        }
        try {
            read();
            // Reached only when the read accepted bad input, which would otherwise pass unnoticed.
            // The failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "read did not fail";
        } catch (const KvJsonError &e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path));
        }
    }
}

TEST(KvTextComposer, PlaceholderAndStyleDefaults)
{
    // The placeholder is never stored: it is written as an empty string, and a missing or empty
    // text is read as the placeholder again. Any other text, such as "ciao", is kept.
    KvTextComposer text(QStringLiteral("scrivi il testo"));
    EXPECT_EQ(text.toJson()["text"], "");
    EXPECT_EQ(KvTextComposer::fromJson(element("")).text, QStringLiteral("scrivi il testo"));
    EXPECT_EQ(KvTextComposer::fromJson(element(R"("text": "")")).text, QStringLiteral("scrivi il testo"));
    EXPECT_EQ(KvTextComposer::fromJson(element(R"("text": "ciao")")).text, QStringLiteral("ciao"));

    const KvTextComposer read = KvTextComposer::fromJson(element(""));
    // Fatal on failure, because the next check dereferences the pointer.
    ASSERT_TRUE(read.textProperties);
    EXPECT_FALSE(read.textProperties->font_family || read.textProperties->font_size);
    // A text without stored style still gets a style object. Its weight, style and decoration
    // start at 0 and are written as such, while the unset fields are written as null.
    EXPECT_EQ(
        read.toJson()["textProperties"].dump(),
        R"({"font_size":null,"font_family":null,"font_color":null,"text_line":null,"max_length":null,)"
        R"("font_size_list":null,"font_weight":0,"font_style":0,"text_decoration":0,"bg_color":null,"text_align":null})");
}

// clone() keeps only what the JSON form carries, so a field left out of that form returns to its
// default in the copy.
TEST(PageElements, CopiesGoThroughTheJsonForm)
{
    KvPhotoComposer photo(
        KvPhoto(QStringLiteral("p"), QStringLiteral("/a.jpg"), 10, 20, QStringLiteral("/t.jpg"), 1, 2));
    photo.isMultiSelected = 1;
    photo.kvPhoto.isSent = true;
    KvEffectProperties effects;
    // Blur and size are set away from the values expected in the copy, 3.0 and 0.0, so that their
    // loss can be seen.
    effects.boxShadowBlur = 7.0;
    effects.boxShadowSize = 2.0;
    photo.kvEffectProperties = effects;
    const KvPhotoComposer photoCopy = photo.clone();
    EXPECT_EQ(photo.toJson().contains("isMultiSelected"), false);
    EXPECT_EQ(photoCopy.isMultiSelected, 0);
    EXPECT_FALSE(photoCopy.kvPhoto.isSent);
    EXPECT_EQ(photoCopy.kvEffectProperties->boxShadowBlur, 3.0);
    EXPECT_EQ(photoCopy.kvEffectProperties->boxShadowSize, 0.0);

    // An empty text takes the same way as a stored one, so its copy shows the placeholder.
    KvTextComposer text(QString{});
    text.kvEffectProperties = effects;
    const KvTextComposer textCopy = text.clone();
    EXPECT_EQ(textCopy.text, QStringLiteral("scrivi il testo"));
    // Effects survive in a photo's copy but not in a text's, which comes back without any.
    EXPECT_FALSE(textCopy.kvEffectProperties);
    // With a shared style object, restyling one text would restyle the other.
    EXPECT_NE(textCopy.textProperties.get(), text.textProperties.get());
}

TEST(KvClipartComposer, StoredItemComesBackAsADesign)
{
    const KvClipartComposer design = KvClipartComposer::fromJson(element(
        R"("itemsDetailDesign": {"id": 3, "id_design_type": 1}, "top": 1.0, "left": 2.0, "width": 3.0, "height": 4.0, "angle": 0.5, "zindex": 6.0)"));
    // A stored type of 1 becomes 2 on reading, and the 2 is what gets written afterwards.
    EXPECT_EQ(design.itemsDetailDesign.id_design_type, 2);
    EXPECT_EQ(design.opacity, 1.0);
    const Json written = design.toJson();
    EXPECT_EQ(written["itemsDetailDesign"]["id_design_type"], 2);
    // Design and text forms put opacity last.
    EXPECT_EQ(std::prev(written.end()).key(), "opacity");
}

TEST(KvEffectProperties, WrittenAndReadBack)
{
    KvEffectProperties effects;
    effects.applyBorder = 1;
    // As a decimal this is 4294901760, more than a signed 32-bit integer holds, so the colour
    // needs a wider or unsigned type all the way through.
    effects.borderColor = 0xFFFF0000;
    EXPECT_EQ(effects.toJson().dump(),
              R"({"borderColor":4294901760,"borderColorOpacity":null,"borderWidth":null,"boxShadowColor":null,)"
              R"("boxShadowOpacity":null,"boxShadowRadius":0.0,"boxShadowBlur":3.0,"boxShadowSize":null,)"
              R"("applyShadow":0,"applyBorder":1})");
    // Unset fields do not stay unset over a round trip: borderWidth is written as null and read
    // back as 0.0, and boxShadowColor likewise as 0.
    const KvEffectProperties back = KvEffectProperties::fromJson(effects.toJson());
    EXPECT_EQ(back.borderColorOpacity, 0.0);
    EXPECT_EQ(back.borderWidth, 0.0);
    EXPECT_EQ(back.boxShadowColor, 0);
    EXPECT_EQ(back.boxShadowOpacity, 0.0);
    EXPECT_EQ(back.applyShadow, 0);
    EXPECT_EQ(back.boxShadowBlur, 3.0);
    EXPECT_EQ(back.boxShadowSize, 0.0);
    EXPECT_EQ(back.borderColor, 0xFFFF0000);
    // Numbers accept integers, colours do not accept reals.
    EXPECT_EQ(KvEffectProperties::fromJson(doc(R"({"borderWidth": 2})")).borderWidth, 2.0);
    EXPECT_THROW(KvEffectProperties::fromJson(doc(R"({"borderColor": 1.0})")), KvJsonError);
}

// The text form is the type name, a dot and the enumerator, so renaming either one changes it.
TEST(KvElementTypes, TextForms)
{
    EXPECT_EQ(toString(ZIndexTypes::Max), QStringLiteral("ZIndexTypes.Max"));
    EXPECT_EQ(toString(ZIndexTypes::Min), QStringLiteral("ZIndexTypes.Min"));
    EXPECT_EQ(toString(KvElementTypes::PhotoLayout), QStringLiteral("KvElementTypes.PhotoLayout"));
    EXPECT_EQ(toString(KvElementTypes::None), QStringLiteral("KvElementTypes.None"));
}
