/*
 * Builds the text styling panel and ties its widgets to the controller, which holds the values.
 * User edits write a controller field and then call updatetxt(); the font, style and alignment
 * handlers follow with refresh(), which reads the fields back into the widgets. Changes made to
 * the controller from elsewhere show up here once refresh() is called. The selected element is
 * consulted directly just to decide whether the delete area is visible.
 */
#include "composer/stylePanels/TextPanel.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/ColorComposerPiker.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "composer/stylePanels/StyleToggle.h"
#include "composer/stylePanels/TextPanelController.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppInputDropDown.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The unlabelled tap area that deletes the selected free text.
class DeleteArea : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves painting pure virtual, so an override is required. Being empty, it
    // keeps the area invisible while clicks and the hand cursor still work.
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

// Lays out a fixed-height top strip with the add button, a separator, and a body that takes the
// remaining height. The controller is not owned and is used during construction, so it must not be
// null. The widgets must all exist before the closing refresh(), which touches nearly every one of
// them.
TextPanel::TextPanel(TextPanelController *controller, int width, int height, int topHeight,
                     std::function<void(const QString &)> alert, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_alert(std::move(alert))
{
    setObjectName(QStringLiteral("textPanel"));
    // The family menu draws each entry in its own face.
    KvFonts::loadBundledFonts();
    setFixedSize(width, height);
    stylepanels::fillBackground(this, AppColors::color(AppColors::sideFill));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QWidget(this);
    top->setFixedHeight(topHeight);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(6, 8, 6, 8);
    AppButtonOptions ao;
    ao.fontSize = 12;
    // The button fills the strip inside its margins: 6 on the left and right make 12, 8 above and
    // below make 16.
    ao.width = width - 12;
    ao.height = topHeight - 16;
    ao.iconData = KvGlyphs::styleIcon(QStringLiteral("plus"), Qt::white);
    ao.iconColor = Qt::white;
    m_add =
        new AppButton([this] { m_controller->addTextBox(m_alert); }, QStringLiteral("Aggiungi box di testo"), ao, top);
    m_add->setObjectName(QStringLiteral("addTextBox"));
    topRow->addWidget(m_add);
    outer->addWidget(top);
    outer->addWidget(stylepanels::separator(this));

    auto *body = new QWidget(this);
    stylepanels::fillBackground(body, AppColors::color(AppColors::sideFill));
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(5, 8, 5, 8);
    col->setSpacing(6);

    col->addWidget(stylepanels::caption(QStringLiteral("scrivi il testo"), 12, 500, body));
    m_text = new QPlainTextEdit(body);
    m_text->setObjectName(QStringLiteral("textInput"));
    m_text->setFixedHeight(50);
    m_text->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; background: white; }")
            .arg(AppColors::css(AppColors::edge)));
    // Runs on each change of the text, not just when editing ends. There is no refresh() here,
    // since the widget already shows what was typed; refresh() blocks this signal when it sets the
    // text itself.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        m_controller->textInput = m_text->toPlainText();
        m_controller->updatetxt();
    });
    col->addWidget(m_text);

    col->addWidget(stylepanels::caption(QStringLiteral("Carattere"), 12, 500, body));
    AppInputDropDownOptions fo;
    fo.menuWidth = 150;
    fo.size = QStringLiteral("sm");
    fo.borderColor = AppColors::color(AppColors::edge);
    m_family = AppInputDropDown::create<FontFamilyModel>(
        m_controller->listFontFamily,
        [this](const FontFamilyModel &f) {
            // The callback receives the model and not its position, so the index is found by
            // comparing family names. Without a match the old index stays, and with duplicate
            // names the last one wins.
            for (size_t i = 0; i < m_controller->listFontFamily.size(); ++i)
                if (m_controller->listFontFamily[i].fontFamily == f.fontFamily)
                    m_controller->selectedFamily = int(i);
            m_controller->updatetxt();
            refresh();
        },
        QStringLiteral("fontFamily"), fo, body);
    m_family->setObjectName(QStringLiteral("fontFamily"));
    // Copies the family options, so the size menu differs in width alone.
    AppInputDropDownOptions so = fo;
    so.menuWidth = 100;
    m_size = AppInputDropDown::create<FontSizeModel>(
        m_controller->listFontSize,
        [this](const FontSizeModel &s) {
            // Same lookup as for the family, matched on the size value.
            for (size_t i = 0; i < m_controller->listFontSize.size(); ++i)
                if (m_controller->listFontSize[i].fontSize == s.fontSize)
                    m_controller->selectedSize = int(i);
            m_controller->heldSize.clear(); // a size picked is written as picked
            m_controller->updatetxt();
            refresh();
        },
        QStringLiteral("fontSize"), so, body);
    m_size->setObjectName(QStringLiteral("fontSize"));
    auto *fontRow = new QHBoxLayout();
    // The stretch factors split the row three to two in favour of the family names.
    fontRow->addWidget(m_family, 3);
    fontRow->addWidget(m_size, 2);
    col->addLayout(fontRow);

    auto *styleRow = new QHBoxLayout();
    styleRow->setSpacing(6);
    const QString letters[3] = {QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("S")};
    const QString tips[3] = {QStringLiteral("Grassetto"), QStringLiteral("Corsivo"), QStringLiteral("Sottolineato")};
    for (int i = 0; i < 3; ++i) {
        auto *t = new StyleToggle(letters[i], body);
        // Each letter previews its own effect: G is bold, C italic and S underlined.
        t->setLetterStyle(i == 0, i == 1, i == 2);
        t->setToolTip(tips[i]);
        connect(t, &QAbstractButton::clicked, this, [this, i] {
            // The click flips the controller's value, and the button lights up through refresh()
            // afterwards. For the underline, 2 means on and 0 off; any value other than 2 turns
            // into 2.
            if (i == 0)
                m_controller->isBold = !m_controller->isBold;
            else if (i == 1)
                m_controller->isItalic = !m_controller->isItalic;
            else
                m_controller->decoration = m_controller->decoration == 2 ? 0 : 2;
            m_controller->updatetxt();
            refresh();
        });
        m_toggles[i] = t;
        styleRow->addWidget(t);
    }
    styleRow->addStretch();
    col->addLayout(styleRow);

    col->addWidget(stylepanels::caption(QStringLiteral("Allineamento"), 12, 500, body));
    auto *alignRow = new QHBoxLayout();
    alignRow->setSpacing(6);
    const QString alignTips[3] = {QStringLiteral("Allinea a sinistra"), QStringLiteral("Centra"),
                                  QStringLiteral("Allinea a destra")};
    for (int i = 0; i < 3; ++i) {
        auto *t = new StyleToggle(QString(), body);
        t->setAlignmentGlyph(i);
        t->setToolTip(alignTips[i]);
        // The button's position doubles as the stored value and the glyph: 0 left, 1 centre, 2
        // right. Clicking the active one keeps it active, because the index is assigned and not
        // toggled.
        connect(t, &QAbstractButton::clicked, this, [this, i] {
            m_controller->alignment = i;
            m_controller->updatetxt();
            refresh();
        });
        m_align[i] = t;
        alignRow->addWidget(t);
    }
    alignRow->addStretch();
    col->addLayout(alignRow);

    // Both colour cards work on palettes that live inside the controller, through plain pointers
    // that are valid only as long as it exists. Their callbacks go to the same updatetxt() as the
    // other edits.
    m_textCard = new ColorComposerPiker(
        &m_controller->textPalette, [this] { m_controller->updatetxt(); }, QStringLiteral("Colore del testo"), false,
        body);
    col->addWidget(m_textCard, 0, Qt::AlignHCenter);
    m_bgCard = new ColorComposerPiker(
        &m_controller->backgroundPalette, [this] { m_controller->updatetxt(); }, QStringLiteral("Colore dello sfondo"),
        true, body);
    col->addWidget(m_bgCard, 0, Qt::AlignHCenter);
    // Absorbs the spare height, which keeps the delete area at the bottom.
    col->addStretch(1);

    m_delete = new DeleteArea(body);
    m_delete->setObjectName(QStringLiteral("deleteTextArea"));
    m_delete->setFixedSize(160, 30);
    m_delete->setCursor(Qt::PointingHandCursor);
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        // The callback may be unset, and calling an empty std::function would throw.
        if (m_controller->onDelete)
            m_controller->onDelete();
    });
    auto *deleteRow = new QHBoxLayout();
    deleteRow->setContentsMargins(10, 10, 10, 10);
    deleteRow->addWidget(m_delete, 0, Qt::AlignHCenter);
    col->addLayout(deleteRow);

    outer->addWidget(body, 1);

    // Lets the controller ask whether the user is in the text box without knowing the panel. It
    // answers false once the panel is gone.
    m_controller->textHasFocus = [self = QPointer<TextPanel>(this)] { return self && self->m_text->hasFocus(); };
    refresh();
}

// The controller outlives nothing in particular: the editor may drop it
// before its child panels, so the panel leaves it alone on the way out (the
// focus probe it installed checks a guarded pointer).
TextPanel::~TextPanel() = default;

QAbstractButton *TextPanel::addButton() const
{
    return m_add;
}

void TextPanel::showEvent(QShowEvent *event)
{
    // Puts the cursor in the text box whenever the panel appears, so typing can start at once.
    QWidget::showEvent(event);
    m_text->setFocus(Qt::OtherFocusReason);
}

void TextPanel::refresh()
{
    // Setting equal text again would throw the cursor out of place in the middle of typing, so
    // only a real difference is written. The blocker stops textChanged from sending the text back
    // through updatetxt(), and the cursor goes to the end because setPlainText() leaves it at the
    // start.
    if (m_text->toPlainText() != m_controller->textInput) {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(m_controller->textInput);
        m_text->moveCursor(QTextCursor::End);
    }
    // These indexes refer to the same controller lists the menus were created from, so the order
    // of the lists must not change while the panel exists.
    m_family->combo()->setCurrentIndex(m_controller->selectedFamily);
    m_size->combo()->setCurrentIndex(m_controller->selectedSize);
    // The constructor fills both button arrays with StyleToggle objects alone, which is what makes
    // these static casts valid.
    static_cast<StyleToggle *>(m_toggles[0])->setOn(m_controller->isBold);
    static_cast<StyleToggle *>(m_toggles[1])->setOn(m_controller->isItalic);
    static_cast<StyleToggle *>(m_toggles[2])->setOn(m_controller->decoration == 2);
    // At most one alignment button can match, so lighting one turns the others off.
    for (int i = 0; i < 3; ++i)
        static_cast<StyleToggle *>(m_align[i])->setOn(m_controller->alignment == i);
    m_textCard->refresh();
    m_bgCard->refresh();
    // The cast gives null when nothing is selected or the element is not a text, which hides the
    // delete area. A text whose inLayout is 1 hides it as well.
    const auto text = std::dynamic_pointer_cast<KvTextComposer>(DragDropComposer::selectedElementComposer);
    m_delete->setVisible(text && text->inLayout != 1);
}
