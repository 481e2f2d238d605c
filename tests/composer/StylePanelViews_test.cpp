// The styling panels as a customer sees them: the colour card and its
// picker, the filters dialog, the panels in the editor.

#include "EditorLabFixture.h"
#include "composer/stylePanels/BordersPanelController.h"
#include "composer/stylePanels/ColorComposerPiker.h"
#include "composer/stylePanels/EditorHeaders.h"
#include "composer/stylePanels/EffectPanels.h"
#include "composer/stylePanels/FiltersDialog.h"
#include "composer/stylePanels/KvColorPickerDialog.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/stylePanels/KvElementPropertiesPanel.h"
#include "composer/stylePanels/ShadowPanelController.h"
#include "composer/stylePanels/TextPanel.h"
#include "composer/stylePanels/TextPanelController.h"
#include "composer/widgets/IconTextButton.h"
#include "config/ConstantsKv.h"
#include "generik_widget/ImagePlaceHolder.h"
#include "generik_widget/KvImageCache.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/common/KvLowQualityDialog.h"
#include "widgets/KvModalDialog.h"
#include "theme/KvFonts.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVariantAnimation>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace editortest;

namespace {

// Set KV_STYLE_SHOTS to a folder to keep a picture of each panel.
void keepShot(QWidget *w, const QString &name)
{
    // qEnvironmentVariable gives an empty string when the variable is unset, so an ordinary run
    // grabs and writes nothing.
    const QString folder = qEnvironmentVariable("KV_STYLE_SHOTS");
    if (!folder.isEmpty()) {
        // mkpath creates missing parent folders and accepts a folder that is already there, so
        // each call can repeat it. A second shot with the same name replaces the first.
        QDir().mkpath(folder);
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// Index of the swatch that shows the check mark, the lowest one if several do, or -1 when none
// does. It reads the swatches themselves, not the controller's selection, so it tests what is
// drawn.
int checkedSwatch(const ColorComposerPiker &card)
{
    for (int i = 0; i < card.swatches().size(); ++i)
        if (card.swatches()[i]->showsCheckMark())
            return i;
    return -1;
}

// The tests write to static members such as DragDropComposer::selectedElementComposer, which
// outlive a test. The reset therefore runs on both sides of each test, so that the order of the
// tests does not matter.
class StylePanelViewsTest : public ::testing::Test {
protected:
    void SetUp() override { kvResetForTests(); }
    void TearDown() override
    {
        // Dialogs go first, so that none is still open while the state is being reset.
        closeDialogs();
        kvResetForTests();
    }
};

} // namespace

TEST_F(StylePanelViewsTest, ColourCardMarksItsSwatchAndThePickerConfirmsOrRestores)
{
    ColorComposerPikerController controller;
    // Counts the calls to the owner. A swatch tap, a confirmed picker and a dismissed picker add
    // one each; the selection made from code just below adds none, as the count of 1 after the
    // first tap shows.
    int changes = 0;
    ColorComposerPiker card(
        &controller, [&] { ++changes; }, QStringLiteral("Colore bordo"), false);
    card.show();
    controller.color = QColor(Qt::red);
    // Setting the colour and selecting its swatch are two steps on the controller, and the card
    // shows the outcome after refresh. Red is swatch 2.
    controller.SelectFromColor(*controller.color);
    card.refresh();
    EXPECT_EQ(checkedSwatch(card), 2);
    // The mark takes its colour from the swatch below it: white on red, black on white, where a
    // white mark could not be seen.
    EXPECT_EQ(card.swatches()[2]->checkMarkColor(), QColor(Qt::white));
    EXPECT_EQ(card.swatches()[0]->checkMarkColor(), QColor(Qt::black)); // white swatch

    // A swatch tap.
    QTest::mouseClick(card.swatches()[4], Qt::LeftButton);
    // rgba() packs the colour as 0xAARRGGBB, so the leading FF means fully opaque.
    EXPECT_EQ(controller.color->rgba(), 0xFF3A589Bu);
    EXPECT_EQ(checkedSwatch(card), 4);
    EXPECT_EQ(changes, 1);

    // The picker confirmed on a swatch colour marks that swatch.
    QTest::mouseClick(card.plusButton(), Qt::LeftButton);
    ASSERT_TRUE(card.pickerDialog());
    EXPECT_EQ(card.pickerDialog()->windowTitle(), QStringLiteral("Seleziona un colore"));
    // The picker is driven through its own methods here instead of clicks. The colour given is
    // exactly that of swatch 8, which is why the mark moves there from 4.
    card.pickerDialog()->setCurrentColor(QColor::fromRgba(0xFFFF6600));
    card.pickerDialog()->accept();
    EXPECT_EQ(controller.color->rgba(), 0xFFFF6600u);
    EXPECT_EQ(checkedSwatch(card), 8);
    EXPECT_EQ(changes, 2);
    keepShot(&card, QStringLiteral("colour-card"));

    // Dismissed after trying colours: the colour comes back, the owner still
    // hears of it, the selection stays.
    QTest::mouseClick(card.plusButton(), Qt::LeftButton);
    ASSERT_TRUE(card.pickerDialog());
    card.pickerDialog()->setCurrentColor(QColor(0x12, 0x34, 0x56));
    // The card already reports the tried colour while the picker is open, so reject has something
    // to undo: it must bring back 0xFFFF6600 and swatch 8.
    EXPECT_EQ(card.pickedColor(), QColor(0x12, 0x34, 0x56));
    card.pickerDialog()->reject();
    EXPECT_EQ(controller.color->rgba(), 0xFFFF6600u);
    EXPECT_EQ(checkedSwatch(card), 8);
    EXPECT_EQ(changes, 3);

    // A colour no swatch has: no check mark.
    QTest::mouseClick(card.plusButton(), Qt::LeftButton);
    card.pickerDialog()->setCurrentColor(QColor(0x12, 0x34, 0x56));
    card.pickerDialog()->accept();
    // Accepted this time, so the colour stays. It equals none of the swatches, and the earlier
    // mark on 8 has to go.
    EXPECT_EQ(checkedSwatch(card), -1);

    // The transparent swatch never shows a check mark.
    ColorComposerPikerController bg;
    ColorComposerPiker bgCard(&bg, {}, QStringLiteral("Colore dello sfondo"), true);
    bg.SelectFromColor(QColor(Qt::transparent));
    // The selection is held by the controller and is a real one, index 11. A selected swatch and a
    // visible check mark are thus two different things.
    EXPECT_EQ(bg.selectedIndex(), 11);
    EXPECT_EQ(checkedSwatch(bgCard), -1);
}

TEST_F(StylePanelViewsTest, ColourPickerHasItsTwoPagesSlidesInAndAnswers)
{
    QWidget window;
    window.resize(1000, 760);
    ColorComposerPikerController controller;
    controller.color = QColor::fromRgba(0xFFE91E63);
    // Stores the controller's colour at the moment of each call, so both the number of answers and
    // the value the owner would read can be checked.
    QList<QColor> heard;
    // The window is the card's parent and deletes it, so the test must not.
    auto *card = new ColorComposerPiker(
        &controller, [&] { heard << *controller.color; }, QStringLiteral("Colore bordo"), false, &window);
    window.show();
    QTest::mouseClick(card->plusButton(), Qt::LeftButton);
    // A QPointer turns null when its dialog is destroyed. The same variable is pointed at each
    // later dialog in turn.
    QPointer<KvColorPickerDialog> dialog = card->pickerDialog();
    ASSERT_TRUE(dialog);

    // Italian texts only, two pages, the card 310 x 500.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Seleziona un colore"));
    // Gathers the texts of all labels and push buttons for one exact comparison, so an extra or
    // untranslated text fails as well as a missing one. Empty labels and those starting with # are
    // left out.
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        if (!label->text().startsWith(QLatin1Char('#')) && !label->text().isEmpty())
            texts << label->text();
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        texts << button->text();
    // Sorted because the order in which findChildren returns the widgets follows the widget tree
    // and is of no interest here.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Annulla", "Conferma", "Luminosità", "Personalizzati", "Primari",
                                  "Seleziona un colore"}));
    EXPECT_EQ(dialog->card()->size(), QSize(310, 500));
    EXPECT_EQ(dialog->currentPage(), 0) << "a primary's shade opens on the primaries";
    EXPECT_EQ(dialog->currentColor().rgba(), 0xFFE91E63u);

    // It enters from 200 above, transparent, and settles in the middle,
    // opaque.
    EXPECT_EQ(dialog->entrance()->easingCurve().type(), QEasingCurve::InOutBack);
    // These start values have to be read before the wait below, which runs the event loop and lets
    // the animation finish.
    EXPECT_EQ(dialog->cardOffset(), 200);
    EXPECT_EQ(dialog->cardOpacity(), 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->entrance()->state() == QAbstractAnimation::Stopped; }, kvWaitLimitMs));
    EXPECT_EQ(dialog->cardOffset(), 0);
    EXPECT_EQ(dialog->cardOpacity(), 1.0);
    EXPECT_EQ(dialog->card()->geometry().center(), dialog->rect().center());
    keepShot(&window, QStringLiteral("colour-picker-primaries"));

    // Every pick reaches the card at once: a primary, one of its shades, the
    // wheel and its brightness.
    QTest::mouseClick(dialog->primaryButtons()[0], Qt::LeftButton);
    EXPECT_EQ(card->pickedColor().rgba(), 0xFFF44336u);
    EXPECT_EQ(dialog->shadeButtons().size(), 10u);
    QTest::mouseClick(dialog->shadeButtons()[9], Qt::LeftButton);
    EXPECT_EQ(card->pickedColor().rgba(), 0xFFB71C1Cu);
    QTest::mouseClick(dialog->pageButton(1), Qt::LeftButton);
    EXPECT_EQ(dialog->currentPage(), 1);
    KvColorWheel *wheel = dialog->wheel();
    // Full brightness comes first, because the wheel's colour is combined with the slider: at a
    // low value even the rim could not give a red above 240.
    dialog->brightness()->setValue(255);
    // Two pixels inside the rim on the right, so that rounding to whole pixels cannot push the
    // click off the wheel. This is the pure red direction; the limits of 240 and 20 leave room for
    // that rounding.
    const QPoint rim = (wheel->centre() + QPointF(wheel->radius() - 2, 0)).toPoint();
    QTest::mouseClick(wheel, Qt::LeftButton, {}, rim);
    EXPECT_GT(card->pickedColor().red(), 240);
    EXPECT_LT(card->pickedColor().green(), 20);
    QTest::mouseClick(wheel, Qt::LeftButton, {}, wheel->centre().toPoint());
    EXPECT_LT(card->pickedColor().hsvSaturation(), 10) << "the centre is without colour";
    // At brightness 0 every hue and saturation gives black, so this value can be compared exactly,
    // unlike the two clicks on the wheel.
    dialog->brightness()->setValue(0);
    EXPECT_EQ(card->pickedColor().rgba(), 0xFF000000u);
    keepShot(&window, QStringLiteral("colour-picker-wheel"));
    EXPECT_TRUE(heard.isEmpty()) << "the owner hears only the answer";

    // "Conferma" answers true with the colour picked last.
    dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The count is asserted before back() is used, since back() on an empty list is not allowed.
    // The same holds for the two answers further down.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.back().rgba(), 0xFF123456u);
    EXPECT_FALSE(card->pickerDialog());

    // "Annulla" and a click beside the card answer false: the colour from
    // before comes back.
    QTest::mouseClick(card->plusButton(), Qt::LeftButton);
    dialog = card->pickerDialog();
    ASSERT_TRUE(dialog);
    dialog->setCurrentColor(QColor(Qt::green));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_EQ(heard.size(), 2);
    // The callback reads the controller when it is called, so hearing 0xFF123456 and not green
    // proves that the old colour is restored before the owner is told.
    EXPECT_EQ(heard.back().rgba(), 0xFF123456u);
    QTest::mouseClick(card->plusButton(), Qt::LeftButton);
    dialog = card->pickerDialog();
    ASSERT_TRUE(dialog);
    dialog->setCurrentColor(QColor(Qt::green));
    // The dialog is larger than its centred card, so a point near its corner lies outside the card
    // and counts as a cancel.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(heard.size(), 3);
    EXPECT_EQ(heard.back().rgba(), 0xFF123456u);
}

TEST_F(StylePanelViewsTest, FiltersDialogPreviewsChoosesAndAnswers)
{
    QTemporaryDir dir;
    const KvPhotoPtr kvPhoto =
        makePhoto(dir.path(), QStringLiteral("p"), QColor(0xC0, 0x39, 0x2B), QSize(1200, 800), QSize(1200, 800));
    auto photo = std::make_shared<KvPhotoComposer>(*kvPhoto);
    // The photo starts with a filter of its own, so the blocks below can tell "left alone" from
    // "removed".
    photo->filterModel = FilterModel{QStringLiteral("Seppia"), QStringLiteral("sepia"), kvPhoto->FullPath_TMB};
    DragDropComposer::selectedElementComposer = photo;
    QWidget window;
    window.resize(1400, 900);
    window.show();

    // Opens a dialog and waits for its previews, because the tests read their pixels. The check is
    // an EXPECT, since gtest's ASSERT macros return without a value and would not compile in a
    // lambda that returns one.
    auto open = [&] {
        auto d = std::make_unique<FiltersDialog>(kvPhoto->FullPath_TMB, &window);
        d->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->previewsReady(); }, kvWaitLimitMs));
        return d;
    };
    {
        // Each block owns its dialog and destroys it at the closing brace, so no choice carries
        // over to the next one.
        auto d = open();
        ASSERT_EQ(d->filterList().size(), 10);
        EXPECT_EQ(d->filterList()[0].filterName, QStringLiteral("No Filtro"));
        EXPECT_EQ(d->filterList()[0].filterTag, QStringLiteral("NO"));
        // The photo's own filter is not highlighted; the preview shows it plain.
        EXPECT_EQ(d->highlightedTile(), -1);
        const QImage plain = d->largePreview();
        // The photo's colour has red 192 and blue 43, a distance of 149. Asking for more than 40
        // leaves wide room for losses from scaling and compression.
        EXPECT_GT(qRed(plain.pixel(5, 5)), qBlue(plain.pixel(5, 5)) + 40);
        // "Applica" untouched: no filter, the photo keeps its own.
        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        // Nothing was chosen, so the result is empty, and applyResult then returns false and
        // leaves the photo as it is. This differs from choosing "No Filtro", tested in the next
        // block.
        EXPECT_FALSE(d->result());
        EXPECT_FALSE(FiltersDialog::applyResult(*photo, d->result()));
        EXPECT_EQ(photo->filterModel->filterTag, QStringLiteral("sepia"));
    }
    {
        auto d = open();
        // Positions in the filter list. The names are asserted first, so a reordered list fails
        // here and not in the pixel checks.
        const int lofi = 8, bw = 1;
        ASSERT_EQ(d->filterList()[lofi].filterName, QStringLiteral("Lo-Fi"));
        ASSERT_EQ(d->filterList()[bw].filterName, QStringLiteral("B&W"));
        // Two choices in a row: the later one must win, both in the highlighted tile and in the
        // large preview.
        d->choose(lofi);
        d->choose(bw);
        EXPECT_EQ(d->highlightedTile(), bw);
        const QImage grey = d->largePreview();
        for (QPoint p : {QPoint(5, 5), QPoint(grey.width() / 2, grey.height() - 5)}) {
            // Grey means equal red, green and blue; a difference of 1 is allowed for rounding. One
            // point near the top and one near the bottom show that the filter covers the picture.
            const QRgb px = grey.pixel(p);
            EXPECT_LE(std::abs(qRed(px) - qGreen(px)), 1);
            EXPECT_LE(std::abs(qGreen(px) - qBlue(px)), 1);
        }
        keepShot(d.get(), QStringLiteral("filters-dialog"));
        // "No Filtro" chosen on purpose is an answer: the result is filled, applyResult returns
        // true and the photo's filter is cleared.
        d->choose(0);
        QTest::mouseClick(d->applyButton(), Qt::LeftButton);
        ASSERT_TRUE(d->result());
        EXPECT_TRUE(FiltersDialog::applyResult(*photo, d->result()));
        EXPECT_FALSE(photo->filterModel);
    }
    {
        // Without a photo selected: the explanation and a single button.
        DragDropComposer::selectedElementComposer = std::make_shared<KvTextComposer>();
        FiltersDialog d(QString(), &window);
        EXPECT_FALSE(d.hasPhoto());
        EXPECT_TRUE(d.filterList().isEmpty());
        EXPECT_FALSE(d.applyButton());
    }
}

TEST_F(StylePanelViewsTest, PanelsShowTheRowsOfTheirElement)
{
    auto page = std::make_shared<ComposerPageModel>();
    DragDropComposer::listPagesComposer->push_back(page);
    DragDropComposer::scalePageComposer = 1;

    // The controller gets an empty callback, so the test itself calls panel.refresh() after each
    // change of the selection.
    KvElementPropertiesController props({});
    KvElementPropertiesPanel panel(&props, 200);
    panel.resize(200, 700);
    panel.show();
    // Keyboard focus is only given within an active window, and the inputs below apply their text
    // according to focus. Without the wait, setFocus might have no effect yet.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    auto free = std::make_shared<KvPhotoComposer>();
    free->GuIdInComposer = QStringLiteral("a");
    free->width = 600;
    free->height = 400;
    props.OnSelected(free);
    panel.refresh();
    for (int r = 0; r < KvElementPropertiesPanel::RowCount; ++r)
        EXPECT_TRUE(panel.row(KvElementPropertiesPanel::Row(r))->isVisible()) << r;
    EXPECT_EQ(panel.lInput()->text(), QString::number(KvElementPropertiesController::ConvertToMM(600)));
    keepShot(&panel, QStringLiteral("properties-panel"));

    // Typed into L: nothing until the input lets go of the focus.
    panel.lInput()->setFocus();
    panel.lInput()->selectAll();
    QTest::keyClicks(panel.lInput(), QStringLiteral("25"));
    EXPECT_EQ(free->width, 600);
    EXPECT_TRUE(props.IsFocused());
    // Return ends the edit and applies it. The typed 25 is raised to 40, the text is rewritten to
    // match, and the photo gets 40 mm converted to pixels.
    QTest::keyClick(panel.lInput(), Qt::Key_Return);
    EXPECT_EQ(panel.lInput()->text(), QStringLiteral("40"));
    EXPECT_NEAR(free->width, KvElementPropertiesController::ConvertToPX(40), 1e-9);
    // Opacity applies at every change and rewrites its own text.
    panel.opacityInput()->setFocus();
    panel.opacityInput()->selectAll();
    // The input holds a percentage while the photo holds a fraction: 150 is cut to 100 in the text
    // and stored as 1.0. No Return is needed, unlike for L.
    QTest::keyClicks(panel.opacityInput(), QStringLiteral("150"));
    EXPECT_EQ(panel.opacityInput()->text(), QStringLiteral("100"));
    EXPECT_EQ(free->opacity, 1.0);

    auto inBox = std::make_shared<KvPhotoComposer>();
    // A photo with inLayout set loses its position and rotation rows but keeps the picture
    // adjustments such as brightness.
    inBox->inLayout = 1;
    props.OnSelected(inBox);
    panel.refresh();
    EXPECT_FALSE(panel.row(KvElementPropertiesPanel::Position)->isVisible());
    EXPECT_FALSE(panel.row(KvElementPropertiesPanel::Rotation)->isVisible());
    EXPECT_TRUE(panel.row(KvElementPropertiesPanel::Brightness)->isVisible());
    // updateController is not the same as OnSelected: for this same free photo OnSelected showed
    // every row, while here Opacity shows but Contrast and Size do not.
    props.updateController(free);
    panel.refresh();
    EXPECT_TRUE(panel.row(KvElementPropertiesPanel::Opacity)->isVisible());
    EXPECT_FALSE(panel.row(KvElementPropertiesPanel::Contrast)->isVisible());
    EXPECT_FALSE(panel.row(KvElementPropertiesPanel::Size)->isVisible());

    // The borders panel on a photo with a border offers to remove it; only
    // the selected photo loses it.
    BordersPanelController borders({});
    QList<KvElementComposerPtr> reselected;
    BordersPanel bp(&borders, 200, 600, 50, [&](const KvElementComposerPtr &e) { reselected << e; });
    bp.show();
    // The border is filled in before OnSelected and refresh, so that the panel picks up the width
    // 7 and offers removal.
    free->kvEffectProperties = KvEffectProperties{};
    free->kvEffectProperties->applyBorder = 1;
    free->kvEffectProperties->borderColor = 0xFFFF0000;
    free->kvEffectProperties->borderWidth = 7;
    DragDropComposer::selectedElementComposer = free;
    borders.OnSelected(free);
    bp.refresh();
    EXPECT_EQ(bp.buttonText(), QStringLiteral("Elimina bordo"));
    EXPECT_EQ(bp.input()->text(), QStringLiteral("7"));
    keepShot(&bp, QStringLiteral("borders-panel"));
    // The casts lead to QWidget, which selects the mouseClick overload for widgets.
    QTest::mouseClick(static_cast<QWidget *>(static_cast<QAbstractButton *>(bp.button())), Qt::LeftButton);
    // Removal clears only the applyBorder flag; the effect properties stay in place. The owner is
    // then handed the element once, to select it again.
    EXPECT_EQ(free->kvEffectProperties->applyBorder, 0);
    EXPECT_EQ(reselected, QList<KvElementComposerPtr>{free});
    EXPECT_EQ(bp.buttonText(), QStringLiteral("Applica bordo"));

    ShadowPanelController shadow({});
    ShadowPanel sp(&shadow, 200, 600, {});
    sp.show();
    keepShot(&sp, QStringLiteral("shadow-panel"));
    // This controller was never given an element, so the panel offers to apply a shadow, not to
    // remove one.
    EXPECT_EQ(sp.buttonText(), QStringLiteral("Applica ombra"));

    // The text panel: the delete area only for a free text.
    TextPanelController texts({}, {});
    TextPanel tp(&texts, 200, 800, 50, {});
    tp.show();
    auto text = std::make_shared<KvTextComposer>(QStringLiteral("Ciao"));
    DragDropComposer::selectedElementComposer = text;
    texts.OnSelected(text);
    tp.refresh();
    EXPECT_EQ(tp.textInput()->toPlainText(), QStringLiteral("Ciao"));
    EXPECT_TRUE(tp.deleteArea()->isVisible());
    // The element changes while it stays selected. refresh alone is enough, so the panel reads
    // inLayout from the element each time.
    text->inLayout = 1;
    tp.refresh();
    EXPECT_FALSE(tp.deleteArea()->isVisible());
    QTest::mouseClick(tp.underlineToggle(), Qt::LeftButton);
    // Underlining is stored as 2 and no decoration as 0, so this field must not be treated as a 0
    // or 1 flag.
    EXPECT_EQ(text->textProperties->text_decoration, 2);
    QTest::mouseClick(tp.underlineToggle(), Qt::LeftButton);
    EXPECT_EQ(text->textProperties->text_decoration, 0);
    keepShot(&tp, QStringLiteral("text-panel"));
}

namespace {

// Runs the panels inside a whole editor, where the header buttons, the selection and the style
// panel act on each other.
class StyleInEditorTest : public EditorLabTest {
protected:
    KvPhotoComposerPtr freePhotoOnPage(qint64 page)
    {
        for (const KvPhotoComposerPtr &p : *DragDropComposer::listPhotoComposerInPage)
            if (p->indexPageContained == page && p->inLayout == 0 && p->isBackground == 0)
                return p;
        return nullptr;
    }
    // Finds a button of the present header by its text or its object name, and gives nullptr when
    // there is no header or no match. The header is asked for anew at each call, so no button
    // pointer is kept across a change of panel.
    IconTextButton *headerButton(ComposerScreen *editor, const QString &text)
    {
        if (!editor->styling()->headerBarView())
            return nullptr;
        for (IconTextButton *b : editor->styling()->headerBarView()->findChildren<IconTextButton *>())
            if (b->options().text == text || b->objectName() == text)
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(StyleInEditorTest, LowQualityExplanationShowsTheLabsIllustration)
{
    QWidget window;
    window.resize(1000, 760);
    window.show();
    QPointer<KvModalDialog> dialog = KvLowQualityDialog::open(&window);
    ASSERT_TRUE(dialog);
    QStringList labels;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("La foto è di bassa qualità")));
    const QLabel *sign = dialog->findChild<QLabel *>(QStringLiteral("lowQualitySign"));
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->pixmap().size(), QSize(24, 24));
    ImagePlaceHolder *picture = KvLowQualityDialog::illustration(dialog);
    ASSERT_TRUE(picture);
    // The address is built from the configured image host, so the picture follows the settings of
    // the test lab.
    EXPECT_EQ(picture->url(), KvSettings::current().imageHost + QStringLiteral("/image/app/low-quality-photo.png"));
    EXPECT_EQ(picture->size(), QSize(400, 350));
    EXPECT_TRUE(picture->isCovering());
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->state() == ImagePlaceHolder::State::Loaded; }, kvWaitLimitMs));
    keepShot(dialog, QStringLiteral("low-quality"));

    // "Ok", orange and 60 wide, closes it.
    AppButton *ok = nullptr;
    // The text sits in a label inside the button, so the button is found through its label view.
    // Buttons without one are skipped.
    for (AppButton *b : dialog->findChildren<AppButton *>())
        if (b->labelView() && b->labelView()->label()->text() == QStringLiteral("Ok"))
            ok = b;
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width(), 60);
    EXPECT_EQ(ok->options().bgColor, QColor::fromRgba(0xFFFF6600));
    // The spy must be connected before the click, or it would miss the signal. It takes a plain
    // pointer, hence data().
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(finished.size(), 1);

    // An illustration that cannot be had shows the error sign.
    KvImageCache::resetForTests();
    KvImageCache::setCacheDirectory(cache.path() + QStringLiteral("/again"));
    lab->scriptOnce("image", FakeLab::Script::status(404));
    dialog = KvLowQualityDialog::open(&window);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return KvLowQualityDialog::illustration(dialog)->state() == ImagePlaceHolder::State::Failed; }, kvWaitLimitMs));
}

TEST_F(StyleInEditorTest, HeaderAndPanelsEditTheSelectedPhotoWithUndo)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    runTask(editor->changePage(1));
    settle();
    // A free photo of its own, so every row applies.
    auto photo = std::make_shared<KvPhotoComposer>(*DragDropComposer::listKvPhoto->front());
    photo->width = 200;
    photo->height = 120;
    photo->left = 40;
    photo->top = 40;
    // The order matters: the photo is put on the page first, then the Photos panel is opened, and
    // only then is the photo tapped, so that the header belongs to it.
    editor->selection()->addElementInPage(photo);
    settle();
    editor->tapPanelManagement(ComposerPanel::Photos);
    editor->selection()->callBackOnTapElementInPage(photo);
    settle();

    ASSERT_TRUE(editor->styling()->headerBarView());
    EXPECT_EQ(editor->styling()->headerBarView()->objectName(), QStringLiteral("PhotoHeader"));
    ASSERT_TRUE(headerButton(editor, QStringLiteral("Proprietà")));
    keepShot(editor, QStringLiteral("editor-photo-header"));

    // "Bordo": the border shows at once with the panel's values.
    QTest::mouseClick(headerButton(editor, QStringLiteral("Bordo")), Qt::LeftButton);
    settle();
    // The photo may have no effect properties at all until the button creates them, so this is
    // asserted before they are read.
    ASSERT_TRUE(photo->kvEffectProperties);
    EXPECT_EQ(photo->kvEffectProperties->applyBorder, 1);
    EXPECT_EQ(photo->kvEffectProperties->borderWidth, 3.0);
    ASSERT_TRUE(editor->styling()->stylePanel());
    EXPECT_EQ(editor->styling()->stylePanel()->objectName(), QStringLiteral("bordersPanel"));
    keepShot(editor, QStringLiteral("editor-borders"));

    // Properties: a typed opacity reaches the photo.
    QTest::mouseClick(headerButton(editor, QStringLiteral("Proprietà")), Qt::LeftButton);
    settle();
    auto *panel = qobject_cast<KvElementPropertiesPanel *>(editor->styling()->stylePanel());
    ASSERT_TRUE(panel);
    // Counted after the border step, which may add snapshots of its own, and just before typing.
    const size_t snapshots = DragDropComposer::listUndoRedo.size();
    panel->opacityInput()->setFocus();
    panel->opacityInput()->selectAll();
    QTest::keyClicks(panel->opacityInput(), QStringLiteral("50"));
    settle();
    EXPECT_EQ(photo->opacity, 0.5);
    // A photo changed in place from the properties panel only gets its box
    // refreshed: no undo step of its own.
    EXPECT_EQ(DragDropComposer::listUndoRedo.size(), snapshots);
    keepShot(editor, QStringLiteral("editor-properties"));

    // Filters: "No Filtro" removes the photo's filter.
    photo->filterModel = FilterModel{QStringLiteral("Seppia"), QStringLiteral("sepia"), photo->kvPhoto.FullPath_TMB};
    QTest::mouseClick(headerButton(editor, QStringLiteral("Filtri")), Qt::LeftButton);
    FiltersDialog *dialog = nullptr;
    // The dialog may appear only after the click has returned, so each round of the wait looks for
    // it again and keeps the pointer it finds. The && keeps previewsReady from being called on
    // null.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (dialog = editor->findChild<FiltersDialog *>()) && dialog->previewsReady(); }, kvWaitLimitMs));
    dialog->choose(0);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !photo->filterModel; }, kvWaitLimitMs));
}

// Checks that each family is really drawn, not just registered: a missing font would silently be
// replaced, and only the pixels would tell.
TEST_F(StylePanelViewsTest, EveryFontFamilyRendersInItsOwnFace)
{
    EXPECT_GT(KvFonts::loadBundledFonts(), 0);
    auto render = [](const QString &family) {
        QImage image(360, 60, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Without the fill, two pictures of the same text
        // could differ by chance and the comparison would prove nothing.
        image.fill(Qt::white);
        QPainter p(&image);
        QFont f(family);
        f.setPixelSize(32);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Gioia àèù 1962"));
        return image;
    };
    // The reference picture. It uses the same text, size and image as the others, so the typeface
    // is the only thing that can make a difference.
    const QImage fallback = render(KvFonts::fallbackFamily());
    ASSERT_EQ(ConstantsKv::fontFamily.size(), 14);
    for (const QString &family : ConstantsKv::fontFamily) {
        EXPECT_TRUE(KvFonts::hasFamily(family)) << family.toStdString();
        EXPECT_EQ(KvFonts::resolve(family), family);
        // QFont only repeats the family it was asked for; QFontInfo names the one that was
        // matched, which is what has to be checked.
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family) << family.toStdString();
        // The fallback family is itself in the list or may be, and would naturally equal its own
        // picture.
        if (family != KvFonts::fallbackFamily()) {
            EXPECT_NE(render(family), fallback) << family.toStdString() << " draws like the fallback";
        }
    }
    // An unknown family falls back to Open Sans.
    EXPECT_EQ(KvFonts::resolve(QStringLiteral("No Such Family")), QStringLiteral("Open Sans"));
}

TEST_F(StyleInEditorTest, TextPanelAddsABoxThroughTheTextBarAndEditsIt)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    runTask(editor->changePage(2));
    // A tap on the page comes before the Text panel is opened, so the panel starts from the page
    // and not from an element.
    editor->selection()->onTapInPage();
    editor->tapPanelManagement(ComposerPanel::Text);
    settle();
    ASSERT_TRUE(editor->styling()->headerBarView());
    EXPECT_EQ(editor->styling()->headerBarView()->objectName(), QStringLiteral("TextHeader"));
    auto *panel = qobject_cast<TextPanel *>(editor->styling()->stylePanel());
    ASSERT_TRUE(panel);
    const size_t before = DragDropComposer::listTextComposerInPage->size();
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    settle();
    // Asserted before back() is read: the new box is the last in the list, on page 2, at 20, 20.
    ASSERT_EQ(DragDropComposer::listTextComposerInPage->size(), before + 1);
    const KvTextComposerPtr added = DragDropComposer::listTextComposerInPage->back();
    EXPECT_EQ(added->indexPageContained, 2);
    EXPECT_EQ(added->top, 20);
    EXPECT_EQ(added->left, 20);
    EXPECT_EQ(added->text, KvTextComposer::placeholder);
    EXPECT_EQ(DragDropComposer::selectedElementComposer, added);

    // Typing reaches the selected box; the bold toggle too.
    panel->refresh();
    panel->textInput()->setFocus();
    // The box held the placeholder text, yet the result below is exactly "Estate": the typed
    // letters take its place and are not appended to it.
    QTest::keyClicks(panel->textInput(), QStringLiteral("Estate"));
    QTest::mouseClick(panel->boldToggle(), Qt::LeftButton);
    settle();
    EXPECT_EQ(added->text, QStringLiteral("Estate"));
    EXPECT_EQ(added->textProperties->font_weight, 1);
    keepShot(editor, QStringLiteral("editor-text"));
}
