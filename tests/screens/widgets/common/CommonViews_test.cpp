/*
 * Builds the shared form widgets (input, drop-down, type-ahead, button, typography, waiting panel)
 * from option structs, drives them with synthetic keys, clicks or emitted signals, and reads back
 * their text, fonts and geometry. One fixture gives every test a 1000 x 800 window registered as
 * the main window, so a widget that takes the window's width has a known size. Widgets passed to
 * place() belong to that window, which is why the tests hold plain pointers to them, while the
 * ones built as locals stay outside it. Callbacks write into local variables that the test then
 * checks.
 */
#include "platform/KvPlatform.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "screens/widgets/common/AppInputTypeHead.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/common/KvTextController.h"
#include "support/KvTestReset.h"
#include "theme/KvFonts.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/WaitingPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The window is a member, so it still exists while TearDown runs the reset and is destroyed
// afterwards, together with the widgets placed in it.
class CommonViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes before setMainWindow, so that it cannot undo the registration made
        // below.
        kvResetForTests();
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        // A width of 1000 in the tests below comes from this window, so resizing it means changing
        // those numbers too.
        KvWindowMetrics::setMainWindow(window.get());
    }
    void TearDown() override { kvResetForTests(); }

    // Shows `view` inside the test window so focus and keys work.
    template <class W> W *place(W *view)
    {
        // setParent hides a widget, so show() has to follow it. The window becomes the owner; a
        // test may still delete the view earlier, because a QObject removes itself from its parent
        // when destroyed.
        view->setParent(window.get());
        window->show();
        view->show();
        return view;
    }

    std::unique_ptr<QWidget> window;
};

// Minimal record for the templated widgets, which need a type that turns itself into JSON. The id
// tells the tests which record a callback received.
struct Named {
    QString description;
    qint64 id = 0;
    // The key names matter: a drop-down given the label key "description" finds its text here,
    // while "nation" finds nothing.
    Json toJson() const { return Json{{"id", id}, {"description", description.toStdString()}}; }
};

TEST_F(CommonViews, AppInputLengthLimits)
{
    // `typed` is the number of keys sent and `kept` the length the field must hold afterwards; an
    // empty maxlength is passed on as it is.
    struct Case {
        std::optional<int> maxlength;
        bool multiline;
        int typed;
        int kept;
    };
    const Case cases[] = {
        {50, false, 51, 50}, // the 51st character is refused
        {100, false, 150, 150}, // 100 means no limit
        {std::nullopt, false, 150, 150},
        {10, true, 12, 10}, // the multi-line field keeps the limit too
        {std::nullopt, true, 120, 120},
    };
    for (const Case &c : cases) {
        AppInputOptions o;
        o.maxlength = c.maxlength;
        o.isMultiline = c.multiline;
        auto *input = place(new AppInput(o));
        // Real key events, one per character, so the limit is met as in typing: 51 keys against a
        // limit of 50 leave 50 characters.
        QTest::keyClicks(input->field(), QString(c.typed, QLatin1Char('x')));
        EXPECT_EQ(input->text().size(), c.kept)
            << "maxlength " << c.maxlength.value_or(-1) << " multiline " << c.multiline;
        // Takes the input out of the shared window, so each case runs with only its own field
        // there.
        delete input;
    }
}

TEST_F(CommonViews, AppInputEventsAndController)
{
    KvTextController controller(QStringLiteral("ab"));
    QStringList changes;
    int submitted = 0;
    AppInputOptions o;
    o.controller = &controller;
    o.onChanged = [&](const QString &t) { changes << t; };
    o.onFieldSubmitted = [&] { ++submitted; };
    auto *input = place(new AppInput(o));
    EXPECT_EQ(input->text(), QStringLiteral("ab"));
    // Puts the cursor behind "ab", so the typed letters are appended and the reported texts are
    // "abc" and then "abcd".
    input->lineEdit()->setCursorPosition(2);
    QTest::keyClicks(input->field(), QStringLiteral("cd"));
    // The change action runs once per key and receives the whole text, not just the new letter.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("abc"), QStringLiteral("abcd")}));
    EXPECT_EQ(controller.text(), QStringLiteral("abcd"));
    QTest::keyClick(input->field(), Qt::Key_Return);
    EXPECT_EQ(submitted, 1);

    // The caller changes the text through the controller: the field follows
    // without reporting it as a user change.
    controller.setText(QStringLiteral("new"));
    EXPECT_EQ(input->text(), QStringLiteral("new"));
    // Still the two entries from typing "cd": the controller's setText added none.
    EXPECT_EQ(changes.size(), 2);

    // Without a submit action Enter does nothing (and does not crash).
    auto *plain = place(new AppInput());
    QTest::keyClicks(plain->field(), QStringLiteral("x"));
    QTest::keyClick(plain->field(), Qt::Key_Return);
    EXPECT_EQ(plain->text(), QStringLiteral("x"));
}

TEST_F(CommonViews, AppInputLayoutRules)
{
    AppInputOptions readOnly;
    readOnly.isReadOnly = true;
    readOnly.placeholder = QStringLiteral("Città");
    auto *ro = place(new AppInput(readOnly));
    EXPECT_FALSE(ro->field()->isEnabled());
    EXPECT_EQ(ro->field()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(ro->lineEdit()->placeholderText(), QStringLiteral("Città"));
    // The keys are sent straight to the field without needing focus, so the empty text shows that
    // the disabled field itself refuses them.
    QTest::keyClicks(ro->field(), QStringLiteral("abc"));
    EXPECT_TRUE(ro->text().isEmpty());

    // No caption for an empty label; a caption otherwise.
    EXPECT_EQ(ro->caption(), nullptr);
    AppInputOptions labelled;
    labelled.label = QStringLiteral("Email");
    auto *withLabel = place(new AppInput(labelled));
    // ASSERT stops the test here on null, because the next line dereferences the caption.
    ASSERT_NE(withLabel->caption(), nullptr);
    EXPECT_EQ(withLabel->caption()->text(), QStringLiteral("Email"));

    // Width 0 is the window's width; the box keeps heightBox.
    EXPECT_EQ(ro->width(), 1000);
    EXPECT_EQ(ro->fieldBox()->height(), 38);

    // Multi-line asks for five lines even in the default 38-high box.
    AppInputOptions multi;
    multi.isMultiline = true;
    auto *m = place(new AppInput(multi));
    // The bound is taken from the field's own font, so it holds for whatever font is in use: a
    // line spacing of 19 would ask for at least 95 pixels, well above 38.
    EXPECT_GE(m->textEdit()->minimumHeight(), QFontMetrics(m->textEdit()->font()).lineSpacing() * 5);

    AppInputOptions secret;
    secret.obscureText = true;
    secret.width = 300;
    auto *s = place(new AppInput(secret));
    EXPECT_EQ(s->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(s->width(), 300);
}

TEST_F(CommonViews, DropDownLabelsByJsonKeyAndReportsTheRecord)
{
    const std::vector<Named> items{
        {QStringLiteral("Italia"), 1}, {QStringLiteral("Francia"), 2}, {QStringLiteral("Spagna"), 3}};
    std::optional<Named> chosen;
    AppInputDropDownOptions o;
    // The selection is given as a record's JSON, not as an index; items[1] is "Francia", so row 1
    // must become current.
    o.selectedValue = items[1].toJson();
    o.placeholder = QStringLiteral("Nazione");
    auto *dd = place(AppInputDropDown::create<Named>(
        items, [&](const Named &n) { chosen = n; }, QStringLiteral("description"), o));
    QComboBox *combo = dd->combo();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Italia"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Spagna"));
    EXPECT_EQ(combo->currentIndex(), 1);
    // No size was set in the options, and the results equal those of "lg" in DropDownSizes.
    EXPECT_EQ(dd->height(), 46);
    EXPECT_EQ(dd->textPixelSize(), 18);
    EXPECT_EQ(dd->menuWidth(), 150);

    // QComboBox emits activated only for a choice made by the user, so setCurrentIndex would not
    // do here. Row 2 must come back as items[2], the record with id 3.
    Q_EMIT combo->activated(2);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id, 3);

    // A key the records lack shows empty labels rather than failing.
    auto *missing = place(AppInputDropDown::create<Named>(items, {}, QStringLiteral("nation")));
    EXPECT_EQ(missing->combo()->itemText(0), QString());
    // QComboBox makes the first row current when it is filled from empty, so -1 shows that the
    // widget clears this when no selected value is given.
    EXPECT_EQ(missing->combo()->currentIndex(), -1);
}

TEST_F(CommonViews, DropDownSizes)
{
    // "MD" is in capitals to show that case does not matter in size names. The two smaller sizes
    // share a height of 32, so only the text size tells them apart.
    struct Case {
        QString size;
        int text;
        int height;
    };
    for (const Case &c :
         {Case{QStringLiteral("lg"), 18, 46}, Case{QStringLiteral("MD"), 16, 32}, Case{QStringLiteral("sm"), 12, 32}}) {
        AppInputDropDownOptions o;
        o.size = c.size;
        // Built without records, action or parent: text size and height must follow from the
        // options alone.
        AppInputDropDown dd({}, {}, QStringLiteral("description"), o);
        EXPECT_EQ(dd.textPixelSize(), c.text) << c.size.toStdString();
        EXPECT_EQ(dd.height(), c.height) << c.size.toStdString();
    }
}

TEST_F(CommonViews, DropDownFontEntriesAreDrawnInTheirFamilyOrOpenSans)
{
    // The first family cannot be found and takes the fallback font, yet its row keeps the name it
    // was given. The second goes through the normal font lookup.
    const std::vector<FontFamilyModel> fonts{FontFamilyModel::named(QStringLiteral("No Such Family Anywhere")),
                                             FontFamilyModel::named(QStringLiteral("DejaVu Serif"))};
    std::optional<FontFamilyModel> chosen;
    auto *dd = place(AppInputDropDown::create<FontFamilyModel>(
        fonts, [&](const FontFamilyModel &f) { chosen = f; }, QStringLiteral("fontFamily")));
    const QFont unknown = dd->combo()->itemData(0, Qt::FontRole).value<QFont>();
    EXPECT_EQ(unknown.family(), QStringLiteral("Open Sans"));
    EXPECT_EQ(unknown.pixelSize(), 14);
    EXPECT_EQ(dd->combo()->itemText(0), QStringLiteral("No Such Family Anywhere"));
    const QFont known = dd->combo()->itemData(1, Qt::FontRole).value<QFont>();
    // Compared with KvFonts::resolve instead of a fixed name, so the row has to follow the same
    // lookup as the rest of the theme.
    EXPECT_EQ(known.family(), KvFonts::resolve(QStringLiteral("DejaVu Serif")));
    Q_EMIT dd->combo()->activated(1);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->fontFamily, QStringLiteral("DejaVu Serif"));

    // Plain records get no font of their own.
    const std::vector<Named> plain{{QStringLiteral("x"), 1}};
    auto *other = place(AppInputDropDown::create<Named>(plain, {}, QStringLiteral("description")));
    // An invalid variant means the model holds no font for the row, so the list draws it in its
    // own.
    EXPECT_FALSE(other->combo()->itemData(0, Qt::FontRole).isValid());
}

TEST_F(CommonViews, TypeHeadShowsSuggestionsFromThreeCharacters)
{
    KvTextController controller;
    std::optional<Named> selected;
    QStringList typed;
    // Both names start with "Ro", but only "Rovigo" matches once "Rov" is typed; the row count
    // below relies on that difference.
    const std::vector<Named> towns{{QStringLiteral("Roma"), 1}, {QStringLiteral("Rovigo"), 2}};
    auto *th = place(AppInputTypeHead::create<Named>(
        &controller, QStringLiteral("Città"), [](const Named &n) { return new QLabel(n.description); },
        [&](const QString &t) { typed << t; }, [&](const Named &n) { selected = n; },
        [](const Named &n) { return new QLabel(QString::number(n.id)); }, towns));
    EXPECT_EQ(th->input()->lineEdit()->placeholderText(), QStringLiteral("Città"));
    EXPECT_FALSE(th->input()->effectiveMaxLength().has_value());

    // Two characters already reach the change action, but the panel waits for the third.
    QTest::keyClicks(th->input()->field(), QStringLiteral("Ro"));
    EXPECT_EQ(typed.last(), QStringLiteral("Ro"));
    EXPECT_FALSE(th->suggestionsShown());

    QTest::keyClicks(th->input()->field(), QStringLiteral("v"));
    EXPECT_TRUE(th->suggestionsShown());
    // "Roma" is still listed although "Rov" was typed: the widget shows the items it was given and
    // leaves filtering to the caller.
    EXPECT_EQ(th->rowCount(), 2);
    EXPECT_LE(th->panel()->width(), 500);
    EXPECT_LE(th->panel()->height(), 200);

    // Row numbers follow the order of the items, so row 1 is "Rovigo" and the select action gets
    // id 2.
    th->chooseRow(1);
    ASSERT_TRUE(selected.has_value());
    EXPECT_EQ(selected->id, 2);

    // The caller's change action fetched nothing: no panel even at 3+.
    th->setItems<Named>({}, {}, {}, {});
    EXPECT_FALSE(th->suggestionsShown());
}

TEST_F(CommonViews, AppButtonLayout)
{
    int pressed = 0;
    // Without a width the button spans the window, and without an icon or asset it has neither a
    // leading view nor a gap.
    auto *full = place(new AppButton([&] { ++pressed; }, QStringLiteral("PROSEGUI")));
    EXPECT_EQ(full->width(), 1000);
    EXPECT_EQ(full->gap(), 0);
    EXPECT_EQ(full->leadingView(), nullptr);
    QTest::mouseClick(full, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);

    // Icon and asset are both set to show which one wins: the icon does, 16 pixels wide and 3 away
    // from the label.
    AppButtonOptions both;
    both.iconData = window->style()->standardIcon(QStyle::SP_ArrowLeft);
    both.asset = QStringLiteral("assets/images/imgLoader.gif");
    both.width = 120;
    both.height = 40;
    auto *icon = place(new AppButton({}, QStringLiteral("Indietro"), both));
    ASSERT_NE(icon->leadingView(), nullptr);
    EXPECT_EQ(icon->leadingView()->pixmap().width(), 16); // the icon at iconSize, not the asset
    EXPECT_EQ(icon->gap(), 3);
    EXPECT_EQ(icon->width(), 120);
    EXPECT_EQ(icon->height(), 40);
    EXPECT_EQ(icon->labelView()->textFont().pixelSize(), 18);
    EXPECT_EQ(icon->labelView()->textFont().weight(), QFont::DemiBold);
}

// A small fixed box gives up its inner margins before it cuts the label
// ("cambia" in 65 x 20, "Salvato" in 70 x 28, as the editor asks them).
TEST_F(CommonViews, SmallButtonsKeepTheirWholeLabel)
{
    struct Case {
        const char *label;
        double width;
        double height;
        double fontSize;
    };
    for (const Case &c : {Case{"cambia", 65, 20, 12}, Case{"Salvato", 70, 28, 14}, Case{"PROSEGUI", 300, 50, 18}}) {
        AppButtonOptions o;
        o.width = c.width;
        o.height = c.height;
        o.fontSize = c.fontSize;
        auto *button = place(new AppButton({}, QString::fromLatin1(c.label), o));
        // Lets pending layout requests run, since the label's geometry is read right after.
        QCoreApplication::processEvents();
        const QWidget *label = button->labelView();
        EXPECT_GE(label->width(), label->sizeHint().width()) << c.label;
        // The height needed is capped at the button's own: a label asking for 24 in a 20-high
        // button has to get only 20. The width has no such cap, because missing width would cut
        // letters.
        EXPECT_GE(label->height(), qMin(label->sizeHint().height(), button->height())) << c.label;
        EXPECT_EQ(button->width(), qRound(c.width)) << c.label;
    }
}

// A container's style sheet must not take the label's colour away: the
// white of an orange button has to stay white inside a styled card.
TEST_F(CommonViews, AppButtonLabelKeepsItsColourInsideAStyledParent)
{
    auto *card = place(new QWidget);
    card->setObjectName(QStringLiteral("card"));
    // The rule names only the card, but a sheet set on a parent also changes how Qt styles its
    // children, and that is where the label's colour could get lost.
    card->setStyleSheet(QStringLiteral("#card { background: white; border: 1px solid #dddddd; }"));
    auto *row = new QVBoxLayout(card);
    AppButtonOptions o;
    o.width = 300;
    o.height = 50;
    auto *button = new AppButton({}, QStringLiteral("ACCEDI"), o);
    row->addWidget(button);
    card->adjustSize();
    card->show();
    QCoreApplication::processEvents();

    const QImage shot = button->grab().toImage();
    // The label's geometry is relative to the label view, so adding the view's position turns it
    // into button coordinates.
    const QRect text = button->labelView()->label()->geometry().translated(button->labelView()->pos());
    int whiteish = 0;
    int darkish = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            // A grab can hold more pixels than the widget has units on a high-density screen. At a
            // ratio of 2 the shot of this 300-wide button is 600 wide, and x = 100 reads column
            // 200.
            const QColor c = shot.pixelColor(x * shot.width() / button->width(), y * shot.height() / button->height());
            // The threshold leaves out the softened edges of the letters. Orange falls in neither
            // group: its blue is too low for white and its red too high for dark.
            if (c.red() > 235 && c.green() > 235 && c.blue() > 235)
                ++whiteish;
            if (c.red() < 80 && c.green() < 80 && c.blue() < 80)
                ++darkish;
        }
    }
    EXPECT_GT(whiteish, 20);
    // Even one dark pixel fails the test, as text drawn in a default dark colour would leave some.
    EXPECT_EQ(darkish, 0);
}

TEST_F(CommonViews, TypographyFontsAndSizes)
{
    AppTypographyOptions arimo;
    // The family name matches in capitals as well. With it set, the request for a line through the
    // text has no effect, unlike in the `struck` case below.
    arimo.fontFamilyGoogle = QStringLiteral("ARIMO");
    arimo.lineThrough = true;
    AppTypographyWidget a(QStringLiteral("x"), arimo);
    EXPECT_EQ(a.textFont().family(), KvFonts::resolve(QStringLiteral("Arimo")));
    EXPECT_FALSE(a.textFont().strikeOut());

    AppTypographyOptions other;
    // A family that is not honoured falls back to Open Sans instead of being passed on to Qt.
    other.fontFamilyGoogle = QStringLiteral("Roboto");
    AppTypographyWidget r(QStringLiteral("x"), other);
    EXPECT_EQ(r.textFont().family(), QStringLiteral("Open Sans"));

    AppTypographyOptions struck;
    struck.lineThrough = true;
    AppTypographyWidget s(QStringLiteral("€ 12,00"), struck);
    EXPECT_TRUE(s.textFont().strikeOut());
    EXPECT_EQ(s.textFont().pixelSize(), 12);

    AppTypographyOptions autoSize;
    // Size 0 asks the widget to fit the text to its box. 400 letters in 60 x 20 stop at 12 pixels
    // instead of shrinking further, while "Hi" in 400 x 80 grows beyond that.
    autoSize.fontSize = 0;
    AppTypographyWidget fit(QString(400, QLatin1Char('w')), autoSize);
    fit.resize(60, 20);
    fit.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(fit.textFont().pixelSize(), 12);
    AppTypographyWidget roomy(QStringLiteral("Hi"), autoSize);
    roomy.resize(400, 80);
    roomy.show();
    QCoreApplication::processEvents();
    EXPECT_GT(roomy.textFont().pixelSize(), 12);
}

// A text that wraps gets the room of all its lines, wherever its block sits
// in its box and whatever padding it has.
TEST_F(CommonViews, TypographyWrappedTextIsNotCut)
{
    auto *box = place(new QWidget);
    // At 220 pixels wide the sentence must wrap; the padded view has only 200 left for text after
    // 10 on each side.
    box->setGeometry(0, 0, 220, 500);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QString text =
        QStringLiteral("Attendi qualche secondo, sto caricando i prodotti del catalogo e le loro varianti.");
    AppTypographyOptions centred;
    centred.fontSize = 16;
    AppTypographyOptions padded;
    padded.fontSize = 16;
    padded.textAlign = Qt::AlignLeft | Qt::AlignTop;
    padded.paddingLeft = padded.paddingTop = padded.paddingRight = padded.paddingBottom = 10;
    QList<AppTypographyWidget *> views;
    for (const AppTypographyOptions &o : {centred, padded}) {
        views << new AppTypographyWidget(text, o);
        col->addWidget(views.last());
    }
    // The stretch takes up the spare height. Without it the views would share all 500 pixels, and
    // one that asks for too little room would still pass.
    col->addStretch(1);
    box->show();
    QCoreApplication::processEvents();

    for (AppTypographyWidget *view : views) {
        QLabel *label = view->label();
        // Makes sure the text really wraps, because the next check would prove little on a single
        // line.
        EXPECT_GT(label->height(), 2 * QFontMetrics(label->font()).lineSpacing()) << "the text wraps";
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line fits";
        EXPECT_TRUE(view->rect().contains(label->geometry()));
        EXPECT_LE(view->width(), 220);
    }
}

TEST_F(CommonViews, WaitingPanelShowsEveryLine)
{
    WaitingPanel panel(50, 600, 300, QStringLiteral("Attendi qualche secondo,\nsto caricando i prodotti."), 32,
                       QColor::fromRgba(0xFF797979));
    // The 600 x 300 belongs to the inner box; the first argument, 50, becomes the layout's top
    // margin.
    EXPECT_EQ(panel.box()->size(), QSize(600, 300));
    EXPECT_EQ(panel.layout()->contentsMargins().top(), 50);
    // The line break in the message has to reach the label unchanged, so splitting on it gives two
    // parts.
    EXPECT_EQ(panel.message()->label()->text().split(QLatin1Char('\n')).size(), 2);
    EXPECT_EQ(panel.message()->textFont().weight(), QFont::Normal);
}

} // namespace
