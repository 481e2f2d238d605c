/*
 * Checks the logic behind the shop's option screens without a window or a lab. DesignReading takes
 * counts and lists out of a design's JSON, where an absent key, an empty list and a malformed
 * value have three different outcomes. SubThemeSelection and OptionSelection keep what the user
 * has picked, the first in order of picking. FashionChoices combines size, colour and prints of a
 * garment, where the colours on offer depend on the size. Small builders at the top of each group
 * make the data the tests share.
 */
#include "composer/optionScreens/ShopChoices.h"

#include <gtest/gtest.h>

namespace {

// The first optionalCount pages are optional. For pages(12, 2) that is 0 and 1; of the other ten,
// the odd ones say 0 and the even ones have no key, and both kinds must count as required.
Json pages(int count, int optionalCount)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json p = {{"description", "Pagina"}, {"index", i}, {"page_type", 1}, {"width", 100}, {"height", 100}};
        if (i < optionalCount)
            p["optional"] = 1;
        else if (i % 2)
            p["optional"] = 0; // the others leave it absent
        list.push_back(p);
    }
    return list;
}

TEST(DesignReadingTest, LeastPhotosCountPagesThatAreNotOptional)
{
    struct Case {
        Json design;
        std::optional<qint64> expected;
    };
    // pages(12, 2) has 12 - 2 = 10 required pages. A pos_first_page of 3 doubles that to 20, while
    // 1 or no key leaves 10. An empty page list gives 0, but an absent or null one gives no value
    // at all.
    const Case cases[] = {
        {{{"pages", pages(12, 2)}, {"pos_first_page", 3}}, 20},
        {{{"pages", pages(12, 2)}, {"pos_first_page", 1}}, 10},
        {{{"pages", pages(12, 2)}}, 10},
        {{{"pages", Json::array()}, {"pos_first_page", 3}}, 0},
        {{{"pos_first_page", 3}}, std::nullopt},
        {{{"pages", nullptr}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.design.dump());
        EXPECT_EQ(DesignReading::minimumPhotos(c.design), c.expected);
    }
    // A page of the wrong form fails the reading.
    EXPECT_ANY_THROW(DesignReading::minimumPhotos({{"pages", {{{"optional", "no"}}}}}));
    EXPECT_ANY_THROW(DesignReading::minimumPhotos({{"pages", {42}}}));
}

TEST(DesignReadingTest, ThemesAndListsAreAbsentOnlyWhenTheKeyIs)
{
    // A missing key gives no value. In the next call theme A lacks its backgrounds and is still
    // read, with an empty list.
    EXPECT_FALSE(DesignReading::themes(Json::object()));
    const auto themes = DesignReading::themes(
        {{"themes_backgrounds",
          {{{"name", "A"}}, {{"name", "B"}, {"backgrounds", {{{"id", 3}, {"background", "b.png"}}}}}}}});
    ASSERT_TRUE(themes);
    ASSERT_EQ(themes->size(), 2u);
    EXPECT_TRUE((*themes)[0].backgrounds.empty());
    EXPECT_EQ((*themes)[1].backgrounds[0].background, QStringLiteral("b.png"));
    EXPECT_ANY_THROW(DesignReading::themes({{"themes_backgrounds", "nope"}}));

    // An empty array is a list that is present, so the result holds a value and may be
    // dereferenced.
    const Json both = {{"options", {{{"id", 1}, {"filestream", ""}}}}, {"mandatory_products", Json::array()}};
    EXPECT_TRUE(DesignReading::optionList(both, "mandatory_products")->empty());
    EXPECT_EQ(DesignReading::optionList(both, "options")->size(), 1u);
    EXPECT_FALSE(DesignReading::optionList(Json::object(), "options"));
}

// Background i gets id 100 + i and the file name bg followed by i, so an index taken for an id
// shows up at once.
ThemeModel themeWith(int backgrounds)
{
    ThemeModel t;
    t.name = QStringLiteral("Tema");
    for (int i = 0; i < backgrounds; ++i)
        t.backgrounds.emplace_back(100 + i, QStringLiteral("bg%1.png").arg(i));
    return t;
}

// Returns the picked indexes in the order of the selection and checks on the way that an entry's
// background matches its index, so each call is also a consistency test.
std::vector<qint64> indexes(const SubThemeSelection &s)
{
    std::vector<qint64> out;
    for (const SubThemeDetails &e : s.entries()) {
        out.push_back(*e.index);
        EXPECT_EQ(e.themeBackground, s.theme().backgrounds[size_t(*e.index)]) << "each entry holds its own background";
    }
    return out;
}

TEST(SubThemeSelectionTest, PreselectionToggleOrderAndSelectAll)
{
    SubThemeSelection three(themeWith(3));
    // The argument is an upper limit on how many are selected: with three backgrounds a limit of 5
    // takes them all.
    three.selectAll(5);
    EXPECT_EQ(indexes(three), (std::vector<qint64>{0, 1, 2}));
    EXPECT_TRUE(three.allSelected());

    SubThemeSelection eight(themeWith(8));
    eight.selectAll(5);
    EXPECT_EQ(indexes(eight), (std::vector<qint64>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(eight.allSelected());
    // Removing 2 and adding it again moves it from the third place to the end, since new picks are
    // appended.
    eight.toggle(2, false);
    eight.toggle(2, true);
    EXPECT_EQ(indexes(eight), (std::vector<qint64>{0, 1, 3, 4, 2}));
    EXPECT_TRUE(eight.isSelected(2));
    EXPECT_FALSE(eight.isSelected(6));
    eight.toggle(6, true);
    eight.toggle(6, true); // never two entries for one background
    EXPECT_EQ(indexes(eight), (std::vector<qint64>{0, 1, 3, 4, 2, 6}));
    // A limit of 0 means no limit. The selection is also rebuilt in the theme's order, so the
    // earlier picking order is lost.
    eight.selectAll(0);
    EXPECT_EQ(indexes(eight), (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7}));
    // A limit above the number of backgrounds stops at the eight there are.
    eight.selectAll(99);
    EXPECT_EQ(eight.entries().size(), 8u);
    eight.clear();
    EXPECT_TRUE(eight.entries().empty());
    EXPECT_FALSE(eight.allSelected());
}

ProductOptionsModel option(qint64 id)
{
    ProductOptionsModel o;
    o.id = id;
    o.name = QStringLiteral("O%1").arg(id);
    return o;
}

TEST(OptionSelectionTest, OnlyOneFlaggedAndAPreselectionFlagsItsMatch)
{
    OptionSelection s;
    // The preselection comes before the list: the option is already the choice, and setList() then
    // flags the entry with the same id.
    s.preselect(option(2));
    EXPECT_TRUE(s.selection());
    s.setList({option(1), option(2), option(3)});
    EXPECT_EQ(std::count_if(s.list().begin(), s.list().end(), [](const auto &o) { return o.selected; }), 1);
    EXPECT_TRUE(s.list()[1].selected);
    // tap() takes a position, not an id: position 2 is the option with id 3.
    s.tap(2);
    EXPECT_FALSE(s.list()[1].selected);
    EXPECT_TRUE(s.list()[2].selected);
    EXPECT_EQ(s.selection()->id, 3);

    // A current option missing from the list stays the choice, unflagged.
    OptionSelection missing;
    missing.preselect(option(9));
    missing.setList({option(1)});
    EXPECT_FALSE(missing.list()[0].selected);
    EXPECT_EQ(missing.selection()->id, 9);
}

// A null color leaves the item's colour unset, which differs from passing an empty text.
FashionItem item(qint64 id, const char *key, const char *value, std::vector<FashionItem> nested = {},
                 const char *color = nullptr)
{
    FashionItem f;
    f.id = id;
    f.key = QString::fromLatin1(key);
    f.value = QString::fromLatin1(value);
    f.fashionItems = std::move(nested);
    if (color)
        f.color = QString::fromLatin1(color);
    return f;
}

// Colours are nested in their size, so red exists twice, as 11 under S and 21 under M, with the
// same key and value. The PAGINA1 items serve as fronts and the PAGINA2 item as back; ALTRO
// belongs to no group.
std::vector<FashionItem> garmentDesign()
{
    const FashionItem red = item(11, "COLORE", "rosso", {}, "4294901760");
    const FashionItem blue = item(12, "COLORE", "blu", {}, "0xFF0000FF");
    const FashionItem red2 = item(21, "COLORE", "rosso", {}, "4294901760");
    const FashionItem green = item(22, "COLORE", "verde", {}, "4278255360");
    return {item(1, "TAGLIA", "S", {red, blue}),
            item(2, "TAGLIA", "M", {red2, green}),
            item(5, "PAGINA1", "1"),
            item(6, "PAGINA1", "2"),
            item(7, "PAGINA2", "1"),
            item(8, "ALTRO", "x")};
}

TEST(FashionChoicesTest, ColourKeptByKeyAndValueAcrossSizes)
{
    FashionChoices c;
    // Without earlier choices the first entry of each group is chosen: S, its red, front 5 and
    // back 7.
    c.load(garmentDesign(), std::nullopt);
    EXPECT_EQ(c.size()->value, QStringLiteral("S"));
    EXPECT_EQ(c.colour()->id, 11);
    EXPECT_EQ(c.colours().size(), 2u);
    EXPECT_EQ(c.fronts().size(), 2u);
    EXPECT_EQ(c.front()->id, 5);
    EXPECT_EQ(c.back()->id, 7);

    c.tapSize(c.sizes()[1]); // M keeps red (same key and value), with M's colours
    EXPECT_EQ(c.colour()->id, 21);
    EXPECT_EQ(c.colours()[1].value, QStringLiteral("verde"));
    c.tapColour(c.colours()[1]);
    c.tapSize(c.sizes()[0]); // green is not among S's colours: the first one
    EXPECT_EQ(c.colour()->id, 11);

    // A size without colours leaves the colours alone.
    c.tapColour(c.colours()[1]);
    // Back on S the second colour is blue, id 12. The XL item is made on the spot and has no
    // nested colours, so blue stays chosen.
    c.tapSize(item(3, "TAGLIA", "XL"));
    EXPECT_EQ(c.size()->value, QStringLiteral("XL"));
    EXPECT_EQ(c.colour()->id, 12);

    c.tapFront(c.fronts()[1]);
    std::vector<qint64> ids;
    for (const FashionItem &f : c.choiceList())
        ids.push_back(*f.id);
    // The order is size, colour, front, back. The back was never tapped and keeps its default 7;
    // item 8 does not appear.
    EXPECT_EQ(ids, (std::vector<qint64>{3, 12, 6, 7}));
}

TEST(FashionChoicesTest, ReopenedOffersSizesAndColoursOnlyAndKeepsThePrints)
{
    FashionChoices c;
    const std::vector<FashionItem> previous = {item(2, "TAGLIA", "M"), item(22, "COLORE", "verde"),
                                               item(6, "PAGINA1", "2"), item(7, "PAGINA2", "1"),
                                               item(99, "ALTRO", "x")};
    // The earlier items carry no nested colours; they are matched against the design, which
    // supplies the colours of M and so finds green, id 22.
    c.load(garmentDesign(), previous);
    EXPECT_TRUE(c.fronts().empty());
    EXPECT_TRUE(c.backs().empty());
    EXPECT_EQ(c.sizes().size(), 2u);
    EXPECT_EQ(c.size()->id, 2);
    EXPECT_EQ(c.colour()->id, 22);
    c.tapSize(c.sizes()[0]); // S has no green: its first colour
    std::vector<qint64> ids;
    for (const FashionItem &f : c.choiceList())
        ids.push_back(*f.id);
    // Prints 6 and 7 come from the earlier choice although no fronts or backs are offered, and
    // they follow the new size and colour. The unrelated item 99 is dropped.
    EXPECT_EQ(ids, (std::vector<qint64>{1, 11, 6, 7}));

    FashionChoices single;
    single.load({item(1, "TAGLIA", "Unica")}, std::nullopt);
    // Parts the design does not have are left out of the list instead of appearing as empty items.
    ASSERT_EQ(single.choiceList().size(), 1u);
    EXPECT_EQ(single.choiceList()[0].value, QStringLiteral("Unica"));
}

TEST(FashionChoicesTest, ColoursAreArgbIntegersAndPreviewsNamedByVariantSideAndValue)
{
    struct Case {
        const char *text;
        std::optional<QRgb> argb;
    };
    // The number is read as 0xAARRGGBB, in decimal or with a 0x prefix in either case: 4294901760
    // equals 0xFFFF0000, opaque red. Text that is not a number, or is empty, gives no colour.
    const Case cases[] = {
        {"4294901760", 0xFFFF0000}, {"0xFFFF0000", 0xFFFF0000}, {"0XFF00FF00", 0xFF00FF00},
        {"255", 0x000000FF},        {"abc", std::nullopt},      {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto colour = FashionChoices::colourOf(item(1, "COLORE", "x", {}, c.text));
        // Fatal on purpose: past this point a colour that exists has an expected value to compare
        // with.
        ASSERT_EQ(colour.has_value(), c.argb.has_value());
        if (colour) {
            EXPECT_EQ(colour->rgba(), *c.argb);
        }
    }
    // 16777215 is 0x00FFFFFF: the three colour bytes are full and the alpha byte is 0.
    EXPECT_EQ(FashionChoices::colourOf(item(1, "COLORE", "x", {}, "16777215"))->alpha(), 0)
        << "a value below 2^24 is fully transparent";
    EXPECT_FALSE(FashionChoices::colourOf(FashionItem()));
    // The base may end in a slash or not; the address gets exactly one. The flag picks FRONTE or
    // RETRO, and the value closes the file name.
    EXPECT_EQ(FashionChoices::previewAddress(QStringLiteral("https://img.example/"), 4521, true, QStringLiteral("2")),
              QStringLiteral("https://img.example/image/gadget/t-shirt/composer/4521-FRONTE-2.png"));
    EXPECT_EQ(FashionChoices::previewAddress(QStringLiteral("https://img.example"), 4521, false, QStringLiteral("1")),
              QStringLiteral("https://img.example/image/gadget/t-shirt/composer/4521-RETRO-1.png"));
}

} // namespace
