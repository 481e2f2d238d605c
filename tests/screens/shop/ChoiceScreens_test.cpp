/*
 * Checks the screens on which a customer picks a theme, its backgrounds, an option or a mandatory
 * product on the way to the photo source. The tests fetch a product and variant from the fake lab,
 * push a screen, let it load its design, then tap and compare what was handed over. ShopHandOver
 * keeps the last target and request in static state, so it has to be reset before expecting no
 * hand-over after an earlier one. A scripted design answers a single request and must be queued
 * before the screen that is to use it is pushed.
 */
#include "screens/shop/ShopFixture.h"

#include "composer/optionScreens/OptionsProductScreen.h"
#include "composer/optionScreens/SubThemesProductScreen.h"
#include "composer/optionScreens/ThemesProductScreen.h"
#include "screens/ChooseSource.h"
#include "screens/widgets/product/KvTileGrid.h"
#include "screens/widgets/product/ShopWidgets.h"
#include "services/EndpointCall.h"

#include <QStackedWidget>

namespace {

class ChoiceScreensTest : public ShopTest {
protected:
    // Fetches the details anew on each call, and variant() goes through it, so both need a lab
    // that can be reached.
    ProductDetailsModel product(qint64 id) { return runTask(EndpointCall::doGetProductDetails(id, "category")); }
    ProductVariationsModel variant(qint64 productId, qint64 variantId)
    {
        for (const auto &v : product(productId).variations)
            if (v.idProduct == variantId)
                return v;
        // A function that returns a value cannot use ASSERT, so the failure is recorded and the
        // test goes on with a default variant.
        ADD_FAILURE() << "no variant " << variantId;
        return {};
    }
    void serveDesign(const Json &design)
    {
        // Works on a copy and adds the success code and message, so callers give only the fields
        // of the design they care about.
        Json reply = design;
        reply["code"] = 200;
        reply["message"] = "OK";
        lab->scriptOnce("get_product_design", FakeLab::Script::reply(reply));
    }
    ThemeModel themeWith(int backgrounds)
    {
        ThemeModel t;
        t.name = QStringLiteral("Natale");
        // Ids count from 100 and picture names from 1, while the tests compare positions from 0.
        // For themeWith(3) the ids are 100 to 102 and the positions 0 to 2, so a mix-up of the two
        // shows.
        for (int i = 0; i < backgrounds; ++i)
            t.backgrounds.emplace_back(100 + i, QStringLiteral("/image/themes/natale-%1.png").arg(i + 1));
        return t;
    }
    // Keeps the order of the list, which lets the tests check the order of selection too. Every
    // entry must have its index set, because it is dereferenced without a check.
    static std::vector<qint64> indexes(const std::vector<SubThemeDetails> &list)
    {
        std::vector<qint64> out;
        for (const auto &e : list)
            out.push_back(*e.index);
        return out;
    }
};

TEST_F(ChoiceScreensTest, ThemesSetTheLeastPhotosAndOpenTheSubThemes)
{
    auto *screen = new ThemesProductScreen({std::make_shared<KvPhotoList>(), product(102), variant(102, 1023)});
    nav->push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->isDone(); }));
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->variant().numMinPhotos, 24) << "12 pages that are not optional, first page at position 3";
    ASSERT_EQ(screen->grid()->model()->rowCount(), 4);
    EXPECT_TRUE(screen->grid()->isVisible());

    screen->tapTheme(3); // a theme without backgrounds opens nothing
    EXPECT_EQ(nav->top(), screen);
    screen->tapTheme(0);
    auto *sub = top<SubThemesProductScreen>();
    ASSERT_TRUE(sub);
    EXPECT_EQ(indexes(sub->selection().entries()), (std::vector<qint64>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(sub->findChild<QLabel *>("subThemesTitle")->text().endsWith(QStringLiteral("tema: Natale")));
    EXPECT_EQ(lab->requestsTo("get_product_design").size(), 1u);

    // Coming back shows the same grid without a new request.
    nav->pop();
    EXPECT_EQ(nav->top(), screen);
    EXPECT_EQ(lab->requestsTo("get_product_design").size(), 1u);
}

TEST_F(ChoiceScreensTest, SkippingTheChoiceTakesTheFirstThemeWithAllItsBackgrounds)
{
    auto *screen = new ThemesProductScreen({std::make_shared<KvPhotoList>(), product(102), variant(102, 1022)});
    nav->push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->isDone(); }));
    ASSERT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::ChooseSource);
    // The request is dereferenced straight away; the ASSERT on the target above is what stops the
    // test first if nothing was handed over.
    const ChooseSourceRequest &r = *ShopHandOver::lastChooseSource;
    EXPECT_EQ(r.theme->name, QStringLiteral("Natale"));
    // Skipping hands over all eight backgrounds, unlike the sub-theme screen, which starts with
    // only the first five selected.
    EXPECT_EQ(indexes(*r.subThemes), (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(r.variant.numMinPhotos, 24);
    EXPECT_TRUE(r.folderProject.isEmpty());
    EXPECT_TRUE(r.photos->empty());
    EXPECT_FALSE(r.option);
    EXPECT_FALSE(r.fashion);
}

TEST_F(ChoiceScreensTest, ThemeFailuresAndTheMissingThemeList)
{
    struct Case {
        Json design;
        bool skip;
        bool failure;
        bool goesOn;
    };
    // The second and third rows differ in more than the list: an empty theme list leaves no first
    // theme to take and is a failure, while an absent one lets a skipped choice go on without a
    // theme.
    const Case cases[] = {
        {{{"pages", "wrong"}}, false, true, false},
        {{{"themes_backgrounds", Json::array()}}, true, true, false},
        {Json::object(), true, false, true}, // no theme list: on with no theme
        {Json::object(), false, false, false}, // an empty grid, title and back arrow
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.design.dump());
        // Without this the hand-over of the third row would still be there in the fourth, which
        // expects none.
        ShopHandOver::resetForTests();
        serveDesign(c.design);
        ProductVariationsModel v = variant(102, 1023);
        // A value the full design would not give: for this variant it sets 24, so a 7 at the end
        // shows that the screen left the number alone.
        v.numMinPhotos = 7;
        v.doNotWizardTema = c.skip ? 1 : 0;
        auto *screen = new ThemesProductScreen({std::make_shared<KvPhotoList>(), product(102), v});
        nav->push(screen);
        ASSERT_TRUE(waitFor([&] { return screen->isDone(); }));
        EXPECT_FALSE(screen->isLoading());
        EXPECT_EQ(dialogText().contains(ThemesProductScreen::unexpectedTitle), c.failure);
        EXPECT_EQ(ShopHandOver::lastTarget == ShopHandOver::Target::ChooseSource, c.goesOn);
        if (c.goesOn) {
            EXPECT_FALSE(ShopHandOver::lastChooseSource->theme);
            EXPECT_TRUE(ShopHandOver::lastChooseSource->subThemes->empty());
        }
        EXPECT_EQ(screen->variant().numMinPhotos, 7) << "no pages: the catalogue's value stays";
        closeDialogs();
    }
    // Two rows expect a failure, hence two log requests. They are waited for because they may
    // arrive after the screen is done.
    ASSERT_TRUE(waitForRequests("send_data_log", 2));
    EXPECT_NE(lab->requestsTo("send_data_log").back().body.find("-5666"), std::string::npos);
}

TEST_F(ChoiceScreensTest, ThemesOfflineAskNothingAndStopWaiting)
{
    // Built while the lab can still be reached, since product() and variant() make requests of
    // their own. Only then are the recorded requests cleared and the host made unreachable.
    ThemesProductScreen::Args args{std::make_shared<KvPhotoList>(), product(102), variant(102, 1023)};
    lab->clearRequests();
    reachability->hostResolves = false;
    auto *screen = new ThemesProductScreen(args);
    nav->push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->isDone(); }));
    EXPECT_FALSE(screen->isLoading());
    EXPECT_EQ(screen->grid()->model()->rowCount(), 0);
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Connessione internet")));
    EXPECT_TRUE(lab->requestsTo("get_product_design").empty());
}

TEST_F(ChoiceScreensTest, SubThemesSelectAllProseguiAndAutoContinue)
{
    auto *eight = new SubThemesProductScreen({variant(102, 1023), product(102), themeWith(8)});
    nav->push(eight);
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(10);
    EXPECT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::None);
    EXPECT_TRUE(eight->selectAllButton()->text().contains(QStringLiteral("Seleziona Tutti")));
    // The selection starts as 0, 1, 2, 3, 4. The first tap removes 2 and the second appends it at
    // the end, giving 0, 1, 3, 4, 2, and the hand-over must keep that order.
    eight->tapBackground(2);
    eight->tapBackground(2);
    EXPECT_EQ(indexes(eight->selection().entries()), (std::vector<qint64>{0, 1, 3, 4, 2}));
    EXPECT_TRUE(eight->grid()->tileModel()->tiles()[2].selected);
    EXPECT_FALSE(eight->grid()->tileModel()->tiles()[6].selected);
    eight->proseguiButton()->click();
    ASSERT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::ChooseSource);
    EXPECT_EQ(indexes(*ShopHandOver::lastChooseSource->subThemes), (std::vector<qint64>{0, 1, 3, 4, 2}));
    closeDialogs();

    // With five of eight selected the button still selects the rest. Its caption and action turn
    // to deselecting only once all eight are in.
    eight->selectAllButton()->click();
    EXPECT_EQ(eight->selection().entries().size(), 8u);
    EXPECT_TRUE(eight->selectAllButton()->text().contains(QStringLiteral("Deseleziona Tutti")));
    eight->selectAllButton()->click();
    EXPECT_TRUE(eight->selection().entries().empty());
    EXPECT_FALSE(eight->proseguiButton()->isEnabled());
    EXPECT_TRUE(eight->selectAllButton()->text().contains(QStringLiteral("Seleziona Tutti")));
    // The earlier hand-over is cleared, then prosegui() is called directly, past the disabled
    // button, to show that the method itself refuses an empty selection.
    ShopHandOver::resetForTests();
    eight->prosegui();
    EXPECT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::None);

    // Three backgrounds are within the first five, so all start selected and the caption already
    // offers to deselect. The screen must still wait for the customer.
    auto *three = new SubThemesProductScreen({variant(102, 1023), product(102), themeWith(3)});
    nav->push(three);
    // Nothing may happen here: a short look, not a wait for an event.
    QTest::qWait(10);
    EXPECT_EQ(three->selection().entries().size(), 3u);
    EXPECT_TRUE(three->selectAllButton()->text().contains(QStringLiteral("Deseleziona Tutti")));
    EXPECT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::None);

    // A single background leaves nothing to choose, so the screen goes on by itself. The target
    // was still None after the reset, so the wait can only end on this hand-over.
    auto *one = new SubThemesProductScreen({variant(102, 1023), product(102), themeWith(1)});
    nav->push(one);
    ASSERT_TRUE(waitFor([&] { return ShopHandOver::lastTarget == ShopHandOver::Target::ChooseSource; }));
    EXPECT_EQ(indexes(*ShopHandOver::lastChooseSource->subThemes), (std::vector<qint64>{0}));
}

TEST_F(ChoiceScreensTest, OptionChoiceGoesOnWithTheTappedOption)
{
    auto *screen = new OptionsProductScreen({variant(402, 4021), product(402), std::nullopt});
    nav->push(screen);
    EXPECT_FALSE(screen->createButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !screen->isLoading(); }));
    const auto &tiles = screen->grid()->tileModel()->tiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].title, QStringLiteral("Interno rosso"));
    EXPECT_EQ(tiles[3].title, QString()) << "an option without a name has an empty caption";
    EXPECT_TRUE(tiles[0].price.isEmpty());
    EXPECT_FALSE(tiles[0].picture.isEmpty());

    // Only one option can be chosen: the second tap moves the choice from the tile at 1 to the
    // tile at 2, whose id is 53.
    screen->tapOption(1);
    screen->tapOption(2);
    EXPECT_FALSE(screen->grid()->tileModel()->tiles()[1].selected);
    EXPECT_TRUE(screen->grid()->tileModel()->tiles()[2].selected);
    EXPECT_TRUE(screen->createButton()->isEnabled());
    screen->createButton()->click();
    ASSERT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::ChooseSource);
    EXPECT_EQ(ShopHandOver::lastChooseSource->option->id, 53);
    EXPECT_EQ(ShopHandOver::lastChooseSource->variant.idProduct, 4021);
    EXPECT_TRUE(top<ChooseSource>());
    EXPECT_EQ(nav->widget(nav->depth() - 2), screen) << "stays beneath the photo source";
}

TEST_F(ChoiceScreensTest, OptionChoiceFromTheEditorReturnsTheChoice)
{
    // Passing a current option makes the screen return its choice to whoever opened it instead of
    // handing over to the photo source. Id 52 is the tile at 1, selected without a tap.
    ProductOptionsModel current;
    current.id = 52;
    current.name = QStringLiteral("Interno blu");
    auto *screen = new OptionsProductScreen({variant(402, 4021), product(402), current});
    EXPECT_TRUE(screen->createButton()->isEnabled()) << "enabled from the first frame";
    // Both are filled through pointers while the screen is open, so they must outlive the wait.
    QVariant result;
    bool done = false;
    auto awaiting = awaitResult(nav, screen, &result, &done);
    ASSERT_TRUE(waitFor([&] { return !screen->isLoading(); }));
    EXPECT_TRUE(screen->grid()->tileModel()->tiles()[1].selected);
    screen->createButton()->click();
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(result.canConvert<ProductOptionsModel>());
    EXPECT_EQ(result.value<ProductOptionsModel>().id, 52);
    EXPECT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::None);

    // "Annulla" returns nothing, also while loading.
    auto *again = new OptionsProductScreen({variant(402, 4021), product(402), current});
    // Still true from the first screen, so it has to be cleared or the next wait would end at
    // once. The result still holds option 52, and the check at the end shows that cancelling
    // replaced it.
    done = false;
    auto cancelled = awaitResult(nav, again, &result, &done);
    again->cancelButton()->click();
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(result.isValid());
}

TEST_F(ChoiceScreensTest, MandatoryProductsComeFirstAndShowTheirPrices)
{
    auto *screen = new OptionsMandatoryScreen({variant(102, 1021), product(102), std::nullopt});
    nav->push(screen);
    ASSERT_TRUE(waitFor([&] { return !screen->isLoading(); }));
    const auto &tiles = screen->grid()->tileModel()->tiles();
    ASSERT_EQ(tiles.size(), 2u) << "the mandatory products, not the options";
    EXPECT_EQ(tiles[0].title, QStringLiteral("Cofanetto regalo"));
    EXPECT_EQ(tiles[1].price, QStringLiteral("€ 0,00"));
    EXPECT_FALSE(screen->createButton()->isEnabled());
    screen->tapOption(0);
    screen->createButton()->click();
    ASSERT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::ChooseSource);
    EXPECT_EQ(ShopHandOver::lastChooseSource->option->id, 31);

    // An empty mandatory list is an empty grid, options or not, and "Crea ora"
    // stays disabled.
    const Json paper = {{{"id", 1}, {"name", "Carta lucida"}, {"filestream", "AA=="}}};
    serveDesign({{"mandatory_products", Json::array()}, {"options", paper}});
    auto *empty = new OptionsMandatoryScreen({variant(102, 1021), product(102), std::nullopt});
    nav->push(empty);
    ASSERT_TRUE(waitFor([&] { return !empty->isLoading(); }));
    EXPECT_EQ(empty->grid()->model()->rowCount(), 0);
    // A tap on a tile that does not exist must be ignored and must not enable the button.
    empty->tapOption(0);
    EXPECT_FALSE(empty->createButton()->isEnabled());

    // Without a mandatory list the options are offered.
    serveDesign({{"options", paper}});
    auto *options = new OptionsMandatoryScreen({variant(102, 1021), product(102), std::nullopt});
    nav->push(options);
    ASSERT_TRUE(waitFor([&] { return !options->isLoading(); }));
    ASSERT_EQ(options->grid()->model()->rowCount(), 1);
    EXPECT_EQ(options->grid()->tileModel()->tiles()[0].title, QStringLiteral("Carta lucida"));
    EXPECT_FALSE(options->createButton()->isEnabled());
    options->tapOption(0);
    EXPECT_TRUE(options->createButton()->isEnabled());

    // Neither list: an empty grid; a failed design: the message too.
    serveDesign({{"pages", Json::array()}});
    auto *none = new OptionsMandatoryScreen({variant(102, 1021), product(102), std::nullopt});
    nav->push(none);
    ASSERT_TRUE(waitFor([&] { return !none->isLoading(); }));
    EXPECT_EQ(none->grid()->model()->rowCount(), 0);
    EXPECT_TRUE(dialogText().isEmpty());

    // Scripted directly, because serveDesign() would overwrite the code with 200 and turn the
    // failure into a success.
    lab->scriptOnce("get_product_design", FakeLab::Script::reply({{"code", -101}, {"message", "Design assente"}}));
    auto *failing = new OptionsMandatoryScreen({variant(102, 1021), product(102), std::nullopt});
    nav->push(failing);
    ASSERT_TRUE(waitFor([&] { return !failing->isLoading(); }));
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Design assente")));
    EXPECT_FALSE(failing->createButton()->isEnabled());
    // The earlier screens are still stacked, so cancelling uncovers the one pushed just before
    // this.
    failing->cancelButton()->click();
    EXPECT_EQ(nav->top(), none);
}

} // namespace
