// The styling panels' controllers, driven as tables without a window.

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/BordersPanelController.h"
#include "composer/stylePanels/ColorComposerPiker.h"
#include "composer/stylePanels/EditorHeaders.h"
#include "composer/stylePanels/EffectPanels.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/stylePanels/ShadowPanelController.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "composer/stylePanels/TextPanelController.h"
#include "support/KvTestReset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// One call of a controller's change callback. The element is shared, not copied, so its fields
// read later show its present state, not that at the time of the report.
struct Report {
    KvElementComposerPtr element;
    ElementUpdate kind;
};

// The controllers read the page, its dpi and its scale from DragDropComposer's static members, so
// a test sets them there. These are reset before and after each test so that no value reaches the
// next one. The test's page is the object in the shared list, and writing page->dpi or
// page->elements is enough to change what a controller sees.
class StyleControllersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvResetForTests();
        page = std::make_shared<ComposerPageModel>();
        DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>(ComposerPageList{page});
        DragDropComposer::indexCurrentPage = 0;
        DragDropComposer::scalePageComposer = 1.0;
    }
    void TearDown() override { kvResetForTests(); }

    auto recorder()
    {
        return [this](const KvElementComposerPtr &e, ElementUpdate kind) { reports.push_back({e, kind}); };
    }

    static KvPhotoComposerPtr photo(double w = 400, double h = 200)
    {
        auto p = std::make_shared<KvPhotoComposer>();
        p->GuIdInComposer = QStringLiteral("photo-1");
        p->width = w;
        p->height = h;
        return p;
    }

    ComposerPagePtr page;
    std::vector<Report> reports;
};

// Gives the swatch states their colours as a shown card does.
void showCard(ColorComposerPikerController &c, bool withTransparent)
{
    // States are filled by their own number, not by their place on the card. A state the card does
    // not offer keeps the colour it had, white on a new controller.
    for (const ColorComposerPiker::Swatch &s : ColorComposerPiker::layoutFor(withTransparent))
        c.swatchStates[size_t(s.state)].color = QColor::fromRgba(s.color);
}

} // namespace

// --- shared readers ----------------------------------------------------------------

TEST(StylePanelReaders, ColourTextsReadTolerantly)
{
    // Three digits are doubled, #fff giving FFFFFF. The two-digit FF is filled up with zeros on
    // the left to 0000FF. Without alpha digits the colour is opaque; eight digits carry alpha
    // first. From AB00FF00FF the last eight are 00FF00FF, so alpha is 0. Blanks inside the text
    // and a leading # or 0x are dropped.
    const struct {
        QString text;
        std::optional<QRgb> argb;
    } cases[] = {
        {QStringLiteral("#fff"), 0xFFFFFFFF},
        {QStringLiteral("00FF00"), 0xFF00FF00},
        {QStringLiteral("0x80FF0000"), 0x80FF0000},
        {QStringLiteral(" # 12 34 56 "), 0xFF123456},
        {QStringLiteral("FF"), 0xFF0000FF},
        {QStringLiteral("AB00FF00FF"), 0x00FF00FF}, // the last eight digits
        {QString(), std::nullopt},
        {QStringLiteral("zzzzzz"), std::nullopt},
        {QStringLiteral("#"), std::nullopt},
        {QString(201, QLatin1Char('F')), std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QColor> got = stylepanels::readColorText(c.text);
        ASSERT_EQ(got.has_value(), c.argb.has_value()) << c.text.left(20).toStdString();
        if (got) {
            EXPECT_EQ(got->rgba(), *c.argb) << c.text.toStdString();
        }
    }
    // Two hundred characters is the longest text accepted, 201 in the table being refused; the
    // last eight make opaque white.
    EXPECT_EQ(stylepanels::readColorText(QString(200, QLatin1Char('F')))->rgba(), 0xFFFFFFFFu);
}

TEST(StylePanelReaders, NumbersRefuseWhatIsNotFinite)
{
    EXPECT_EQ(stylepanels::readNumber(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(stylepanels::readNumber(QStringLiteral("-3")), -3);
    // The whole text must be one finite number: 12mm fails on its unit, and 1e999 is beyond the
    // range of a double, so it is refused like inf.
    for (const char *bad : {"", "x", "nan", "inf", "-inf", "1e999", "12mm"})
        EXPECT_FALSE(stylepanels::readNumber(QString::fromLatin1(bad))) << bad;
}

// --- colour card ---------------------------------------------------------------------

TEST(ColorPalette, SelectionFollowsTheSwatchColours)
{
    ColorComposerPikerController c;
    // Before the card was shown every state is white.
    c.SelectFromColor(Qt::white);
    EXPECT_EQ(c.selectedIndex(), 0);
    c.SelectFromColor(Qt::red);
    EXPECT_EQ(c.selectedIndex(), -1);

    showCard(c, false);
    c.SelectFromColor(QColor::fromRgba(0xFFFF0000));
    EXPECT_EQ(c.selectedIndex(), 2);
    c.SelectFromColor(QColor::fromRgba(0xFF123456));
    EXPECT_EQ(c.selectedIndex(), -1);
    // No transparent swatch on this card: state 11 still holds white.
    c.SelectFromColor(QColor(Qt::transparent));
    EXPECT_EQ(c.selectedIndex(), -1);
    // All four components count.
    c.SelectFromColor(QColor::fromRgba(0x80FF0000));
    EXPECT_EQ(c.selectedIndex(), -1);

    ColorComposerPikerController t;
    showCard(t, true);
    t.SelectFromColor(QColor::fromRgba(0x00000000));
    EXPECT_EQ(t.selectedIndex(), 11);
    t.SelectFromColor(QColor::fromRgba(0xFF784315)); // brown is not offered there
    EXPECT_EQ(t.selectedIndex(), -1);
}

// --- text panel ------------------------------------------------------------------------

TEST_F(StyleControllersTest, TextBoxesAdvanceTheirCountersAndAGraphicLayoutRefuses)
{
    TextPanelController c({}, recorder());
    std::vector<KvTextComposerPtr> added;
    // The new box is only collected here, never put on the page, so each position comes from the
    // controller's own counters and not from the boxes already there.
    c.onInsert = [&](const KvTextComposerPtr &t) { added.push_back(t); };
    QStringList alerts;
    auto alert = [&](const QString &text) { alerts << text; };
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(c.addTextBox(alert));
    ASSERT_EQ(added.size(), 14u);
    // Both start at 20. Top grows by 20 up to 260 at the thirteenth box and returns to 20 at the
    // fourteenth; left grows by 10 without turning back, so that box lands at 20 + 130 = 150 and
    // not on the first.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(added[size_t(i)]->top, i < 13 ? 20 + 20 * i : 20) << i;
        EXPECT_EQ(added[size_t(i)]->left, 20 + 10 * i) << i;
        EXPECT_EQ(added[size_t(i)]->width, 250);
        EXPECT_EQ(added[size_t(i)]->height, 60);
    }

    page->elements = std::make_shared<LayoutOfPage>();
    page->elements->element_template_disabled = 1;
    const double left = c.nextLeft, top = c.nextTop;
    EXPECT_FALSE(c.addTextBox(alert));
    EXPECT_EQ(added.size(), 14u);
    EXPECT_EQ(c.nextLeft, left);
    EXPECT_EQ(c.nextTop, top);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0],
              QStringLiteral("Su una pagina con layout grafici non è possibile aggiungere caselle di testo "));
}

TEST_F(StyleControllersTest, TextWritesEveryStyleFieldAndThePlaceholder)
{
    TextPanelController c({}, recorder());
    // Edits with nothing selected go to a detached text with no identity...
    c.textInput = QStringLiteral("Ciao");
    c.isBold = true;
    c.decoration = 2;
    c.alignment = 1;
    c.selectedFamily = 7; // Lobster
    c.selectedSize = 11; // 30
    c.updatetxt();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, ElementUpdate::Changed);
    EXPECT_TRUE(reports[0].element->GuIdInComposer.isEmpty());
    // ...and the next added box takes them. The background card has no colour
    // until the first reset: written as transparent white.
    KvTextComposerPtr added;
    c.onInsert = [&](const KvTextComposerPtr &t) { added = t; };
    c.addtxtElement();
    ASSERT_TRUE(added);
    const TextProperties &p = *added->textProperties;
    EXPECT_EQ(added->text, QStringLiteral("Ciao"));
    EXPECT_EQ(p.font_family, QStringLiteral("Lobster"));
    EXPECT_EQ(p.font_size, QStringLiteral("30"));
    EXPECT_EQ(p.font_color, QStringLiteral("FF000000"));
    EXPECT_EQ(p.bg_color, QStringLiteral("00FFFFFF"));
    EXPECT_EQ(p.font_weight, 1);
    EXPECT_EQ(p.font_style, 0);
    EXPECT_EQ(p.text_decoration, 2);
    EXPECT_EQ(p.text_align, 1);

    // Selecting it loads it; a reset makes the background transparent black.
    added->GuIdInComposer = QStringLiteral("t1");
    c.OnSelected(added);
    EXPECT_EQ(c.selectedFamily, 7);
    EXPECT_TRUE(c.isBold);
    c.OnUnSelected();
    EXPECT_EQ(c.selectedFamily, 0);
    EXPECT_EQ(c.selectedSize, 5);
    c.OnSelected(added);
    c.textInput = QStringLiteral("   ");
    c.decoration = 0;
    c.clearcontroller();
    // The input is blanked again after the reset, so updatetxt is sure to meet a text of blanks.
    // That counts as empty, and the placeholder is written in its place. The reset keeps the
    // selection: the write still reaches the added text.
    c.textInput = QStringLiteral("  ");
    c.updatetxt();
    EXPECT_EQ(added->text, KvTextComposer::placeholder);
    EXPECT_EQ(added->textProperties->bg_color, QStringLiteral("00000000"));
    EXPECT_EQ(added->textProperties->text_decoration, 0);
    // The placeholder shows as an empty input.
    c.OnSelected(added);
    EXPECT_TRUE(c.textInput.isEmpty());
}

TEST_F(StyleControllersTest, TextLoadsUnknownStylesAsDefaultsAndUnreadableColoursAsNone)
{
    TextPanelController c({}, recorder());
    // An index is found by comparing colours, so the swatches must have theirs before OnSelected;
    // without this the red text could not match entry 2.
    showCard(c.textPalette, false);
    showCard(c.backgroundPalette, true);
    auto text = std::make_shared<KvTextComposer>(QStringLiteral("x"));
    text->GuIdInComposer = QStringLiteral("t");
    text->textProperties->font_family = QStringLiteral("Comic Sans");
    // 17 is not among the sizes offered. The panel shows entry 5, which is 16, but remembers 17 in
    // heldSize, so an unrelated edit writes 17 back; once heldSize is empty the entry shown is
    // written.
    text->textProperties->font_size = QStringLiteral("17");
    text->textProperties->bg_color = QStringLiteral("not a colour");
    text->textProperties->font_color = QStringLiteral("#F00");
    text->textProperties->text_decoration = 2;
    c.OnSelected(text);
    EXPECT_EQ(c.selectedFamily, 0);
    EXPECT_EQ(c.selectedSize, 5);
    EXPECT_EQ(c.decoration, 2);
    EXPECT_FALSE(c.backgroundPalette.color);
    EXPECT_EQ(c.backgroundPalette.selectedIndex(), 11); // the transparent swatch
    EXPECT_EQ(c.textPalette.color->rgba(), 0xFFFF0000u);
    EXPECT_EQ(c.textPalette.selectedIndex(), 2);
    // The first change writes the defaults shown, and no background colour;
    // a size no entry names is kept (texts follow their page's scale) until
    // a size is picked.
    c.updatetxt();
    EXPECT_EQ(text->textProperties->font_family, QStringLiteral("Open Sans"));
    EXPECT_EQ(text->textProperties->font_size, QStringLiteral("17"));
    EXPECT_EQ(text->textProperties->bg_color, QStringLiteral("00FFFFFF"));
    c.heldSize.clear(); // what picking an entry in the panel does
    c.updatetxt();
    EXPECT_EQ(text->textProperties->font_size, QStringLiteral("16"));
    // Another kind of element is held but never written.
    auto design = std::make_shared<KvClipartComposer>();
    c.OnSelected(design);
    c.updatetxt();
    EXPECT_EQ(reports.back().element, design);
    EXPECT_FALSE(c.gettextproperties());
}

// --- element properties --------------------------------------------------------------------

TEST_F(StyleControllersTest, MillimetresAreThePrintedSize)
{
    // On-screen pixels = page units × scale × 0.95, so the printed size
    // divides the drawing factor out again.
    const struct {
        std::optional<qint64> dpi;
        double scale;
        double px;
        int mm;
    } cases[] = {
        {std::nullopt, 1.0, 118, 11}, // 118 / 0.95 / 300 × 25.4 = 10.52
        {300, 1.0, 112.2, 10},        {150, 2.0, 200, 18}, {300, 0.5, 0, 0},
        {300, 0.5, -56.1, -10},       {300, 0.0, 500, 0}, // no page fit yet: nothing infinite
    };
    // The case of 200 pixels: 200 / 2 / 0.95 = 105.26 page units, / 150 × 25.4 = 17.82, rounded to
    // 18. A page without dpi counts as 300. Negative lengths round the same way, -56.1 at scale
    // 0.5 giving -10. Scale 0 would divide by zero, so it answers 0.
    for (const auto &c : cases) {
        page->dpi = c.dpi;
        DragDropComposer::scalePageComposer = c.scale;
        EXPECT_EQ(KvElementPropertiesController::ConvertToMM(c.px), c.mm) << c.px << " at " << c.scale;
    }
    page->dpi = 300;
    DragDropComposer::scalePageComposer = 1.0;
    // 40 mm at 300 dpi are 472.44 page units, times 0.95 = 448.82 pixels. The result keeps its
    // fraction.
    EXPECT_NEAR(KvElementPropertiesController::ConvertToPX(40), 40 * 300 / 25.4 * 0.95, 1e-9);
    for (int mm : {1, 40, 42, 297})
        EXPECT_EQ(KvElementPropertiesController::ConvertToMM(KvElementPropertiesController::ConvertToPX(mm)), mm);
    DragDropComposer::scalePageComposer = 0;
    EXPECT_EQ(KvElementPropertiesController::ConvertToPX(40), 0);
}

TEST_F(StyleControllersTest, SizeKeepsItsRatioAndItsFortyMillimetreFloor)
{
    KvElementPropertiesController c(recorder());
    // The floor in pixels at scale 1 and the 300 dpi assumed for a page that names none. The photo
    // starts 40 by 20 mm, so its longer side already stands on the floor.
    const double px40 = KvElementPropertiesController::ConvertToPX(40);
    auto p = photo(px40, px40 / 2);
    c.OnSelected(p);
    EXPECT_EQ(c.lText, QStringLiteral("40"));
    EXPECT_EQ(c.aText, QStringLiteral("20"));
    // 39 is lifted back to 40. The floor holds for the side being changed only: the height follows
    // the ratio to 20 and may lie under it.
    c.stepSize(KvElementPropertiesController::Side::L, -1);
    EXPECT_EQ(c.lText, QStringLiteral("40"));
    EXPECT_NEAR(p->width, px40, 1e-9);
    EXPECT_NEAR(p->height, px40 / 2, 1e-9);
    EXPECT_EQ(reports.back().kind, ElementUpdate::InPlace);
    c.stepSize(KvElementPropertiesController::Side::L, 1);
    EXPECT_EQ(c.lText, QStringLiteral("41"));
    EXPECT_NEAR(p->height, p->width / 2, 1e-9);

    // Typed A = 25 is applied on focus loss as 40, the width follows.
    c.commitSize(KvElementPropertiesController::Side::A, QStringLiteral("25"));
    EXPECT_EQ(c.aText, QStringLiteral("40"));
    EXPECT_EQ(c.lText, QStringLiteral("80"));
    EXPECT_NEAR(p->height, px40, 1e-9);
    // Text that is no number counts as the floor: L becomes 40 and A half of it. The ratio of 2
    // has held since the photo was selected, through each step before.
    c.commitSize(KvElementPropertiesController::Side::L, QStringLiteral("abc"));
    EXPECT_EQ(c.lText, QStringLiteral("40"));
    EXPECT_EQ(c.aText, QStringLiteral("20"));
}

TEST_F(StyleControllersTest, AFlatBoxKeepsRatioOneAndNothingNonFiniteIsWritten)
{
    KvElementPropertiesController c(recorder());
    // A height of zero gives no usable ratio, so 1 is taken and the first step turns the flat box
    // into a square. The angle that is not a number is loaded as 0, and the later writes put a
    // finite one back.
    auto p = photo(300, 0);
    p->angle = std::numeric_limits<double>::quiet_NaN();
    c.OnSelected(p);
    EXPECT_EQ(c.aspectRatio, 1.0);
    EXPECT_EQ(c.angleDegrees, 0);
    c.stepSize(KvElementPropertiesController::Side::L, 1);
    EXPECT_TRUE(std::isfinite(p->height));
    EXPECT_NEAR(p->height, p->width, 1e-9);
    c.commitPosition(KvElementPropertiesController::Axis::X, QStringLiteral("inf"));
    EXPECT_EQ(p->left, 0);
    EXPECT_TRUE(std::isfinite(p->angle));
    // Without a page scale the sizes come out 0 rather than infinite.
    DragDropComposer::scalePageComposer = 0;
    c.stepSize(KvElementPropertiesController::Side::A, -1);
    EXPECT_TRUE(std::isfinite(p->width) && std::isfinite(p->height));
}

TEST_F(StyleControllersTest, TypedValuesAreBoundedPerInput)
{
    KvElementPropertiesController c(recorder());
    auto p = photo();
    c.OnSelected(p);
    // Typed angles lose whole turns, 450 - 360 = 90 and 360 giving 0, and the lower bound is -90,
    // so -120 stops there. Text that is no number gives 0. The angle keeps the fraction of 45.7
    // while the input shows 45. The element itself stores radians.
    const struct {
        const char *text;
        double degrees;
        const char *shown;
    } rotations[] = {{"450", 90, "90"}, {"-120", -90, "-90"}, {"360", 0, "0"}, {"x", 0, "0"}, {"45.7", 45.7, "45"}};
    for (const auto &r : rotations) {
        c.commitRotation(QString::fromLatin1(r.text));
        EXPECT_NEAR(c.angleDegrees, r.degrees, 1e-9) << r.text;
        EXPECT_NEAR(p->angle, r.degrees * std::numbers::pi / 180, 1e-9) << r.text;
        EXPECT_EQ(c.rotationText, QString::fromLatin1(r.shown)) << r.text;
    }
    c.setRotation(365);
    EXPECT_EQ(c.rotationText, QStringLiteral("5"));

    // An empty input counts as 1 percent, not as 0, while a negative number stops at 0 and 150 at
    // 100. The element holds a share from 0 to 1, so 55 is written as 0.55.
    const struct {
        const char *text;
        double value;
    } opacity[] = {{"150", 100}, {"", 1}, {"-4", 0}, {"55", 55}};
    for (const auto &o : opacity) {
        c.typedOpacity(QString::fromLatin1(o.text));
        EXPECT_EQ(c.opacityPercent, o.value) << o.text;
        EXPECT_NEAR(p->opacity, o.value / 100, 1e-12) << o.text;
    }
    // Brightness is bounded at 10 and stored as a tenth: 12 becomes 10 and is written as 1.0, -3
    // as -0.3. Contrast has another zero: 0 in the panel is 1.0 in the photo.
    c.typedBrightness(QStringLiteral("12"));
    EXPECT_EQ(c.brightness, 10);
    EXPECT_NEAR(p->kvPhoto.brightness, 1.0, 1e-12);
    c.typedBrightness(QStringLiteral("-3"));
    EXPECT_EQ(c.brightnessText, QStringLiteral("-3"));
    EXPECT_NEAR(p->kvPhoto.brightness, -0.3, 1e-12);
    c.typedContrast(QStringLiteral("0"));
    EXPECT_NEAR(p->kvPhoto.contrast, 1.0, 1e-12);

    // A design keeps its look; the change is still reported.
    auto design = std::make_shared<KvClipartComposer>();
    c.OnSelected(design);
    const size_t before = reports.size();
    c.typedBrightness(QStringLiteral("5"));
    EXPECT_EQ(reports.size(), before + 1);
}

TEST_F(StyleControllersTest, RowsFollowTheElementKindAndDeselectionResetsTheTexts)
{
    KvElementPropertiesController c(recorder());
    EXPECT_FALSE(c.showsGeometry()); // nothing loaded yet
    // A photo in a layout box hides the geometry rows but keeps those for the photo's look; a
    // background photo hides both. The free photo between the two shows that the first answer does
    // not stick.
    auto inBox = photo();
    inBox->inLayout = 1;
    c.OnSelected(inBox);
    EXPECT_FALSE(c.showsGeometry());
    EXPECT_TRUE(c.showsPhotoLook());
    auto free = photo();
    c.OnSelected(free);
    EXPECT_TRUE(c.showsGeometry());
    auto background = photo();
    background->isBackground = 1;
    c.updateController(background);
    EXPECT_TRUE(c.backgroundPhotoMode);
    EXPECT_FALSE(c.showsGeometry());
    EXPECT_FALSE(c.showsPhotoLook());
    EXPECT_EQ(c.element, background);

    c.OnUnSelected();
    EXPECT_FALSE(c.element);
    EXPECT_EQ(c.lText, QStringLiteral("100"));
    EXPECT_EQ(c.aText, QStringLiteral("100"));
    EXPECT_EQ(c.xText, QStringLiteral("0"));
    EXPECT_EQ(c.yText, QStringLiteral("0"));
    EXPECT_EQ(c.rotationText, QStringLiteral("0"));
    const size_t before = reports.size();
    // Unlike the text panel, this controller has no element of its own to fall back on, so an edit
    // with nothing selected is not reported.
    c.updatePropertiesElement();
    EXPECT_EQ(reports.size(), before);
}

TEST_F(StyleControllersTest, AnglesAboveATurnLoseWholeTurns)
{
    KvElementPropertiesController c(recorder());
    auto p = photo();
    // Loading is not the same as typing: exactly one turn stays 360 and 720 comes down to 360,
    // where a typed 360 becomes 0, and -200 is kept although typing stops at -90. 1e12 comes down
    // to 280. At that size, about 1.7e10 radians, neighbouring doubles lie some 2e-4 degree apart,
    // hence the tolerance of 1e-3.
    const struct {
        double degrees;
        double shown;
    } cases[] = {{360, 360}, {450, 90}, {720, 360}, {-200, -200}, {1e12, std::fmod(1e12, 360.0)}};
    for (const auto &a : cases) {
        p->angle = a.degrees * std::numbers::pi / 180;
        c.OnSelected(p);
        EXPECT_NEAR(c.angleDegrees, a.shown, 1e-3) << a.degrees;
    }
}

// --- borders and shadow -----------------------------------------------------------------------

TEST_F(StyleControllersTest, BorderDefaultsThicknessBoundsAndCarryOver)
{
    BordersPanelController c(recorder());
    showCard(c.palette, false);
    editorheaders::Operations ops;
    // Plays the editor's part and links the two halves: the header button asks for a panel, and
    // the request makes the controller update the selected photo's border. The photo must
    // therefore be selected in the controller before the tap.
    ops.tapPanel = [&](ComposerPanel panel) {
        if (panel == ComposerPanel::Borders)
            c.updateBorderElement();
    };
    auto first = photo();
    c.OnSelected(first);
    editorheaders::tapBorder(first, ops);
    ASSERT_TRUE(first->kvEffectProperties);
    EXPECT_EQ(first->kvEffectProperties->applyBorder, 1);
    EXPECT_EQ(first->kvEffectProperties->borderWidth, 3.0);
    EXPECT_EQ(first->kvEffectProperties->borderColorOpacity, 1.0);
    EXPECT_EQ(first->kvEffectProperties->borderColor, 0xFFFFFFFF);
    EXPECT_EQ(reports.back().kind, ElementUpdate::Border);

    // 25 stops at 10. A negative number, an empty input and text that is no number all give 3, the
    // default, and so does the slider at 0 below.
    const struct {
        const char *text;
        double thickness;
    } typed[] = {{"25", 10}, {"-2", 3}, {"", 3}, {"abc", 3}, {"7", 7}};
    for (const auto &t : typed) {
        c.typedThickness(QString::fromLatin1(t.text));
        EXPECT_EQ(first->kvEffectProperties->borderWidth, t.thickness) << t.text;
    }
    c.setThicknessFromSlider(0);
    EXPECT_EQ(first->kvEffectProperties->borderWidth, 3.0);
    // Width and colour are changed from their defaults first, so the second photo can only get 7
    // and red from what the controller remembers across the deselection.
    c.setThicknessFromSlider(7);
    c.palette.color = QColor(Qt::red);
    c.colourChosen();
    EXPECT_EQ(first->kvEffectProperties->borderColor, 0xFFFF0000);

    // The next photo gets the same border through the header's button.
    auto second = photo();
    second->GuIdInComposer = QStringLiteral("photo-2");
    c.OnUnSelected();
    c.OnSelected(second);
    editorheaders::tapBorder(second, ops);
    EXPECT_EQ(second->kvEffectProperties->borderWidth, 7.0);
    EXPECT_EQ(second->kvEffectProperties->borderColor, 0xFFFF0000);
    EXPECT_EQ(c.palette.selectedIndex(), 2);
}

TEST_F(StyleControllersTest, BorderChoicesSwitchARemovedBorderBackOn)
{
    BordersPanelController c(recorder());
    auto p = photo();
    p->kvEffectProperties = KvEffectProperties{};
    p->kvEffectProperties->applyBorder = 0;
    c.OnSelected(p);
    // Opening the panel leaves a removed border alone, and the colour stays unset. Only a choice
    // made in it, here the slider, sets applyBorder again.
    c.updateBorderElement(); // opening the panel on a photo without border
    EXPECT_FALSE(p->kvEffectProperties->borderColor);
    c.setThicknessFromSlider(5);
    EXPECT_EQ(p->kvEffectProperties->applyBorder, 1);
    EXPECT_EQ(p->kvEffectProperties->borderWidth, 5.0);
    // A design is never written, though the change is reported.
    auto design = std::make_shared<KvClipartComposer>();
    c.OnSelected(design);
    c.setThicknessFromSlider(6);
    EXPECT_FALSE(design->kvEffectProperties && design->kvEffectProperties->borderWidth);
    EXPECT_EQ(reports.back().element, design);
}

TEST_F(StyleControllersTest, ShadowDefaultsOpacityBoundsAndRemovedShadowsStayOff)
{
    ShadowPanelController c(recorder());
    editorheaders::Operations ops;
    ops.tapPanel = [&](ComposerPanel panel) {
        if (panel == ComposerPanel::Shadow)
            c.updateShadowElement();
    };
    auto p = photo();
    c.OnSelected(p);
    editorheaders::tapShadow(p, ops);
    ASSERT_TRUE(p->kvEffectProperties);
    EXPECT_EQ(p->kvEffectProperties->boxShadowBlur, 3.0);
    EXPECT_EQ(p->kvEffectProperties->boxShadowOpacity, 1.0);
    EXPECT_EQ(p->kvEffectProperties->boxShadowColor, 0xFF000000);
    EXPECT_EQ(reports.back().kind, ElementUpdate::Shadow);

    // Percent is typed, a share from 0 to 1 is stored: 40 gives 0.4. An empty input counts as 3,
    // so 0.03, whereas a negative number gives 0.
    const struct {
        const char *text;
        double opacity;
    } typed[] = {{"150", 1.0}, {"-5", 0.0}, {"", 0.03}, {"40", 0.4}};
    for (const auto &t : typed) {
        c.typedOpacity(QString::fromLatin1(t.text));
        EXPECT_NEAR(*p->kvEffectProperties->boxShadowOpacity, t.opacity, 1e-12) << t.text;
    }

    // Removed: the slider changes no photo, the header's button brings it back.
    DragDropComposer::selectedElementComposer = p;
    ASSERT_TRUE(effectbuttons::toggleShadow(p));
    EXPECT_EQ(p->kvEffectProperties->applyShadow, 0);
    // The photo keeps 0.4, but the controller remembers 80; the header's tap later switches the
    // shadow on and writes that as 0.8.
    c.setOpacityFromSlider(80);
    EXPECT_NEAR(*p->kvEffectProperties->boxShadowOpacity, 0.4, 1e-12);
    editorheaders::tapShadow(p, ops);
    EXPECT_EQ(p->kvEffectProperties->applyShadow, 1);
    EXPECT_NEAR(*p->kvEffectProperties->boxShadowOpacity, 0.8, 1e-12);
}

TEST_F(StyleControllersTest, EachRemovalHasItsOwnScope)
{
    auto make = [](const char *guid, qint64 pageIndex, qint64 multi) {
        auto p = std::make_shared<KvPhotoComposer>();
        p->GuIdInComposer = QString::fromLatin1(guid);
        p->indexPageContained = pageIndex;
        p->isMultiSelected = multi;
        p->kvEffectProperties = KvEffectProperties{};
        p->kvEffectProperties->applyShadow = 1;
        p->kvEffectProperties->applyBorder = 1;
        p->kvEffectProperties->borderColor = 0xFFFF0000;
        p->kvEffectProperties->boxShadowColor = 0xFF000000;
        return p;
    };
    // Four photos to separate the scopes: a and b share page 0 and the group, c is on that page
    // but outside the group, d is multi-selected on page 1.
    auto selected = make("a", 0, 1), partner = make("b", 0, 1), single = make("c", 0, 0), elsewhere = make("d", 1, 1);
    DragDropComposer::listPhotoComposerInPage =
        std::make_shared<KvPhotoComposerList>(KvPhotoComposerList{selected, partner, single, elsewhere});

    // Removing a shadow reaches the multi-selected photos of the same page, so b loses its own; c
    // and d keep theirs.
    ASSERT_TRUE(effectbuttons::toggleShadow(selected));
    EXPECT_EQ(selected->kvEffectProperties->applyShadow, 0);
    EXPECT_EQ(partner->kvEffectProperties->applyShadow, 0);
    EXPECT_EQ(single->kvEffectProperties->applyShadow, 1);
    EXPECT_EQ(elsewhere->kvEffectProperties->applyShadow, 1);
    EXPECT_EQ(selected->kvEffectProperties->boxShadowColor, 0xFF000000); // kept for a later re-apply

    // Removing a border acts on the given photo alone and clears its colour, where the shadow's
    // colour was kept. b is still multi-selected, yet its border stays.
    ASSERT_TRUE(effectbuttons::toggleBorder(selected));
    EXPECT_EQ(selected->kvEffectProperties->applyBorder, 0);
    EXPECT_FALSE(selected->kvEffectProperties->borderColor);
    EXPECT_EQ(partner->kvEffectProperties->applyBorder, 1);

    // A text with its shadow flag set: the button reads "remove" and does nothing.
    auto text = std::make_shared<KvTextComposer>();
    text->kvEffectProperties = KvEffectProperties{};
    text->kvEffectProperties->applyShadow = 1;
    // hasShadow looks at the flag and not at the kind of element, so it says yes for a text;
    // toggleShadow returns false to tell that it did nothing.
    EXPECT_TRUE(effectbuttons::hasShadow(text));
    EXPECT_FALSE(effectbuttons::toggleShadow(text));
    EXPECT_EQ(text->kvEffectProperties->applyShadow, 1);
}

// --- header bars ------------------------------------------------------------------------------

TEST(EditorHeaderBars, CodeAndSelectionChooseTheBar)
{
    using editorheaders::Bar;
    const KvElementComposerPtr none;
    const KvElementComposerPtr photo = std::make_shared<KvPhotoComposer>();
    const KvElementComposerPtr text = std::make_shared<KvTextComposer>();
    const KvElementComposerPtr design = std::make_shared<KvClipartComposer>();
    // The code alone decides for panels such as Photos, the kind of element for others: Borders
    // gives the text bar on a text but the page bar on a design, and Properties the photo bar on a
    // photo but the page bar on a text. Pairs with no bar of their own fall back to Bar::Page.
    const struct {
        ComposerPanel code;
        KvElementComposerPtr selected;
        Bar bar;
    } cases[] = {
        {ComposerPanel::None, photo, Bar::Page},
        {ComposerPanel::Photos, none, Bar::Photo},
        {ComposerPanel::Photos, text, Bar::Photo},
        {ComposerPanel::Shapes, photo, Bar::Photo},
        {ComposerPanel::Filters, photo, Bar::Photo},
        {ComposerPanel::Properties, photo, Bar::Photo},
        {ComposerPanel::Pages, photo, Bar::Page},
        {ComposerPanel::Borders, text, Bar::Text},
        {ComposerPanel::Shadow, text, Bar::Page},
        {ComposerPanel::Properties, text, Bar::Page},
        {ComposerPanel::Text, none, Bar::Text},
        {ComposerPanel::CoverLayouts, none, Bar::Cover},
        {ComposerPanel::PageLayouts, none, Bar::Layouts},
        {ComposerPanel::ThemeBackgrounds, photo, Bar::Background},
        {ComposerPanel::Quotes, none, Bar::Cliparts},
        {ComposerPanel::Designs, design, Bar::Cliparts},
        {ComposerPanel::CoverBackgrounds, none, Bar::Page},
        {ComposerPanel::Borders, design, Bar::Page},
        {ComposerPanel::Frames, none, Bar::Page},
    };
    for (const auto &c : cases)
        EXPECT_EQ(editorheaders::barFor(c.code, c.selected), c.bar) << qint64(c.code);
}

TEST(EditorHeaderBars, ShadowIsRefusedOnAShapedPhotoAndBorderOnATextShowsTheTextBar)
{
    QStringList alerts;
    // Panel requests are only recorded, so what is found on the elements below was done by the
    // header functions themselves, with no controller at work.
    QList<ComposerPanel> codes;
    editorheaders::Operations ops;
    ops.alert = [&](const QString &t) { alerts << t; };
    ops.tapPanel = [&](ComposerPanel panel) { codes << panel; };

    auto shaped = std::make_shared<KvPhotoComposer>();
    // A shape is enough for the refusal. It comes before anything is opened or written: one
    // message, no panel asked for, no effect properties made.
    shaped->shapeID = 4;
    editorheaders::tapShadow(shaped, ops);
    EXPECT_EQ(alerts, QStringList{editorheaders::kShadowOnShapeRefusal});
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_FALSE(shaped->kvEffectProperties);

    auto text = std::make_shared<KvTextComposer>();
    editorheaders::tapBorder(text, ops);
    EXPECT_EQ(codes, QList<ComposerPanel>{ComposerPanel::Borders});
    ASSERT_TRUE(text->kvEffectProperties);
    EXPECT_EQ(text->kvEffectProperties->applyBorder, 1);
    EXPECT_EQ(text->kvEffectProperties->applyShadow, 0);
    EXPECT_EQ(editorheaders::barFor(ComposerPanel::Borders, text), editorheaders::Bar::Text);

    // With nothing selected the edit and background buttons answer with a message.
    editorheaders::tapEdit({}, ops);
    editorheaders::tapUseAsBackground({}, ops);
    // The first entry is the shape's refusal from above, so the comparison starts after it.
    EXPECT_EQ(alerts.mid(1), (QStringList{editorheaders::kEditRefusal, editorheaders::kBackgroundRefusal}));
}
