/*
 * Pins down how the page, layout, box, text style and margin models are read from JSON, written
 * back, cloned and compared. Most tests parse a literal with doc and then check either the fields
 * or the exact dumped text, so key order and number form count as part of the format. Three states
 * are kept apart throughout: a default-constructed object, one read from an empty object, and a
 * clone, which fills some missing values. Clone and equality follow different rules for each
 * model, and the tests state which members are shared, copied or ignored.
 */
#include "composer/ComposerFixtures.h"
#include "composer/models/ComposerPageModel.h"
#include "composer/models/ListlayoutOfPage.h"

using composertest::doc;

TEST(ComposerPageModel, EmptyObjectGivesTheDefaults)
{
    const ComposerPageModel page = ComposerPageModel::fromJson(doc("{}"));
    // These fields are optionals, so the test is for absence: an optional holding 0 would count as
    // true and fail here.
    EXPECT_FALSE(page.description || page.optional || page.index || page.width || page.height);
    EXPECT_FALSE(page.dpi || page.dpi_quality || page.elements || page.margin_cut);
    EXPECT_EQ(page.page_type, 0);
    EXPECT_EQ(page.w_rapp_page_orig_tmb, 0.0);
    EXPECT_TRUE(page.designs.empty());
    EXPECT_EQ(page.hidden_in_preview, 0);
    EXPECT_EQ(page.copy_photo_all_box, 0);
    EXPECT_TRUE(page.page_info_desc.isEmpty());

    const Json written = page.toJson();
    EXPECT_TRUE(written["optional"].is_null());
    // The decimal point matters. The reader refuses an integer for this field, as the next test
    // shows with 2, so a page written with a bare 0 could not be read again.
    EXPECT_EQ(written["w_rapp_page_orig_tmb"].dump(), "0.0");
    // back() is the value under the last key, margin_cut, which is written as null rather than
    // left out.
    EXPECT_EQ(written.back(), nullptr);
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    // The keys are compared in the order they were written, which is not alphabetical, so the Json
    // type has to keep insertion order.
    const std::vector<std::string> order = {"description",
                                            "optional",
                                            "index",
                                            "page_type",
                                            "width",
                                            "height",
                                            "w_rapp_page_orig_tmb",
                                            "h_rapp_page_orig_tmb",
                                            "dpi",
                                            "dpi_quality",
                                            "elements",
                                            "designs",
                                            "hidden_in_preview",
                                            "page_info_desc",
                                            "copy_photo_all_box",
                                            "margin_cut"};
    EXPECT_EQ(keys, order);
}

TEST(ComposerPageModel, RefusesValuesOfTheWrongKind)
{
    // Each text has one value of the wrong kind, and nothing is converted: 2 is no floating-point
    // value, 1.0 is no integer, "100" is no number, and an object does not stand for a list or a
    // list for an object. The margin_cut cases show that errors in a nested object also reach the
    // caller.
    for (const char *json : {R"({"w_rapp_page_orig_tmb": 2})", R"({"h_rapp_page_orig_tmb": "2.0"})",
                             R"({"index": 1.0})", R"({"width": "100"})", R"({"designs": {}})", R"({"elements": []})",
                             R"({"margin_cut": 1})", R"({"margin_cut": {"margin_alfa": 1.5}})",
                             R"({"margin_cut": {"margin_color": 0}})", R"({"page_info_desc": 4})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ComposerPageModel::fromJson(doc(json)), KvJsonError);
    }
}

TEST(ComposerPageModel, CloneCopiesLayoutAndDesignsButSharesTheMarginCut)
{
    // The three parts that clone treats differently are all filled: the layout and the designs get
    // objects of their own, while the margin cut stays one object behind two pointers.
    ComposerPageModel page = ComposerPageModel::fromJson(doc(R"({
        "index": 3, "elements": {"photos": [{"id": 1, "top": 0}]}, "designs": [{"id": 9}],
        "margin_cut": {"margin_width": 10, "spine_book": 5}})"));
    ComposerPageModel copy = page.clone();

    copy.elements->photos->at(0)->top = 99;
    copy.designs.at(0)->image_url = QStringLiteral("x.png");
    copy.elements->element_background = QStringLiteral("bg.jpg");
    EXPECT_EQ(page.elements->photos->at(0)->top, 0);
    EXPECT_FALSE(page.designs.at(0)->image_url);
    // The reader turned the missing key into an empty string. An optional without a value would
    // not equal QString(), so this also shows that the original still holds its own value.
    EXPECT_EQ(page.elements->element_background, QString());

    // A change made through the copy shows up in the original, 5 becoming 40 in both. Code that
    // wants a separate cut for the copy has to give it a new object first.
    copy.margin_cut->spine_book = 40;
    EXPECT_EQ(page.margin_cut->spine_book, 40);
}

TEST(ComposerPageModel, DropDownLabels)
{
    // A missing index counts as 0 and gets the cover label. Other pages are labelled by number
    // unless page_info_desc has text, which then replaces the number: index 4 gives "Pag. 4" or
    // "Retro".
    const struct {
        const char *json;
        qint64 index;
        const char *label;
    } cases[] = {
        {R"({"index": 0})", 0, "Copertina"},
        {"{}", 0, "Copertina"},
        {R"({"index": 4})", 4, "Pag. 4"},
        {R"({"index": 4, "page_info_desc": "Retro"})", 4, "Retro"},
    };
    for (const auto &c : cases) {
        const PagingDesc entry = ComposerPageModel::fromJson(doc(c.json)).pagingDesc();
        EXPECT_EQ(entry.index, c.index);
        EXPECT_EQ(entry.description, QString::fromUtf8(c.label));
    }
    EXPECT_EQ(PagingDesc(4, QStringLiteral("Pag. 4")).toJson().dump(), R"({"index":4,"description":"Pag. 4"})");
}

TEST(MarginCut, ReaderDefaultsAndTheEditorsDefaultCut)
{
    const MarginCut read = MarginCut::fromJson(doc("{}"));
    EXPECT_EQ(read.margin_color, QString());
    EXPECT_EQ(read.margin_width + read.margin_height + read.margin_border_width + read.margin_alfa, 0);
    EXPECT_EQ(read.spine_book, 0);

    // The arguments are colour, width, height, border width and alpha, as the dump shows. The
    // spine is not among them and is written as null, whereas the reader sets it to 0.
    const MarginCut made(QStringLiteral("WHITE"), 0, 0, 1, 150);
    EXPECT_EQ(
        made.toJson().dump(),
        R"({"margin_color":"WHITE","margin_width":0,"margin_height":0,"margin_border_width":1,"margin_alfa":150,"spine_book":null})");
}

TEST(LayoutOfPage, EmptyAndEmptiedLayoutsAreWrittenAsDocumented)
{
    const LayoutOfPage read = LayoutOfPage::fromJson(doc("{}"));
    // Reading an empty object fills texts with "" and the two integer flags with 0, but dpi stays
    // null.
    EXPECT_EQ(read.toJson().dump(),
              R"({"dpi":null,"type_layout":0,"element_template_disabled":0,"element_background":"",)"
              R"("element_background_sx":"","element_background_dx":"","opacity_background":1.0,)"
              R"("opacity_background_sx":1.0,"opacity_background_dx":1.0,"icon_url":"","photos":[],"texts":[],)"
              R"("masks":[],"designs":[],"md5_guid":""})");

    // Without the reader the same fields stay unset and are written as null. The opacities still
    // come out as 1.0, the lists as [] and md5_guid as "", so those never appear as null in either
    // dump.
    const LayoutOfPage emptied;
    EXPECT_EQ(emptied.toJson().dump(),
              R"({"dpi":null,"type_layout":null,"element_template_disabled":null,"element_background":null,)"
              R"("element_background_sx":null,"element_background_dx":null,"opacity_background":1.0,)"
              R"("opacity_background_sx":1.0,"opacity_background_dx":1.0,"icon_url":null,"photos":[],"texts":[],)"
              R"("masks":[],"designs":[],"md5_guid":""})");

    // Opacities follow the same strict rule as the page ratios: 1 is refused and 1.0 accepted.
    EXPECT_THROW(LayoutOfPage::fromJson(doc(R"({"opacity_background": 1})")), KvJsonError);
    EXPECT_EQ(LayoutOfPage::fromJson(doc(R"({"opacity_background": 1.0})")).opacity_background, 1.0);
    EXPECT_THROW(LayoutOfPage::fromJson(doc(R"({"photos": [1]})")), KvJsonError);
}

TEST(LayoutOfPage, CloneFillsOpacitiesAndKeepsMissingLists)
{
    LayoutOfPage layout;
    layout.photos = std::make_shared<ElmentDimensionList>();
    // Only photos was given a list. The copy gets a new, equally empty one, while texts stays a
    // null pointer that code has to check before use. The difference is lost in JSON, where a
    // missing list is also written as [].
    const LayoutOfPage copy = layout.clone();
    EXPECT_EQ(copy.opacity_background, 1.0);
    EXPECT_EQ(copy.opacity_background_sx, 1.0);
    EXPECT_EQ(copy.opacity_background_dx, 1.0);
    EXPECT_TRUE(copy.photos);
    EXPECT_NE(copy.photos.get(), layout.photos.get());
    EXPECT_FALSE(copy.texts);
    EXPECT_EQ(copy.toJson()["texts"], Json::array());
}

TEST(LayoutOfPage, EqualityNeedsTheSameDesignList)
{
    const LayoutOfPage layout = LayoutOfPage::fromJson(doc(R"({"dpi": 300, "photos": [{"id": 1, "top": 5}],
        "designs": [{"id": 2}], "md5_guid": "a"})"));
    EXPECT_TRUE(layout == layout);
    // A clone is unequal to its source because it has its own designs list, and equality compares
    // that list by identity and not by content.
    EXPECT_FALSE(layout == layout.clone());

    LayoutOfPage sameDesigns = layout.clone();
    // Sharing the list pointer makes the two equal again, although md5_guid and element_background
    // now differ: those two do not take part in the comparison.
    sameDesigns.designs = layout.designs;
    sameDesigns.md5_guid = QStringLiteral("other");
    sameDesigns.element_background = QStringLiteral("bg.jpg");
    EXPECT_TRUE(sameDesigns == layout);
    // Photos, unlike designs, are compared by content. The copy has its own box, so 6 against 5
    // makes the layouts differ. Setting it back to 5 below leaves dpi, 254 against 300, as the
    // only difference for the last check.
    sameDesigns.photos->at(0)->top = 6;
    EXPECT_FALSE(sameDesigns == layout);
    sameDesigns.photos->at(0)->top = 5;
    sameDesigns.dpi = 254;
    EXPECT_FALSE(sameDesigns == layout);
}

TEST(ElmentDimension, StyleIsReadFromEitherKeyAndWrittenAsTextProperties)
{
    // The style may arrive under "properties", but it is written only as "textProperties". Reading
    // that output and writing it again gives the same JSON, so the renaming happens once.
    const ElmentDimension box = ElmentDimension::fromJson(doc(R"({"properties": {"font_family": "Lora"}})"));
    ASSERT_TRUE(box.textProperties);
    EXPECT_EQ(box.textProperties->font_family, QStringLiteral("Lora"));
    const Json written = box.toJson();
    EXPECT_EQ(written["textProperties"]["font_family"], "Lora");
    EXPECT_EQ(written["elementType"], 0);
    EXPECT_FALSE(written.contains("properties"));
    const ElmentDimension back = ElmentDimension::fromJson(written);
    ASSERT_TRUE(back.textProperties);
    EXPECT_EQ(back.textProperties->toJson(), box.textProperties->toJson());
    EXPECT_EQ(back.toJson(), written);

    // The stored key wins over the design reply's; a null one gives way.
    const ElmentDimension both = ElmentDimension::fromJson(
        doc(R"({"textProperties": {"font_family": "Lora"}, "properties": {"font_family": "Open Sans"}})"));
    ASSERT_TRUE(both.textProperties);
    EXPECT_EQ(both.textProperties->font_family, QStringLiteral("Lora"));
    const ElmentDimension nullStored =
        ElmentDimension::fromJson(doc(R"({"textProperties": null, "properties": {"font_weight": 1}})"));
    ASSERT_TRUE(nullStored.textProperties);
    EXPECT_EQ(nullStored.textProperties->font_weight, 1);
    EXPECT_THROW(ElmentDimension::fromJson(doc(R"({"textProperties": 3})")), KvJsonError);

    const ElmentDimension empty = ElmentDimension::fromJson(doc("{}"));
    // to_be_print is the one number here that defaults to 1, so a box prints unless the JSON says
    // otherwise.
    EXPECT_EQ(empty.to_be_print, 1);
    EXPECT_EQ(empty.GuIdInComposer, QString());
    EXPECT_FALSE(empty.top || empty.id || empty.scalex || empty.image_url || empty.indexPage || empty.elementType);

    // The scale must be floating point and the position an integer, so 1 fails for scalex and 1.5
    // fails for top.
    EXPECT_THROW(ElmentDimension::fromJson(doc(R"({"scalex": 1})")), KvJsonError);
    EXPECT_THROW(ElmentDimension::fromJson(doc(R"({"top": 1.5})")), KvJsonError);
}

TEST(ElmentDimension, EqualityIsIdentifierAndGeometry)
{
    ElmentDimension a = ElmentDimension::fromJson(doc(R"({"id": 1, "top": 2, "left": 3, "width": 4, "height": 5,
        "image_url": "a.png", "GuIdInComposer": "g1"})"));
    ElmentDimension b = a.clone();
    b.image_url = QStringLiteral("b.png");
    b.GuIdInComposer = QStringLiteral("g2");
    // The image and the GuIdInComposer differ, yet the boxes are equal. Two placed boxes can
    // therefore compare equal, and this operator cannot tell them apart by GuIdInComposer.
    EXPECT_TRUE(a == b);
    // An absent height is not the same as 5, so clearing one side is enough to break equality.
    b.height.reset();
    EXPECT_FALSE(a == b);

    a.textProperties = std::make_shared<TextProperties>();
    const ElmentDimension copy = a.clone();
    EXPECT_NE(copy.textProperties.get(), a.textProperties.get());
    // The JSON held no elementType, which the reader leaves empty; clone fills in 0.
    EXPECT_EQ(copy.elementType, 0);
}

TEST(TextProperties, ReaderWriterAndClone)
{
    // A whole number is accepted for font_size and kept as text, 18 becoming "18". A fraction is
    // refused, and inside font_size_list the size may not be text.
    EXPECT_EQ(TextProperties::fromJson(doc(R"({"font_size": 18})")).font_size, QStringLiteral("18"));
    EXPECT_THROW(TextProperties::fromJson(doc(R"({"font_size": 18.5})")), KvJsonError);
    EXPECT_THROW(TextProperties::fromJson(doc(R"({"font_weight": "bold"})")), KvJsonError);
    EXPECT_THROW(TextProperties::fromJson(doc(R"({"font_size_list": [{"font_size": "12"}]})")), KvJsonError);

    const TextProperties none;
    EXPECT_EQ(
        none.toJson().dump(),
        R"({"font_size":null,"font_family":null,"font_color":null,"text_line":null,"max_length":null,)"
        R"("font_size_list":null,"font_weight":0,"font_style":0,"text_decoration":0,"bg_color":null,"text_align":null})");

    // Clone replaces missing values with the defaults checked below and creates an empty size
    // list. Weight, style, decoration, background colour and alignment stay unset, so a clone of
    // an empty style does not write the same JSON as its source.
    const TextProperties copy = none.clone();
    EXPECT_EQ(copy.font_family, QStringLiteral("Open Sans"));
    EXPECT_EQ(copy.font_size, QStringLiteral("20"));
    EXPECT_EQ(copy.font_color, QStringLiteral("FF000000"));
    EXPECT_EQ(copy.text_line, QStringLiteral("1"));
    EXPECT_EQ(copy.max_length, 10);
    ASSERT_TRUE(copy.font_size_list);
    EXPECT_TRUE(copy.font_size_list->empty());
    EXPECT_FALSE(copy.font_weight || copy.font_style || copy.text_decoration || copy.bg_color || copy.text_align);

    TextProperties left = copy;
    left.text_align = 0;
    TextProperties right = copy;
    right.text_align = 2;
    // Alignment is left out of the comparison, so 0 and 2 are equal here, while a background
    // colour on one side only makes the styles differ.
    EXPECT_TRUE(left == right);
    right.bg_color = QStringLiteral("00FFFFFF");
    EXPECT_FALSE(left == right);
}

TEST(ListlayoutOfPage, ReadsGroupsOfLayouts)
{
    const ListlayoutOfPage group = ListlayoutOfPage::fromJson(
        doc(R"({"caption": "Due foto", "box_photos": 2, "layouts_pages": [{"md5_guid": "a"}, {"md5_guid": "b"}]})"));
    EXPECT_EQ(group.box_photos, 2);
    ASSERT_EQ(group.layouts_pages.size(), 2u);
    EXPECT_EQ(group.layouts_pages[1]->md5_guid, QStringLiteral("b"));
    EXPECT_EQ(ListlayoutOfPage::fromJson(doc("{}")).toJson().dump(),
              R"({"caption":"","box_photos":0,"layouts_pages":[]})");
    // The photo count must be an integer; 2.0 is refused even though its value is whole.
    EXPECT_THROW(ListlayoutOfPage::fromJson(doc(R"({"box_photos": 2.0})")), KvJsonError);
}
