/*
 * Checks how a composer project passes between its JSON text and its records. Reading is strict
 * and stops at the first wrong key with an error that names its path, while optional keys that are
 * absent get defaults. Writing uses a fixed key order, so a stored project reads and writes back
 * to the same bytes and its snapshot hash stays the same. Cloning gives records that share nothing
 * with the source, and numbers that JSON cannot hold stop both saving and cloning. Each test
 * builds its project from a fixture, a literal or minimalProject.
 */
#include "composer/ComposerFixtures.h"
#include "composer/models/ComposerJson.h"
#include "composer/models/ProjectComposerModel.h"
#include "utils/KvIds.h"

#include <cmath>
#include <limits>

using composertest::doc;

namespace {

// Holds just the two keys a project cannot do without. Tests start from it and change only what
// they are about.
ProjectComposerModel minimalProject()
{
    return ProjectComposerModel::fromJson(doc(R"({"kvFolderProject": "2026121410305", "product": {}})"));
}

} // namespace

// The fixture has to be kept in the writer's own layout, key order and number form, since it is
// compared as text and not as parsed values.
TEST(ProjectComposerModel, FullProjectReadsAndWritesBackByteForByte)
{
    const QByteArray text = composertest::readFixture("project_full.json");
    const Json parsed = kvjson::parse(text);
    const ProjectComposerModel project = ProjectComposerModel::fromJson(parsed);

    EXPECT_EQ(composertest::pretty(project.toJson()), text);
    // Compares the compact form as well, so a difference in the values can be told from one in the
    // indentation.
    EXPECT_EQ(kvjson::dumpBytes(project.toJson()), kvjson::dumpBytes(parsed));
    // And so does its copy, which shares no list or element with it.
    const ProjectComposerModel copy = project.clone();
    EXPECT_EQ(composertest::pretty(copy.toJson()), text);
    // The pointers are compared at three depths, a list, an element in a list and a record within
    // an element, because a shallow copy could pass at one and fail at the next.
    EXPECT_NE(copy.listPagesComposer.get(), project.listPagesComposer.get());
    EXPECT_NE(copy.listPhotoComposerInPage->front().get(), project.listPhotoComposerInPage->front().get());
    EXPECT_NE(copy.listFullPagesComposer->front()->margin_cut.get(),
              project.listFullPagesComposer->front()->margin_cut.get());

    // A few values seen through the records, not only through the text.
    ASSERT_EQ(project.listTextComposerInPage->size(), 2u);
    EXPECT_EQ(project.listTextComposerInPage->at(0)->text, QStringLiteral("scrivi il testo"));
    EXPECT_EQ(project.listKvClipartComposerInPage->at(0)->itemsDetailDesign.id_design_type, 2);
    EXPECT_EQ(project.listPhotoComposerInPage->at(0)->kvPhoto.AreaCrop, KvAreaCrop(0.1, 0.05, 0.9, 0.75));
    EXPECT_EQ(project.autoSave, true);
}

// The lists are there but empty, never null, so code that uses a fresh project may dereference
// them without a check. The product options and the theme stay unset.
TEST(ProjectComposerModel, MinimalObjectGivesTheDefaults)
{
    const ProjectComposerModel p = minimalProject();
    EXPECT_EQ(p.kvFolderProject, QStringLiteral("2026121410305"));
    EXPECT_TRUE(p.kvFullVersion.isEmpty());
    EXPECT_TRUE(p.projectName.isEmpty());
    EXPECT_TRUE(p.dataProject.isEmpty());
    EXPECT_EQ(p.wCopComposer, 0.0);
    EXPECT_EQ(p.hPageComposer, 0.0);
    EXPECT_EQ(p.isCompleted, 0);
    EXPECT_EQ(p.orderedCount, 0);
    EXPECT_EQ(p.need_change_ratio, 0);
    EXPECT_EQ(p.autoSave, false);
    EXPECT_TRUE(p.listFullPagesComposer->empty() && p.listPagesComposer->empty());
    EXPECT_TRUE(p.listPhotoComposerInPage->empty() && p.listTextComposerInPage->empty());
    EXPECT_TRUE(p.listKvClipartComposerInPage->empty() && p.kvPhotoList->empty());
    // Asserted first, because the next line dereferences both of them.
    ASSERT_TRUE(p.selectedSubThemes && p.selectedFashionOption);
    EXPECT_TRUE(p.selectedSubThemes->empty() && p.selectedFashionOption->empty());
    EXPECT_FALSE(p.productOptionsModel);
    EXPECT_FALSE(p.selectedTheme);
    EXPECT_EQ(p.productVariation.toJson(), ProductVariationsModel().toJson());
}

// Unset values are not all written alike: the two selection lists become null, while autoSave
// becomes false and need_change_ratio becomes 0.
TEST(ProjectComposerModel, WriterOrderAndNoneValues)
{
    ProjectComposerModel p = minimalProject();
    p.selectedSubThemes.reset();
    p.selectedFashionOption.reset();
    p.autoSave.reset();
    p.need_change_ratio.reset();
    const Json written = p.toJson();

    const std::vector<std::string> order = {"kvFullVersion",
                                            "wCopComposer",
                                            "hCopComposer",
                                            "wPageComposer",
                                            "hPageComposer",
                                            "kvFolderProject",
                                            "projectName",
                                            "dataProject",
                                            "isCompleted",
                                            "orderedCount",
                                            "listFullPagesComposer",
                                            "listPagesComposer",
                                            "listPhotoComposerInPage",
                                            "listTextComposerInPage",
                                            "listKvClipartComposerInPage",
                                            "kvPhotoList",
                                            "productVariation",
                                            "product",
                                            "productOptionsModel",
                                            "selectedTheme",
                                            "selectedSubThemes",
                                            "selectedFashionOption",
                                            "autoSave",
                                            "need_change_ratio"};
    std::vector<std::string> keys;
    // Walks the object in its stored order, so the comparison covers the order of the keys and
    // also catches one that is missing or extra.
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, order);
    // A width of 0 must be written as 0.0. The strict reader refuses a whole number for this key,
    // so a plain 0 would make the saved project unreadable.
    EXPECT_TRUE(written["wCopComposer"].is_number_float());
    EXPECT_TRUE(written["selectedSubThemes"].is_null());
    EXPECT_TRUE(written["selectedFashionOption"].is_null());
    EXPECT_EQ(written["autoSave"], false);
    EXPECT_EQ(written["need_change_ratio"], 0);

    // Read back the nulls become empty lists, written again empty arrays.
    const Json again = ProjectComposerModel::fromJson(written).toJson();
    EXPECT_EQ(again["selectedSubThemes"], Json::array());
    EXPECT_EQ(again["selectedFashionOption"], Json::array());
}

// Types are not converted: 500 is refused where a float is expected, 1.0 where an integer is, and
// 1 where a boolean is.
TEST(ProjectComposerModel, StrictReadsNameTheFailingKey)
{
    const struct {
        const char *json;
        const char *path;
    } cases[] = {
        {R"({"product": {}})", "$.kvFolderProject"},
        {R"({"kvFolderProject": null, "product": {}})", "$.kvFolderProject"},
        {R"({"kvFolderProject": 12, "product": {}})", "$.kvFolderProject"},
        {R"({"kvFolderProject": "f"})", "$.product"},
        {R"({"kvFolderProject": "f", "product": null})", "$.product"},
        {R"({"kvFolderProject": "f", "product": []})", "$.product"},
        {R"({"kvFolderProject": "f", "product": {}, "wCopComposer": 500})", "$.wCopComposer"},
        {R"({"kvFolderProject": "f", "product": {}, "isCompleted": 1.0})", "$.isCompleted"},
        {R"({"kvFolderProject": "f", "product": {}, "orderedCount": "2"})", "$.orderedCount"},
        {R"({"kvFolderProject": "f", "product": {}, "listPagesComposer": {}})", "$.listPagesComposer"},
        {R"({"kvFolderProject": "f", "product": {}, "autoSave": 1})", "$.autoSave"},
        {R"({"kvFolderProject": "f", "product": {}, "need_change_ratio": true})", "$.need_change_ratio"},
        {R"({"kvFolderProject": "f", "product": {}, "selectedTheme": "x"})", "$.selectedTheme"},
        // One bad nested record makes the whole project unreadable.
        {R"({"kvFolderProject": "f", "product": {}, "listPagesComposer": [{}, {"w_rapp_page_orig_tmb": 2}]})",
         "$.listPagesComposer[1].w_rapp_page_orig_tmb"},
        {R"({"kvFolderProject": "f", "product": {}, "listKvClipartComposerInPage": [{"itemsDetailDesign": {},
            "GuIdInComposer": "g", "indexPageContained": 0, "isSelected": 0, "top": 10, "left": 0.0, "width": 1.0,
            "height": 1.0, "angle": 0.0, "zindex": 0.0}]})",
         "$.listKvClipartComposerInPage[0].top"},
        {R"({"kvFolderProject": "f", "product": {}, "kvPhotoList": [{"brightness": 0}]})",
         "$.kvPhotoList[0].brightness"},
        {R"({"kvFolderProject": "f", "product": {}, "listPagesComposer": [{"elements": {"photos": [{"properties": 3}]}}]})",
         "$.listPagesComposer[0].elements.photos[0].properties"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // Caught by hand because the path inside the error is what matters; EXPECT_THROW would
        // only show that some KvJsonError came.
        try {
            ProjectComposerModel::fromJson(doc(c.json));
            ADD_FAILURE() << "read did not fail";
        } catch (const KvJsonError &e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path));
        }
    }
    // The counterpart of the refused 500 in the table: the same width written as 500.0 is read.
    EXPECT_NO_THROW(
        ProjectComposerModel::fromJson(doc(R"({"kvFolderProject": "f", "product": {}, "wCopComposer": 500.0})")));
}

TEST(ProjectComposerModel, KeyOrderOfTheInputDoesNotMatter)
{
    const Json shuffled = doc(R"({"need_change_ratio": 1, "product": {}, "projectName": "p", "kvFolderProject": "f"})");
    const Json written = ProjectComposerModel::fromJson(shuffled).toJson();
    EXPECT_EQ(written.begin().key(), "kvFullVersion");
    // The last key written is need_change_ratio although it came first in the input, and its value
    // of 1 shows that it was read and not given its default.
    EXPECT_EQ(written.back(), 1);
}

TEST(ProjectComposerModel, CloneKeepsThePlaceholderAndTheBoxStyle)
{
    ProjectComposerModel p = minimalProject();
    auto text = std::make_shared<KvTextComposer>(QStringLiteral("scrivi il testo"));
    text->GuIdInComposer = QStringLiteral("t1");
    // The mark of a multiple selection is a passing state of the editor. It is set here so that
    // the check below can show the copy dropping it.
    text->isMultiSelected = 1;
    p.listTextComposerInPage->push_back(text);
    auto page = std::make_shared<ComposerPageModel>();
    page->elements = std::make_shared<LayoutOfPage>();
    auto box = std::make_shared<ElmentDimension>();
    box->textProperties = std::make_shared<TextProperties>();
    // The style sits four levels down, in project, page, layout and text box, so it is lost if any
    // step of the cloning leaves it out.
    box->textProperties->font_family = QStringLiteral("Lora");
    page->elements->texts = std::make_shared<ElmentDimensionList>(ElmentDimensionList{box});
    p.listPagesComposer->push_back(page);

    const ProjectComposerModel copy = p.clone();
    EXPECT_EQ(copy.listTextComposerInPage->at(0)->text, QStringLiteral("scrivi il testo"));
    EXPECT_EQ(copy.listTextComposerInPage->at(0)->isMultiSelected, 0);
    // The copy has the box's style as a record of its own.
    const TextPropertiesPtr &copied = copy.listPagesComposer->at(0)->elements->texts->at(0)->textProperties;
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->font_family, QStringLiteral("Lora"));
    // With a shared record, changing the font in the copy would change the source too.
    EXPECT_NE(copied.get(), box->textProperties.get());
}

// JSON has no notation for NaN or infinity. Writing null instead would lose the number and leave a
// file the strict reader may refuse, so the save fails as a whole.
TEST(ProjectComposerModel, NonFiniteGeometryRefusesToSave)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        // The bad value is tried in the project itself, in a photo of a list and in the layout of
        // a page, so the check is shown to reach nested records too.
        ProjectComposerModel p = minimalProject();
        p.wPageComposer = value;
        EXPECT_THROW(p.toJson(), KvJsonError);

        ProjectComposerModel q = minimalProject();
        auto photo = std::make_shared<KvPhotoComposer>(KvPhoto());
        photo->angle = value;
        q.listPhotoComposerInPage->push_back(photo);
        EXPECT_THROW(q.toJson(), KvJsonError);
        // Cloning refuses the same value, so a caller that copies a project must be ready for this
        // error as well.
        EXPECT_THROW(q.clone(), KvJsonError);

        ProjectComposerModel r = minimalProject();
        auto page = std::make_shared<ComposerPageModel>();
        page->elements = std::make_shared<LayoutOfPage>();
        page->elements->opacity_background = value;
        r.listFullPagesComposer->push_back(page);
        EXPECT_THROW(r.toJson(), KvJsonError);
    }
}

// The hash can be taken without first building the stored bytes, but it must equal the hash of
// exactly those bytes, or an unchanged project would look changed.
TEST(ProjectComposerModel, SnapshotHashIsTheHashOfTheStoredText)
{
    const Json json =
        ProjectComposerModel::fromJson(kvjson::parse(composertest::readFixture("project_full.json"))).toJson();
    std::string text;
    kvjson::dumpCompactInto(json, text);
    EXPECT_EQ(text, kvjson::dumpCompact(json));
    // The right side takes the long way, dumping to bytes and hashing them, and serves as the
    // reference.
    EXPECT_EQ(kvjson::md5OfCompactText(json), KvIds::md5Hex(kvjson::dumpBytes(json)));
    // A second, smaller document through the same buffer.
    EXPECT_EQ(kvjson::md5OfCompactText(Json::object()), KvIds::md5Hex("{}"));
}
