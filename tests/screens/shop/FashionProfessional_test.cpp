/*
 * Drives the garment screen and the professional-cover screen through the fixture's navigator,
 * with replies that come from the lab or are scripted for one call. The tests open a screen, wait
 * until its loading ends, act through its tap and choose methods or its button, then check what it
 * shows and what it passes on. A garment opened for the first time ends in a hand-over kept in
 * ShopHandOver's static members, while a reopened one returns its list to whoever awaits it. The
 * professional screen also writes the static breadcrumb holders, from which its named route can
 * build it again. Scripted replies must be queued before the push that uses them.
 */
#include "screens/shop/ShopFixture.h"

#include "composer/optionScreens/OptionsFashionScreen.h"
#include "composer/optionScreens/OptionsProfessionalScreen.h"
#include "composer/optionScreens/ThemesProductScreen.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "services/EndpointCall.h"
#include "support/KvTextFit.h"
#include "widgets/KvNavigate.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

class FashionProfessionalTest : public ShopTest {
protected:
    // Takes the model from the service call rather than building it by hand, so the screens under
    // test get the same parsed data as in the program.
    ProductDetailsModel product(qint64 id) { return runTask(EndpointCall::doGetProductDetails(id, "category")); }
    // Builds the screen on the first variation of product 301, which must therefore have one.
    // Without a previous list the screen starts as a first use; with one it is reopened on those
    // choices. The screen comes back unpushed, and the caller has to open it.
    OptionsFashionScreen *garment(std::optional<std::vector<FashionItem>> previous = std::nullopt)
    {
        const ProductDetailsModel p = product(301);
        auto *s = new OptionsFashionScreen({p.variations[0], p, std::move(previous)});
        return s;
    }
    // Turns each item into "key=value" in list order, so one comparison covers both content and
    // position. An absent key or value becomes empty text: a lone key TAGLIA gives "TAGLIA=".
    static QStringList values(const std::vector<FashionItem> &items)
    {
        QStringList out;
        for (const auto &i : items)
            out << i.key.value_or(QString()) + "=" + i.value.value_or(QString());
        return out;
    }
};

TEST_F(FashionProfessionalTest, GarmentFirstUseShowsChipsPreviewsAndGoesOn)
{
    OptionsFashionScreen *s = garment();
    nav->push(s);
    // The choices arrive asynchronously; chips and previews can be checked only once loading is
    // over.
    ASSERT_TRUE(waitFor([&] { return !s->isLoading(); }));
    EXPECT_EQ(s->footerText(), QStringLiteral("Inizia a creare"));
    EXPECT_EQ(s->findChildren<QPushButton *>("sizeChip").size(), int(s->choices().sizes().size()));
    EXPECT_GT(s->choices().sizes().size(), 1u);
    EXPECT_FALSE(s->findChildren<QRadioButton *>("frontOption").isEmpty());
    EXPECT_FALSE(s->findChildren<QRadioButton *>("backOption").isEmpty());

    // Index 2 stands for "blu" here, as the value read after the size change confirms. The
    // preview's ground has to follow the tap at once, since nothing is awaited in between.
    s->tapColour(2);
    const QColor blue = *FashionChoices::colourOf(*s->choices().colour());
    EXPECT_EQ(s->preview(true)->ground(), blue);
    const QString front = s->preview(true)->address();
    // The file name joins the variant, the side and the chosen print's value: a front print with
    // value 7 gives 3011-FRONTE-7.png.
    EXPECT_TRUE(front.endsWith(QStringLiteral("/image/gadget/t-shirt/composer/3011-FRONTE-")
                               + *s->choices().front()->value + QStringLiteral(".png")))
        << front.toStdString();
    EXPECT_TRUE(front.startsWith(KvSettings::current().imageHost));

    // The size is changed after the colour on purpose: the earlier colour has to survive it.
    s->tapSize(1);
    EXPECT_EQ(s->choices().colour()->value, QStringLiteral("blu")) << "the colour is kept by key and value";
    s->findChild<QPushButton *>("fashionButton")->click();
    // There is no wait after the click, so the hand-over must be recorded before click() returns.
    ASSERT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::ChooseSource);
    const ChooseSourceRequest &r = *ShopHandOver::lastChooseSource;
    ASSERT_TRUE(r.fashion);
    const QStringList keys = values(*r.fashion);
    // The list's order is part of the contract: size, colour, front print, back print. Asserting
    // the count first keeps the indexing below within bounds.
    ASSERT_EQ(keys.size(), 4);
    EXPECT_TRUE(keys[0].startsWith("TAGLIA="));
    EXPECT_EQ(keys[1], QStringLiteral("COLORE=blu"));
    EXPECT_TRUE(keys[2].startsWith("PAGINA1="));
    EXPECT_TRUE(keys[3].startsWith("PAGINA2="));
    // A garment request carries its choices in the fashion list alone; the fields of the other
    // roads stay unset.
    EXPECT_FALSE(r.option || r.theme || r.subThemes);
}

// In every window customers get, each side's print options lie under its
// preview, not over its lower edge: a short window shortens the options'
// list, which scrolls.
TEST_F(FashionProfessionalTest, GarmentPrintOptionsLieUnderTheirPreviewInEveryWindow)
{
    for (const QSize size : kvfit::windowSizes()) {
        SCOPED_TRACE(size.width());
        // Window and navigator both get the size before the screen exists, so its first layout
        // already uses it.
        window->resize(size);
        nav->resize(size);
        OptionsFashionScreen *s = garment();
        nav->push(s);
        ASSERT_TRUE(waitFor([&] { return !s->isLoading(); }));
        // Qt posts layout changes as events. Delivering them now makes the geometry read below
        // final instead of that of an earlier pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const bool front : {true, false}) {
            const QWidget *preview = s->preview(front);
            const auto options = s->findChildren<QRadioButton *>(front ? "frontOption" : "backOption");
            ASSERT_FALSE(options.isEmpty());
            // Both edges are mapped into the screen's coordinates, as the widgets have different
            // parents. A point at y = height() is the first row below the preview: one 300 high
            // starting at 40 ends at 340, and the list may start at 340 or lower.
            const int previewBottom = preview->mapTo(s, QPoint(0, preview->height())).y();
            const QWidget *list = options.first()->parentWidget()->parentWidget(); // the list's viewport
            EXPECT_GE(list->mapTo(s, QPoint(0, 0)).y(), previewBottom) << (front ? "front" : "back");
            EXPECT_GE(list->height(), options.first()->height()) << "the list shows at least one option";
        }
        nav->pop();
        // Carries out deletions posted by the pop now, so that a popped screen does not linger
        // into the next window size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FashionProfessionalTest, GarmentReopenedReturnsTheNewSizeAndColourWithThePreviousPrints)
{
    FashionItem size, colour, front, back;
    size.id = 4;
    size.key = QStringLiteral("TAGLIA");
    size.value = QStringLiteral("XL");
    colour.id = 42;
    colour.key = QStringLiteral("COLORE");
    colour.value = QStringLiteral("nero");
    // The colour travels as a decimal ARGB number: 4278190080 is 0xFF000000, opaque black, which
    // the preview's ground is compared with below.
    colour.color = QStringLiteral("4278190080");
    // The prints' ids, 900 and 901, are checked in the result to show that the very items passed
    // in come back.
    front.id = 900;
    front.key = QStringLiteral("PAGINA1");
    front.value = QStringLiteral("7");
    back.id = 901;
    back.key = QStringLiteral("PAGINA2");
    back.value = QStringLiteral("8");
    OptionsFashionScreen *s = garment(std::vector<FashionItem>{size, colour, front, back});
    QVariant result;
    bool done = false;
    // Opened through awaitResult because a reopened garment answers its caller: done turns true
    // once the result is there.
    auto running = awaitResult(nav, s, &result, &done);
    ASSERT_TRUE(waitFor([&] { return !s->isLoading(); }));
    EXPECT_EQ(s->footerText(), QStringLiteral("Continua"));
    // The previous prints are fixed, so no print options are offered and the previews use their
    // values, 7 and 8.
    EXPECT_TRUE(s->findChildren<QRadioButton *>("frontOption").isEmpty());
    EXPECT_TRUE(s->preview(true)->address().endsWith(QStringLiteral("3011-FRONTE-7.png")));
    EXPECT_TRUE(s->preview(false)->address().endsWith(QStringLiteral("3011-RETRO-8.png")));
    EXPECT_EQ(s->preview(true)->ground(), QColor::fromRgba(0xFF000000));

    s->tapSize(0);
    s->findChild<QPushButton *>("fashionButton")->click();
    ASSERT_TRUE(waitFor([&] { return done; }));
    // QVariant yields an empty vector when it holds another type, so the count check below also
    // catches a wrong result type.
    const auto list = result.value<std::vector<FashionItem>>();
    const QStringList keys = values(list);
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys[0], QStringLiteral("TAGLIA=S"));
    EXPECT_EQ(keys[1], QStringLiteral("COLORE=nero"));
    EXPECT_EQ(list[2].id, 900);
    EXPECT_EQ(list[3].id, 901);
    // A reopened garment returns its list and must not start the choice of photos again.
    EXPECT_EQ(ShopHandOver::lastTarget, ShopHandOver::Target::None);
}

TEST_F(FashionProfessionalTest, GarmentWithOneSizeSaysSoAndAFailedDesignSaysWhy)
{
    // One size with no colours or prints under it: the screen shows a label in place of chips, and
    // the choices consist of that size alone.
    Json design = {
        {"code", 200}, {"message", "OK"}, {"fashion_data", {{{"id", 1}, {"key", "TAGLIA"}, {"value", "Unica"}}}}};
    lab->scriptOnce("get_product_design", FakeLab::Script::reply(design));
    OptionsFashionScreen *single = garment();
    nav->push(single);
    ASSERT_TRUE(waitFor([&] { return !single->isLoading(); }));
    ASSERT_TRUE(single->singleSizeLabel());
    EXPECT_EQ(single->singleSizeLabel()->text(), QStringLiteral("taglia unica"));
    EXPECT_EQ(single->choices().choiceList().size(), 1u);

    // The reply reports success, but the field holds text instead of a list. The failure thus
    // arises while reading it, and the dialog has to name the field.
    lab->scriptOnce("get_product_design", FakeLab::Script::reply({{"code", 200}, {"fashion_data", "broken"}}));
    OptionsFashionScreen *broken = garment();
    nav->push(broken);
    ASSERT_TRUE(waitFor([&] { return broken->hasFailed(); }));
    EXPECT_FALSE(broken->isLoading());
    EXPECT_TRUE(dialogText().contains(QStringLiteral("fashion_data")));
    // With no choices loaded there is nothing to go on with, so the button exists but stays
    // hidden.
    EXPECT_FALSE(broken->findChild<QPushButton *>("fashionButton")->isVisible());
}

TEST_F(FashionProfessionalTest, ProfessionalCardsOneCoverAtATime)
{
    const ProductDetailsModel album = product(501);
    auto *s = new OptionsProfessionalScreen({std::make_shared<KvPhotoList>(), album.childrens[0], album});
    nav->push(s);
    ASSERT_TRUE(waitFor([&] { return s->isDone(); }));
    ASSERT_EQ(s->cards().size(), 2u);
    EXPECT_EQ(StaticBreadCrumpManager::categoryModel.id, 510);
    EXPECT_EQ(StaticBreadCrumpManager::product.id, 501);
    EXPECT_EQ(StaticBreadCrumpManager::listRoute.last().name, QStringLiteral("Opzioni"));
    AppInputDropDown *a = s->coverChooser(0);
    ASSERT_TRUE(a);
    // The placeholder takes index 0 and the two covers follow, so index 2 selects variation 5112.
    EXPECT_EQ(a->combo()->count(), 3);
    EXPECT_EQ(a->combo()->itemText(0), QStringLiteral("Seleziona la copertina"));

    s->goToScreen(0);
    EXPECT_TRUE(dialogText().contains(OptionsProfessionalScreen::noCoverTitle));
    // Each dialog is closed before the next step, so that later text checks cannot match an old
    // one.
    closeDialogs();

    s->chooseCover(0, 2);
    EXPECT_EQ(s->cards()[0].selectedVariation->idProduct, 5112);
    s->chooseCover(0, 0); // choosing the placeholder keeps the cover
    EXPECT_EQ(s->cards()[0].selectedVariation->idProduct, 5112);
    // Only one card holds a cover at a time: choosing on the second resets the first to the
    // placeholder, whose idProduct is 0.
    s->chooseCover(1, 1);
    EXPECT_EQ(s->cards()[0].selectedVariation->idProduct, 0) << "card A falls back to its first entry";
    EXPECT_EQ(s->coverChooser(0)->combo()->currentIndex(), 0);
    // After the reset the first card is refused again, just as before any choice.
    s->goToScreen(0);
    EXPECT_TRUE(dialogText().contains(OptionsProfessionalScreen::noCoverText));
    closeDialogs();

    s->goToScreen(1);
    auto *themes = top<ThemesProductScreen>();
    ASSERT_TRUE(themes);
    EXPECT_EQ(themes->variant().idProduct, 5121);

    // The named route rebuilds the screen from the stored holders.
    auto *again = qobject_cast<OptionsProfessionalScreen *>(nav->pushNamed(KvRoutes::optionsProfessional));
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitFor([&] { return again->isDone(); }));
    EXPECT_EQ(again->cards().size(), 2u);
}

TEST_F(FashionProfessionalTest, ProfessionalCardsShowAsTheyArrive)
{
    const ProductDetailsModel album = product(501);
    // Scripts are used up in call order. The plain first entry takes the first get_product call,
    // so that the delay falls on the second. The album is fetched before, so it cannot consume
    // either.
    lab->scriptOnce("get_product", FakeLab::Script());
    lab->scriptOnce("get_product", FakeLab::Script::delay(1500));
    auto *s = new OptionsProfessionalScreen({std::make_shared<KvPhotoList>(), album.childrens[0], album});
    nav->push(s);
    ASSERT_TRUE(waitFor([&] { return s->cards().size() == 1; }));
    EXPECT_FALSE(s->isDone());
    EXPECT_TRUE(s->findChild<QWidget *>("professionalCards")->isVisible()) << "the first card shows at once";
    // The first card can be worked with while the second loads.
    s->chooseCover(0, 1);
    EXPECT_EQ(s->cards()[0].selectedVariation->idProduct, 5111);
    ASSERT_TRUE(waitFor([&] { return s->isDone(); }));
    EXPECT_EQ(s->cards().size(), 2u);
    // The second card's arrival must not rebuild the first and lose its cover.
    EXPECT_EQ(s->cards()[0].selectedVariation->idProduct, 5111);
}

TEST_F(FashionProfessionalTest, ProfessionalWithoutCoversOrProducts)
{
    const ProductDetailsModel album = product(501);
    auto *s = new OptionsProfessionalScreen({std::make_shared<KvPhotoList>(), album.childrens[1], album});
    nav->push(s);
    ASSERT_TRUE(waitFor([&] { return s->isDone(); }));
    ASSERT_EQ(s->cards().size(), 1u);
    // Only the placeholder is listed, so this card can never pass the cover check.
    EXPECT_EQ(s->coverChooser(0)->combo()->count(), 1);
    s->goToScreen(0);
    EXPECT_TRUE(dialogText().contains(OptionsProfessionalScreen::noCoverTitle));
    closeDialogs();

    // A category without products still finishes loading, with the empty text instead of cards.
    CategoryModel empty;
    empty.id = 999;
    auto *none = new OptionsProfessionalScreen({std::make_shared<KvPhotoList>(), empty, album});
    nav->push(none);
    ASSERT_TRUE(waitFor([&] { return none->isDone(); }));
    EXPECT_TRUE(none->cards().empty());
    EXPECT_TRUE(none->showsEmptyText());

    // A refused request ends in the same empty state, so the server's message in the dialog is
    // what tells the two apart.
    lab->scriptOnce("get_categories", FakeLab::Script::reply({{"code", -101}, {"message", "Formato sconosciuto"}}));
    auto *failing = new OptionsProfessionalScreen({std::make_shared<KvPhotoList>(), empty, album});
    nav->push(failing);
    ASSERT_TRUE(waitFor([&] { return failing->isDone(); }));
    EXPECT_TRUE(failing->showsEmptyText());
    EXPECT_TRUE(dialogText().contains(QStringLiteral("Formato sconosciuto")));
}

} // namespace
