/*
 * Pins down the JSON form of KvPhoto: the values the reader fills in, the kinds of value it
 * accepts and what survives a copy. The reader and the constructor start from different values,
 * and clone writes and reads the JSON form, so a copy can differ from its source.
 */
#include "composer/ComposerFixtures.h"
#include "composer/models/KvPhoto.h"

using composertest::doc;

TEST(KvPhoto, EmptyObjectGivesTheReaderDefaults)
{
    const KvPhoto photo = KvPhoto::fromJson(doc("{}"));
    EXPECT_EQ(photo.n_copy, 1);
    EXPECT_EQ(photo.brightness, 0.0);
    EXPECT_EQ(photo.contrast, 1.0);
    EXPECT_TRUE(photo.FullPath_ORIG.isEmpty() && photo.FullPath_TMB.isEmpty() && photo.Photo_Guid.isEmpty());
    EXPECT_EQ(photo.FullPathCrop_TMB, QString());
    // The reader leaves an empty string here, while the constructor below leaves no value at all.
    EXPECT_EQ(photo.guidInComposer, QString());
    EXPECT_EQ(photo.dateByExif, QString());
    EXPECT_FALSE(photo.AreaCrop || photo.filterModel || photo.V_O_Q || photo.folderPhotoSource);

    const KvPhoto made(QStringLiteral("g"), QStringLiteral("/p.jpg"), 4, 3, QStringLiteral("/t.jpg"), 2, 1);
    EXPECT_EQ(made.n_copy, 0);
    EXPECT_FALSE(made.FullPathCrop_TMB || made.guidInComposer || made.dateByExif);
    const Json written = made.toJson();
    // A field without a value is still written, as null, so its key stays in the object.
    EXPECT_TRUE(written["FullPathCrop_TMB"].is_null());
    // The decimal point matters: the reader refuses a brightness written as plain 0.
    EXPECT_EQ(written["brightness"].dump(), "0.0");
    EXPECT_EQ(written.size(), 25u);
    EXPECT_FALSE(written.contains("isSent"));
}

TEST(KvPhoto, CloneGoesThroughTheJsonForm)
{
    KvPhoto photo(QStringLiteral("g"), QStringLiteral("/p.jpg"), 4, 3, QStringLiteral("/t.jpg"), 2, 1);
    photo.isSent = true;
    photo.AreaCrop = KvAreaCrop(0.1, 0.2, 0.5, 0.5);
    const KvPhoto copy = photo.clone();
    // The flag is not written to JSON, so the copy starts again from false.
    EXPECT_FALSE(copy.isSent);
    EXPECT_EQ(copy.FullPathCrop_TMB, QString());
    EXPECT_EQ(copy.AreaCrop, photo.AreaCrop);
    // The 0 was written out, so the reader's default of 1 does not apply.
    EXPECT_EQ(copy.n_copy, 0);
}

TEST(KvPhoto, KindsAreChecked)
{
    for (const char *json : {R"({"brightness": 0})", R"({"contrast": 1})", R"({"photo_id": 1.0})",
                             R"({"FullPath_ORIG": 3})", R"({"AreaCrop": []})", R"({"filterModel": "sepia"})",
                             R"({"AreaCrop": {"top": "0.1"}})", R"({"V_O_Q": false})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(KvPhoto::fromJson(doc(json)), KvJsonError);
    }
    // Unlike brightness, the crop takes whole numbers, and writes them back as 1.0.
    const KvPhoto whole = KvPhoto::fromJson(doc(R"({"AreaCrop": {"top": 0, "left": 0, "width": 1, "height": 1}})"));
    EXPECT_EQ(whole.AreaCrop, KvAreaCrop(0.0, 0.0, 1.0, 1.0));
    EXPECT_EQ(whole.toJson()["AreaCrop"].dump(), R"({"top":0.0,"left":0.0,"width":1.0,"height":1.0})");
    EXPECT_EQ(KvAreaCrop::fromJson(doc("{}")), KvAreaCrop());
}
