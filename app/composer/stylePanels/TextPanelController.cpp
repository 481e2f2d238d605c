/*
 * Translates between the selected text element and the plain fields that the panel's controls
 * edit. Selecting an element loads its text and style into the fields; after a control changes a
 * field, updatetxt() writes them all back in one go through writeInto() and reports the element to
 * onUpdate. Adding a box uses the same writeInto() on a new element, which goes to onInsert
 * instead. Since a write stores every field and not just the changed one, the fields have to be
 * loaded from the element before the first write to it.
 */
#include "composer/stylePanels/TextPanelController.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "config/ConstantsKv.h"

#include <cmath>

const QString TextPanelController::graphicLayoutRefusal =
    QStringLiteral("Su una pagina con layout grafici non è possibile aggiungere caselle di testo ");

// The order matters: kDefaultSize is an index into this list, and index 5 is "16". An entry added
// before it shifts the default.
const QStringList &TextPanelController::fontSizes()
{
    static const QStringList sizes = {
        QStringLiteral("8"),  QStringLiteral("9"),   QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
        QStringLiteral("16"), QStringLiteral("18"),  QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"),
        QStringLiteral("28"), QStringLiteral("30"),  QStringLiteral("32"), QStringLiteral("36"), QStringLiteral("40"),
        QStringLiteral("44"), QStringLiteral("48"),  QStringLiteral("50"), QStringLiteral("54"), QStringLiteral("60"),
        QStringLiteral("68"), QStringLiteral("72"),  QStringLiteral("80"), QStringLiteral("86"), QStringLiteral("90"),
        QStringLiteral("96"), QStringLiteral("100"), QStringLiteral("120")};
    return sizes;
}

TextPanelController::TextPanelController(DeleteFn del, UpdateFn update)
    : onUpdate(std::move(update)), onDelete(std::move(del))
{
    // Keeps the order of the constant, since kDefaultFamily picks the entry at index 0.
    for (const QString &family : ConstantsKv::fontFamily)
        listFontFamily.push_back(FontFamilyModel::named(family));
    for (const QString &size : fontSizes())
        listFontSize.push_back(FontSizeModel::named(size));
}

// Gives null both when nothing is held and when the held element is not a text, so callers need
// only one test.
KvTextComposerPtr TextPanelController::heldText() const
{
    return std::dynamic_pointer_cast<KvTextComposer>(textElement);
}

void TextPanelController::OnSelected(const KvElementComposerPtr &element)
{
    // Any kind of element is held, but updatecontroller() returns early for one that is not a text
    // and the fields then keep their earlier values.
    textElement = element;
    updatecontroller();
}

void TextPanelController::OnUnSelected()
{
    textElement.reset();
    clearcontroller();
}

void TextPanelController::updatecontroller()
{
    const KvTextComposerPtr text = heldText();
    if (!text)
        return;
    const TextProperties props = text->textProperties ? *text->textProperties : TextProperties();
    const QString family = props.font_family.value_or(QStringLiteral("Open Sans"));
    // Set before the search, so a family that is not listed ends up as index 0, and the next write
    // stores that entry's name.
    selectedFamily = kDefaultFamily;
    for (size_t i = 0; i < listFontFamily.size(); ++i)
        if (listFontFamily[i].fontFamily == family) {
            selectedFamily = int(i);
            break;
        }
    const QString size = props.font_size.value_or(QStringLiteral("16"));
    selectedSize = kDefaultSize;
    heldSize.clear();
    bool found = false;
    for (size_t i = 0; i < listFontSize.size() && !found; ++i)
        if (listFontSize[i].fontSize == size) {
            selectedSize = int(i);
            found = true;
        }
    // A size between the entries (a text drawn in proportion to its page)
    // is kept until the customer picks one: a change of colour must not
    // resize the text.
    bool number = false;
    const double value = size.toDouble(&number);
    if (!found && number && std::isfinite(value) && value > 0)
        heldSize = size;
    isBold = props.font_weight.value_or(0) == 1;
    isItalic = props.font_style.value_or(0) == 1;
    decoration = props.text_decoration.value_or(0);
    alignment = props.text_align.value_or(0);
    // The placeholder is shown as an empty input; writeInto() does the reverse.
    textInput = text->text == KvTextComposer::placeholder ? QString() : text->text;
    // A missing background stays nullopt, which is not the same as a transparent one: writeInto()
    // then stores "00FFFFFF".
    backgroundPalette.color = props.bg_color ? stylepanels::readColorText(*props.bg_color) : std::nullopt;
    textPalette.color = props.font_color ? stylepanels::readColorText(*props.font_color) : std::nullopt;
    backgroundPalette.SelectFromColor(backgroundPalette.color.value_or(QColor(Qt::transparent)));
    textPalette.SelectFromColor(textPalette.color.value_or(QColor(Qt::black)));
}

// Resets the values but leaves nextLeft and nextTop alone, so boxes added later carry on from the
// last position.
void TextPanelController::clearcontroller()
{
    selectedFamily = kDefaultFamily;
    selectedSize = kDefaultSize;
    heldSize.clear();
    isBold = false;
    isItalic = false;
    decoration = 0;
    alignment = 0;
    textInput.clear();
    // Transparent black: written as eight zeros from now on.
    backgroundPalette.color = QColor::fromRgba(0x00000000);
    textPalette.color = QColor(Qt::black);
    backgroundPalette.SelectFromColor(*backgroundPalette.color);
    textPalette.SelectFromColor(*textPalette.color);
}

void TextPanelController::writeInto(KvTextComposer &text) const
{
    // Trimming only decides whether the text counts as empty; other text is stored with its outer
    // spaces.
    text.text = textInput.trimmed().isEmpty() ? KvTextComposer::placeholder : textInput;
    // An existing properties object is changed in place, so whoever shares the pointer sees the
    // new style too.
    if (!text.textProperties)
        text.textProperties = std::make_shared<TextProperties>();
    TextProperties &p = *text.textProperties;
    // The clamp needs at least one family in the list, because with none its upper bound would be
    // -1, below the lower one.
    p.font_family = listFontFamily[size_t(std::clamp(selectedFamily, 0, int(listFontFamily.size()) - 1))].fontFamily;
    // A held size wins over selectedSize, so code that applies a picked size must clear heldSize
    // as well.
    p.font_size = !heldSize.isEmpty() ? heldSize
                                      : listFontSize[size_t(std::clamp(selectedSize, 0, int(listFontSize.size()) - 1))].fontSize;
    p.font_color = stylepanels::argbHex(textPalette.color.value_or(QColor(Qt::black)));
    p.bg_color = backgroundPalette.color ? stylepanels::argbHex(*backgroundPalette.color) : QStringLiteral("00FFFFFF");
    p.font_weight = isBold ? 1 : 0;
    p.font_style = isItalic ? 1 : 0;
    // Anything but 2 is stored as 0, while the alignment is clamped: 5 becomes 2 and -1 becomes 0.
    p.text_decoration = decoration == 2 ? 2 : 0;
    p.text_align = std::clamp<qint64>(alignment, 0, 2);
}

void TextPanelController::updatetxtElement()
{
    if (const KvTextComposerPtr text = heldText())
        writeInto(*text);
}

void TextPanelController::updatetxt()
{
    // The new element stays held, so further edits go to the same one. It is not passed to
    // onInsert.
    if (!textElement)
        textElement = std::make_shared<KvTextComposer>();
    updatetxtElement();
    // Also called when the held element is not a text, in which case nothing was written to it.
    if (onUpdate)
        onUpdate(textElement, ElementUpdate::Changed);
}

std::optional<TextProperties> TextPanelController::gettextproperties()
{
    const KvTextComposerPtr text = heldText();
    if (!text)
        return std::nullopt;
    // Only the text is written here; the style returned is a copy of what the element already
    // stores, not of the panel's fields.
    text->text = textInput.trimmed().isEmpty() ? KvTextComposer::placeholder : textInput;
    return text->textProperties ? *text->textProperties : TextProperties();
}

void TextPanelController::addtxtElement()
{
    auto text = std::make_shared<KvTextComposer>();
    text->textProperties = std::make_shared<TextProperties>();
    text->top = nextTop;
    text->left = nextLeft;
    text->width = 250;
    text->height = 60;
    // Boxes step down and to the right: (20, 20), (30, 40) and so on to (140, 260). As 260 is
    // above 250, the next top starts again at 20, while left goes on to 150.
    nextLeft += 10;
    nextTop = (nextTop > 250 ? 0 : nextTop) + 20;
    writeInto(*text);
    if (onInsert)
        onInsert(text);
}

bool TextPanelController::addTextBox(const std::function<void(const QString &)> &alert)
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    // With no current page, no elements or no flag set, the box is added.
    if (page && page->elements && page->elements->element_template_disabled.value_or(0) == 1) {
        if (alert)
            alert(graphicLayoutRefusal);
        return false;
    }
    addtxtElement();
    return true;
}
