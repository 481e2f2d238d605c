/*
 * Checks that KvCartSameStored::same calls two cart items alike exactly when the texts stored for
 * their copies are equal. Each kind struct supplies a fully set fixture and a reader; the typed
 * test writes the fixture as JSON, replaces one node at a time, reads the result back and holds
 * same's answer against copiedText's. A second, table-driven test alters pairs of fresh fixtures
 * directly, to reach forms such as null pointers and unset optionals. Both tests ask in both
 * argument orders. Several table cases lean on values held in the fixtures, so changing a fixture
 * value can turn a case's expected answer round.
 */
#include "screens/widgets/preorder/KvCartSameStored.h"

#include "composer/models/ComposerJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Shared by the boxes and the text element. Members get a definite value even where it is 0,
// because a member stored as null would fail the walk's "is not set in the fixture" check.
TextPropertiesPtr fullStyle(const QString &family)
{
    auto style = std::make_shared<TextProperties>();
    style->font_size = QStringLiteral("24");
    style->font_family = family;
    style->font_color = QStringLiteral("FF112233");
    style->text_line = QStringLiteral("2");
    style->max_length = 40;
    style->font_size_list = std::vector<FontSize>{{QStringLiteral("Piccolo"), 12}, {QStringLiteral("Grande"), 0}};
    style->font_weight = 1;
    // The case "style upright flag unset, 0" alters one side and takes its 0 from here; another
    // value would make that pair differ.
    style->font_style = 0;
    style->text_decoration = 2;
    style->bg_color = QStringLiteral("00FFFFFF");
    style->text_align = 2;
    return style;
}

// Callers vary the identifier and the top, which keeps the boxes of one page distinguishable. The
// zeros among the values are deliberate material for the walk: a real 0.0 can be turned into -0.0,
// which a non-zero value cannot show.
ElmentDimensionPtr fullBox(const QString &guid, qint64 top)
{
    auto box = std::make_shared<ElmentDimension>();
    box->top = top;
    box->left = 0;
    box->width = 1200;
    box->height = 800;
    box->id = 7;
    box->scalex = 1.0;
    box->scaley = 0.0;
    box->image_url = QStringLiteral("https://img.example/box.png");
    box->indexPage = QStringLiteral("3");
    box->tagclipart = QStringLiteral("fiori");
    box->to_be_print = 0;
    box->GuIdInComposer = guid;
    box->textProperties = fullStyle(QStringLiteral("Lora"));
    // The page reader drops this value, so it reaches the compared item through readBoxExtras and
    // not through ComposerPageModel::fromJson.
    box->elementType = 3;
    return box;
}

// Returned by value, so each photo element fixture is built from its own photo and a change made
// to one side of a pair cannot show up in the other.
KvPhoto fullPhoto()
{
    KvPhoto photo(QStringLiteral("g1"), QStringLiteral("/photos/g1.jpg"), 4032, 3024,
                  QStringLiteral("/photos/g1_T.jpg"), 400, 300);
    photo.photo_id = 5;
    photo.type_send = 41;
    photo.n_copy = 2;
    photo.in_Error = 1;
    photo.info_LastError = QStringLiteral("e");
    photo.AreaCrop = KvAreaCrop(0.0, 0.1, 0.8, 0.7);
    photo.FullPathCrop_TMB = QStringLiteral("/photos/g1_C.jpg");
    photo.filterModel = FilterModel{QStringLiteral("Seppia"), QStringLiteral("sepia"), QStringLiteral("/f.jpg")};
    photo.guidInComposer = QStringLiteral("e1");
    photo.dateByExif = QStringLiteral("2026:01:02");
    photo.V_O_Q = QStringLiteral("O");
    photo.folderPhotoSource = QStringLiteral("/photos");
    photo.brightness = 0.0;
    photo.contrast = 1.5;
    photo.tagSortOption_Date = QStringLiteral("d");
    photo.tagSortOption_VOQ = QStringLiteral("v");
    photo.tagSortOption_Folder = QStringLiteral("f");
    photo.tagSortOption_Name = QStringLiteral("n");
    return photo;
}

// Common to the photo, text and design fixtures. isMultiSelected is left alone because it is never
// stored: the walk, which works on stored members, has no path to it, and the table tests it by
// hand.
void setGeometry(KvElementComposer &element, const QString &guid)
{
    element.inLayout = 1;
    element.GuIdInComposer = guid;
    element.indexPageContained = 3;
    element.isSelected = 1;
    element.top = 10.5;
    element.left = 0.0;
    element.width = 320.0;
    element.height = 240.25;
    element.angle = 0.25;
    element.zindex = 3.0;
    element.opacity = 0.75;
}

// Gives a reference to a shared null when the key is absent. A const find on a value that is not
// an object also yields end(), so a node the walk has replaced by null passes through here without
// throwing. The null is static because the returned reference must outlive the call.
const Json &member(const Json &object, const char *key)
{
    static const Json none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The page reader leaves a box's "elementType" unread, so a stored page reads
// back without it. The walk puts it back, so that it reaches it too.
void readBoxExtras(ElmentDimensionList &boxes, const Json &stored)
{
    // The array test comes first because the walk may have put null in place of the list, and
    // indexing a value that is not an array throws. The index is bounded by both sizes, since the
    // list read and the list stored need not be equally long.
    for (size_t i = 0; stored.is_array() && i < boxes.size() && i < stored.size(); ++i)
        boxes[i]->elementType = JsonIn(stored[i]).optInt("elementType");
}

// One kind of stored item: an item with every stored value set, and a
// reader that gives back every value the writer wrote.
struct PageKind {
    using Item = ComposerPageModel;
    // KindName passes this to the test framework, so a failing typed test is listed under this
    // word instead of a type index.
    static constexpr const char *name = "Page";

    // Covers the layout, its box lists and the margin cut as well as the page's own members, so
    // the walk descends into all of them. A member added to the stored form needs a value here, or
    // the walk reports its null.
    static Item fixture()
    {
        Item page;
        page.description = QStringLiteral("Pagina");
        page.optional = 1;
        page.index = 3;
        page.page_type = 1;
        page.width = 2480;
        page.height = 1748;
        page.w_rapp_page_orig_tmb = 0.0;
        page.h_rapp_page_orig_tmb = 7.25;
        page.dpi = 300;
        page.dpi_quality = 150;
        page.designs = {fullBox(QStringLiteral("d0"), 40)};
        page.elements = std::make_shared<LayoutOfPage>();
        LayoutOfPage &layout = *page.elements;
        layout.dpi = 300;
        layout.type_layout = 2;
        layout.element_template_disabled = 1;
        layout.element_background = QStringLiteral("/bg.jpg");
        layout.element_background_sx = QStringLiteral("#no_background");
        layout.element_background_dx = QStringLiteral("https://img.example/dx.jpg");
        // The case "background opacity unset, 0.5" compares an unset opacity with this one. It
        // must stay different from 1.0, which is what an unset opacity counts as.
        layout.opacity_background = 0.5;
        layout.opacity_background_sx = 0.0;
        layout.opacity_background_dx = 1.0;
        layout.icon_url = QStringLiteral("https://img.example/icon.png");
        layout.md5_guid = QStringLiteral("9e107d9d372bb6826bd81d3542a419d6");
        // Two boxes, so that dropping the last one leaves a shorter list that is not empty. In the
        // one-box lists below, the shortened list and the emptied list are both [].
        layout.photos = std::make_shared<ElmentDimensionList>(
            ElmentDimensionList{fullBox(QStringLiteral("p0"), 10), fullBox(QStringLiteral("p1"), 900)});
        layout.texts = std::make_shared<ElmentDimensionList>(ElmentDimensionList{fullBox(QStringLiteral("t0"), 20)});
        // The one box matters to the case "layout box list null, one box", which expects a null
        // list to differ from this one.
        layout.masks = std::make_shared<ElmentDimensionList>(ElmentDimensionList{fullBox(QStringLiteral("m0"), 30)});
        layout.designs = std::make_shared<ElmentDimensionList>(ElmentDimensionList{fullBox(QStringLiteral("d1"), 50)});
        page.hidden_in_preview = 1;
        page.page_info_desc = QStringLiteral("Retro");
        page.copy_photo_all_box = 1;
        page.margin_cut = std::make_shared<MarginCut>(QStringLiteral("WHITE"), 2400, 1700, 1, 150, 40);
        return page;
    }

    static Item read(const Json &json)
    {
        Item page = Item::fromJson(json);
        readBoxExtras(page.designs, member(json, "designs"));
        // The walk also replaces the layout itself by null, and then there is nothing to complete.
        // When there is a layout, its four lists are dereferenced unchecked, which relies on the
        // reader giving each of them a list even where the stored one is null.
        if (page.elements) {
            const Json &layout = member(json, "elements");
            readBoxExtras(*page.elements->photos, member(layout, "photos"));
            readBoxExtras(*page.elements->texts, member(layout, "texts"));
            readBoxExtras(*page.elements->masks, member(layout, "masks"));
            readBoxExtras(*page.elements->designs, member(layout, "designs"));
        }
        return page;
    }
};

struct PhotoElementKind {
    using Item = KvPhotoComposer;
    static constexpr const char *name = "PhotoElement";

    static Item fixture()
    {
        Item element(fullPhoto());
        setGeometry(element, QStringLiteral("e1"));
        KvEffectProperties effects;
        effects.borderWidth = 2.0;
        effects.borderColor = 0xFF00FF00;
        effects.borderColorOpacity = 0.0;
        effects.boxShadowColor = 0xFF000000;
        effects.boxShadowOpacity = 0.5;
        // Never written to the stored form, so the walk has no path to it. The table compares this
        // 3.0 with 5.0 and expects the two elements to count as alike.
        effects.boxShadowBlur = 3.0;
        effects.boxShadowSize = 1.5;
        effects.applyShadow = 1;
        effects.applyBorder = 1;
        element.kvEffectProperties = effects;
        element.shapePath = QStringLiteral("/shapes/heart.svg");
        element.shapeID = 4;
        element.filterModel =
            FilterModel{QStringLiteral("Bianco e nero"), QStringLiteral("bw"), QStringLiteral("/bw.jpg")};
        element.fullPathNoFilter_TMB = QStringLiteral("/photos/g1_T_nf.jpg");
        element.fullPathNoFilter_TMB_CROPPED = QStringLiteral("/photos/g1_C_nf.jpg");
        element.framePath = QStringLiteral("/frames/gold.png");
        element.frameID = 9;
        element.isBackground = 1;
        element.checkQuality = 1;
        return element;
    }

    // The effects reader always gives a shadow size of 0.0.
    static Item read(const Json &json)
    {
        Item element = Item::fromJson(json);
        // Puts the stored size back on the element. With 1.5 changed to 2.5, the two elements then
        // hold different sizes, yet copiedText reads both through the application's reader, which
        // gives 0.0 for each. The texts agree, so same must ignore the size; without this step the
        // walk would never show it two different sizes.
        if (auto effects = JsonIn(json).optObject("kvEffectProperties"))
            element.kvEffectProperties->boxShadowSize = effects->optReal("boxShadowSize");
        return element;
    }
};

struct TextElementKind {
    using Item = KvTextComposer;
    static constexpr const char *name = "TextElement";

    static Item fixture()
    {
        Item element(QStringLiteral("Buon compleanno"));
        setGeometry(element, QStringLiteral("e2"));
        element.textProperties = fullStyle(QStringLiteral("Open Sans"));
        element.fullPathPng = QStringLiteral("/preview/e2.png");
        element.base64Png = QStringLiteral("iVBORw0KGgo=");
        return element;
    }

    // Nothing is put back here: for text elements the walk uses the application's reader as it is.
    static Item read(const Json &json) { return Item::fromJson(json); }
};

struct DesignElementKind {
    using Item = KvClipartComposer;
    static constexpr const char *name = "DesignElement";

    static Item fixture()
    {
        ItemsDetailDesign design;
        design.id = 81;
        design.id_master = 8;
        design.actived = 1;
        design.image_url = QStringLiteral("https://img.example/design/81.png");
        design.image_base64 = QStringLiteral("R0lGODlh");
        // Must differ from the 2 that the case "design type (told to the reader)" sets on the
        // other side, or that pair would hold equal types and prove nothing.
        design.id_design_type = 3;
        Item element(design);
        setGeometry(element, QStringLiteral("e3"));
        return element;
    }

    // The reader is told the catalogue (designs) instead of reading it.
    static Item read(const Json &json)
    {
        // The stored type is copied onto the item after the read, so a changed number does reach
        // the item handed to same. copiedText reads again without this step, so the number has no
        // effect on the text and the items must still count as alike.
        Item element = Item::fromJson(json);
        element.itemsDetailDesign.id_design_type =
            JsonIn(json).object("itemsDetailDesign").integer("id_design_type", 2);
        return element;
    }
};

// The text the cart stores for an item: that of its copy, written to its
// stored form and read back.
template <class Item> std::string copiedText(const Item &item)
{
    // Uses Item::fromJson and not the kind's own read, so values the application's reader leaves
    // behind are lost here just as they are in the cart. That makes this text the measure same is
    // held to.
    return kvjson::dumpCompact(Item::fromJson(item.toJson()).toJson());
}

// Every node below the top, depth first.
void collectPaths(const Json &value, const Json::json_pointer &at, std::vector<Json::json_pointer> &out)
{
    // A node is recorded before its children, and containers are recorded too, so a whole list or
    // object gets replaced as well as its members. For a page this gives /elements,
    // /elements/photos, /elements/photos/0 and then that box's members. Text, numbers and other
    // plain values end the descent.
    const auto visit = [&out](const Json &child, Json::json_pointer path) {
        out.push_back(path);
        collectPaths(child, path, out);
    };
    if (value.is_object())
        for (auto it = value.begin(); it != value.end(); ++it)
            visit(it.value(), at / it.key());
    else if (value.is_array())
        for (size_t i = 0; i < value.size(); ++i)
            visit(value[i], at / i);
}

// Values to put in place of `value`: null, a shorter or empty list, another
// text or the empty one, the number moved, its sign flipped (-0.0 for 0.0)
// and its integer or real twin (1 for 1.0, 1.0 for 1).
std::vector<Json> changedValues(const Json &value)
{
    // An object gets no replacement but null, because its members have paths of their own and are
    // changed there.
    std::vector<Json> out{Json(nullptr)};
    if (value.is_array()) {
        out.push_back(Json::array());
        if (!value.empty()) {
            // The emptiness test guards the subtraction: size() is unsigned, so 0 - 1 would wrap
            // to a huge index. A one-item list yields [] a second time, which merely repeats a
            // check.
            Json shorter = value;
            shorter.erase(shorter.size() - 1);
            out.push_back(shorter);
        }
    } else if (value.is_string()) {
        out.push_back(value.get<std::string>() + "x");
        out.push_back("");
    } else if (value.is_boolean()) {
        out.push_back(!value.get<bool>());
    } else if (value.is_number_integer()) {
        // An integer 3 becomes 4, 3.0 and 3.5. The 3.0 matters because the dump writes it
        // differently from 3, so two numerically equal values can still have different texts.
        // Unsigned numbers take this branch too.
        const auto n = value.get<qint64>();
        out.push_back(n + 1);
        out.push_back(double(n));
        out.push_back(double(n) + 0.5);
    } else if (value.is_number_float()) {
        // 320.0 becomes 321.0, 320.25, -320.0 and the integer 320; 1.5 gets no integer twin, as
        // truncating it would change its value. For 0.0 the negation gives -0.0, which == calls
        // equal to 0.0 although it is dumped as -0.0, so a comparison relying on == alone would be
        // caught.
        const auto x = value.get<double>();
        out.push_back(x + 1.0);
        out.push_back(x + 0.25);
        out.push_back(-x);
        if (std::trunc(x) == x)
            out.push_back(qint64(x));
    }
    return out;
}

// Holds no state; the test body takes its item type, fixture and reader from TypeParam. To cover
// another kind, add a struct with the same members to Kinds.
template <class Kind> class KvCartSameStoredWalk : public ::testing::Test { };

using Kinds = ::testing::Types<PageKind, PhotoElementKind, TextElementKind, DesignElementKind>;

struct KindName {
    template <class Kind> static std::string GetName(int) { return Kind::name; }
};

TYPED_TEST_SUITE(KvCartSameStoredWalk, Kinds, KindName);

} // namespace

// Every stored value of every item counts: each is changed in turn in the
// stored form of a fully set item, read back (with the values the
// application's reader leaves behind), and the comparison must agree with
// the texts of the two items' copies, both ways round. A member the stored
// form gains tomorrow is changed by this walk too.
TYPED_TEST(KvCartSameStoredWalk, AgreesWithTheStoredTextOnEveryValue)
{
    using Item = typename TypeParam::Item;
    using KvCartSameStored::same;
    const Item item = TypeParam::fixture();
    const Json stored = item.toJson();
    const std::string text = copiedText(item);
    std::vector<Json::json_pointer> paths;
    // The paths come from what the writer produced, so no member is named in this test. A null
    // among them would be pointless to walk, since changedValues offers just null for it; the
    // check below names each such path and carries on, so one run reports them all.
    collectPaths(stored, Json::json_pointer(), paths);
    for (const auto &path : paths)
        EXPECT_FALSE(stored.at(path).is_null()) << path.to_string() << " is not set in the fixture";

    EXPECT_TRUE(same(item, item));
    // The item read back has layouts, boxes and styles of its own, so this holds only if same
    // looks at what the pointers lead to and not at the pointers themselves.
    EXPECT_TRUE(same(item, TypeParam::read(stored)));
    // An item is alike its own copy, though the application's reader leaves
    // some values behind (see the kinds' readers).
    const Item copy = Item::fromJson(stored);
    EXPECT_TRUE(same(item, copy));
    EXPECT_TRUE(same(copy, item));
    // A copy reads back as itself: the cart keeps a held copy's text for
    // the copies made of it.
    EXPECT_EQ(copiedText(copy), kvjson::dumpCompact(copy.toJson()));

    size_t leaves = 0;
    size_t differing = 0;
    for (const auto &path : paths) {
        const Json &value = stored.at(path);
        leaves += value.is_primitive();
        for (const Json &changed : changedValues(value)) {
            Json other = stored;
            // Applied to a fresh copy of the stored form, so exactly one node differs from the
            // fixture and a failure message points at its cause.
            other[path] = changed;
            std::optional<Item> read;
            try {
                // The read alone stands inside the try. An exception thrown by copiedText or same
                // is therefore a test failure and is not passed over as a refused value.
                read = TypeParam::read(other);
            } catch (const std::exception &) {
                continue; // a value the reader refuses
            }
            // Whether the items should be alike is taken from the texts, not from the fact that a
            // value was changed, because the reader may turn the changed value into the one it
            // replaced or drop it.
            const bool alike = copiedText(*read) == text;
            differing += !alike;
            EXPECT_EQ(same(item, *read), alike) << path.to_string() << " = " << changed.dump();
            EXPECT_EQ(same(*read, item), alike) << path.to_string() << " = " << changed.dump() << ", reversed";
        }
    }
    // Guards against an empty success: if the reader refused nearly all values, or the texts
    // hardly reacted to them, the comparisons above would pass while testing little. Changes are
    // counted, not leaves, and one leaf can supply several: with 101 leaves the halved count is
    // 50, so at least 51 changes must alter the text.
    EXPECT_GT(differing, leaves / 2);
}

namespace {

// The std::function hides which kind a case belongs to, so pages, photos, texts and designs fit in
// one table.
struct FormCase {
    const char *name;
    // Written by hand and checked against the texts as well as against same, so a wrong entry in
    // the table can be told from a wrong comparison.
    bool storedAlike;
    std::function<std::pair<bool, std::string>(bool)> compare;
};

// The fixture of a kind twice, each copy changed its own way: whether they
// are the same (both ways round), and the two stored texts when they differ.
template <class Kind>
std::function<std::pair<bool, std::string>(bool)> twoForms(std::function<void(typename Kind::Item &)> changeA,
                                                           std::function<void(typename Kind::Item &)> changeB)
{
    // The changes are captured by copy because the returned function outlives this call;
    // references to the parameters would dangle by the time the table is run.
    return [=](bool reversed) {
        // Both sides are built anew on each call instead of one being copied from the other, so
        // their layouts, boxes and styles are separate objects. A change to one cannot reach the
        // other, and the reversed run does not start from items already altered.
        typename Kind::Item a = Kind::fixture();
        typename Kind::Item b = Kind::fixture();
        changeA(a);
        changeB(b);
        const bool same = reversed ? KvCartSameStored::same(b, a) : KvCartSameStored::same(a, b);
        const std::string ta = copiedText(a);
        const std::string tb = copiedText(b);
        // The newline keeps the joined text from ever being empty, so an empty string can stand
        // for equal texts.
        return std::pair{same, ta == tb ? std::string() : ta + "\n" + tb};
    };
}

} // namespace

// Members the readers never leave unset, so the walk cannot reach these
// forms: each pair is alike exactly when its copies' texts are equal.
TEST(KvCartSameStored, UnsetMembersCountAsTheyAreWritten)
{
    using Page = ComposerPageModel;
    using Photo = KvPhotoComposer;
    using Text = KvTextComposer;
    // Generic so that it fits the change function of any kind. A case that uses it compares the
    // altered item with the fixture's own values.
    const auto none = [](auto &) {};
    const std::vector<FormCase> cases = {
        {"page without a layout, page with an empty one", false,
         twoForms<PageKind>([](Page &p) { p.elements = nullptr; },
                            [](Page &p) { p.elements = std::make_shared<LayoutOfPage>(); })},
        {"layout box list null, empty", true,
         twoForms<PageKind>([](Page &p) { p.elements->masks = nullptr; },
                            [](Page &p) { p.elements->masks = std::make_shared<ElmentDimensionList>(); })},
        {"layout box list null, one box", false,
         twoForms<PageKind>([](Page &p) { p.elements->masks = nullptr; }, none)},
        {"page without a margin cut, page with an empty one", false,
         twoForms<PageKind>([](Page &p) { p.margin_cut = nullptr; },
                            [](Page &p) { p.margin_cut = std::make_shared<MarginCut>(); })},
        {"background opacities unset, 1.0", true,
         twoForms<PageKind>(
             [](Page &p) {
                 // An unset opacity counts as 1.0, fully opaque, and not as 0.0, unlike the
                 // integer and text members whose unset form equals 0 or the empty text.
                 p.elements->opacity_background.reset();
                 p.elements->opacity_background_sx.reset();
                 p.elements->opacity_background_dx.reset();
             },
             [](Page &p) {
                 p.elements->opacity_background = 1.0;
                 p.elements->opacity_background_sx = 1.0;
                 p.elements->opacity_background_dx = 1.0;
             })},
        {"background opacity unset, 0.5", false,
         twoForms<PageKind>([](Page &p) { p.elements->opacity_background.reset(); }, none)},
        {"layout checksum unset, empty", true,
         twoForms<PageKind>([](Page &p) { p.elements->md5_guid.reset(); },
                            [](Page &p) { p.elements->md5_guid = QString(); })},
        {"box type unset, 0", true,
         twoForms<PageKind>([](Page &p) { p.designs[0]->elementType.reset(); },
                            [](Page &p) { p.designs[0]->elementType = 0; })},
        {"box without a style, with an empty one", false,
         twoForms<PageKind>([](Page &p) { p.designs[0]->textProperties = nullptr; },
                            [](Page &p) { p.designs[0]->textProperties = std::make_shared<TextProperties>(); })},
        {"style upright flag unset, 0", true,
         twoForms<PageKind>([](Page &p) { p.designs[0]->textProperties->font_style.reset(); }, none)},
        {"style size list unset, empty", true,
         twoForms<TextElementKind>([](Text &t) { t.textProperties->font_size_list.reset(); },
                                   [](Text &t) { t.textProperties->font_size_list.emplace(); })},
        {"style alignment unset, 0", true,
         twoForms<TextElementKind>([](Text &t) { t.textProperties->text_align.reset(); },
                                   [](Text &t) { t.textProperties->text_align = 0; })},
        {"text without a style, with an empty one", true,
         twoForms<TextElementKind>([](Text &t) { t.textProperties = nullptr; },
                                   [](Text &t) { t.textProperties = std::make_shared<TextProperties>(); })},
        {"text placeholder, empty text", true,
         twoForms<TextElementKind>([](Text &t) { t.text = KvTextComposer::placeholder; },
                                   [](Text &t) { t.text.clear(); })},
        {"text effects (never written)", true,
         twoForms<TextElementKind>([](Text &t) { t.kvEffectProperties = KvEffectProperties(); }, none)},
        {"multiple selection (never stored)", true,
         twoForms<TextElementKind>([](Text &t) { t.isMultiSelected = 1; }, none)},
        {"photo quality mark unset, 0", true,
         twoForms<PhotoElementKind>([](Photo &p) { p.checkQuality.reset(); }, [](Photo &p) { p.checkQuality = 0; })},
        {"photo unfiltered path unset, empty", true,
         twoForms<PhotoElementKind>([](Photo &p) { p.fullPathNoFilter_TMB_CROPPED.reset(); },
                                    [](Photo &p) { p.fullPathNoFilter_TMB_CROPPED = QString(); })},
        {"photo unfiltered path unset, set", false,
         twoForms<PhotoElementKind>([](Photo &p) { p.fullPathNoFilter_TMB.reset(); }, none)},
        {"photo without effects, with empty ones", false,
         twoForms<PhotoElementKind>([](Photo &p) { p.kvEffectProperties.reset(); },
                                    [](Photo &p) { p.kvEffectProperties = KvEffectProperties(); })},
        {"photo shadow blur (never written)", true,
         twoForms<PhotoElementKind>([](Photo &p) { p.kvEffectProperties->boxShadowBlur = 5.0; }, none)},
        {"photo shadow size (not read back)", true,
         twoForms<PhotoElementKind>([](Photo &p) { p.kvEffectProperties->boxShadowSize.reset(); }, none)},
        {"photo border width unset, 0.0", true,
         twoForms<PhotoElementKind>([](Photo &p) { p.kvEffectProperties->borderWidth.reset(); },
                                    [](Photo &p) { p.kvEffectProperties->borderWidth = 0.0; })},
        {"photo border width unset, -0.0", false,
         twoForms<PhotoElementKind>([](Photo &p) { p.kvEffectProperties->borderWidth.reset(); },
                                    [](Photo &p) { p.kvEffectProperties->borderWidth = -0.0; })},
        {"photo's element identifier and date unset, empty", true,
         twoForms<PhotoElementKind>(
             [](Photo &p) {
                 // These three share one case because unset and empty end up as the same text for
                 // each. V_O_Q is kept out of it: its two forms stay different, as the next case
                 // expects.
                 p.kvPhoto.guidInComposer.reset();
                 p.kvPhoto.dateByExif.reset();
                 p.kvPhoto.FullPathCrop_TMB.reset();
             },
             [](Photo &p) {
                 p.kvPhoto.guidInComposer = QString();
                 p.kvPhoto.dateByExif = QString();
                 p.kvPhoto.FullPathCrop_TMB = QString();
             })},
        {"photo's orientation unset, empty", false,
         twoForms<PhotoElementKind>([](Photo &p) { p.kvPhoto.V_O_Q.reset(); },
                                    [](Photo &p) { p.kvPhoto.V_O_Q = QString(); })},
        {"layout kind and backgrounds unset, 0 and empty", true,
         twoForms<PageKind>(
             [](Page &p) {
                 p.elements->type_layout.reset();
                 p.elements->element_background.reset();
                 p.elements->icon_url.reset();
             },
             [](Page &p) {
                 p.elements->type_layout = 0;
                 p.elements->element_background = QString();
                 p.elements->icon_url = QString();
             })},
        {"design type (told to the reader)", true,
         twoForms<DesignElementKind>([](KvClipartComposer &c) { c.itemsDetailDesign.id_design_type = 2; }, none)},
    };
    for (const FormCase &c : cases) {
        // The binding keeps same's answer next to the texts, which are shown when the table's
        // expectation about them fails.
        const auto [same, texts] = c.compare(false);
        EXPECT_EQ(texts.empty(), c.storedAlike) << c.name << "\n" << texts;
        EXPECT_EQ(same, c.storedAlike) << c.name;
        // Runs the case again with the arguments to same swapped. The texts are not checked a
        // second time, since the order does not affect whether they are equal.
        EXPECT_EQ(c.compare(true).first, c.storedAlike) << c.name << ", reversed";
    }
}
