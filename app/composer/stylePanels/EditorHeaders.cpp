/*
 * Decides which bar belongs over the page, builds it, and holds the rules its buttons follow.
 * barFor() maps a panel code and selection to a Bar, and the host then constructs the matching
 * widget. Taps go through the tap functions or straight to a closure in Operations, which is how
 * the editor hears of them. Closures are tested before being called, so an operation left unset
 * makes its button do nothing. The photo bar's contents depend on page and selection at
 * construction, so it must be rebuilt when these change.
 */
#include "composer/stylePanels/EditorHeaders.h"

#include "composer/ComposerScreenWidgets.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "composer/stylePanels/TextPanelController.h"
#include "composer/widgets/IconTextButton.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>

namespace editorheaders {

// Shown to the user through Operations::alert. The extern declarations in the header give these
// constants external linkage, which const objects at namespace scope lack by default.
const QString kEditRefusal = QStringLiteral("Devi selezionare una foto per poterla modificare .");
const QString kBackgroundRefusal = QStringLiteral("Devi selezionare una foto per impostarla come sfondo .");
const QString kShadowOnShapeRefusal =
    QStringLiteral("Quando si utilizzano le forme sulle foto non è possibile aggiungere l'ombra.");

// The first matching test wins, and whatever matches none gets the page bar. The properties panel
// with a photo selected gives Photo, but with a text selected it falls through to Page. Photos
// gives the photo bar whatever is selected.
Bar barFor(ComposerPanel panel, const KvElementComposerPtr &selected)
{
    // Casting a null selection gives null, so with nothing selected both flags are false.
    const bool photo = bool(std::dynamic_pointer_cast<KvPhotoComposer>(selected));
    const bool text = bool(std::dynamic_pointer_cast<KvTextComposer>(selected));
    // The photo's styling panels, from shapes to frames, and its properties.
    const qint64 code = qint64(panel);
    // A numeric range test: it depends on the order of the ComposerPanel values, and a code
    // inserted between Shapes and Frames would count as photo styling.
    const bool photoStyling = (code >= qint64(ComposerPanel::Shapes) && code <= qint64(ComposerPanel::Frames))
        || panel == ComposerPanel::Properties;
    if (panel == ComposerPanel::None)
        return Bar::Page;
    if (panel == ComposerPanel::Photos || (photoStyling && photo))
        return Bar::Photo;
    if (panel == ComposerPanel::Text || (panel == ComposerPanel::Borders && text))
        return Bar::Text;
    if (panel == ComposerPanel::CoverLayouts)
        return Bar::Cover;
    if (panel == ComposerPanel::PageLayouts)
        return Bar::Layouts;
    if (panel == ComposerPanel::ThemeBackgrounds)
        return Bar::Background;
    if (panel == ComposerPanel::Quotes || panel == ComposerPanel::Designs)
        return Bar::Cliparts;
    return Bar::Page;
}

// The name becomes the widget's object name and also starts the key by which the host tells
// whether the bar changed. Two kinds sharing a name could leave the wrong bar standing.
QString barName(Bar bar)
{
    switch (bar) {
    case Bar::Page:
        return QStringLiteral("PageHeader");
    case Bar::Photo:
        return QStringLiteral("PhotoHeader");
    case Bar::Text:
        return QStringLiteral("TextHeader");
    case Bar::Cover:
        return QStringLiteral("CoverHeader");
    case Bar::Layouts:
        return QStringLiteral("LayoutsHeader");
    case Bar::Background:
        return QStringLiteral("BackgroundHeader");
    case Bar::Cliparts:
        return QStringLiteral("ClipartsHeader");
    }
    return {};
}

// Without a selection there is no flag to set, yet the shadow panel is still asked for.
void tapShadow(const KvElementComposerPtr &selected, const Operations &ops)
{
    // A shapeID other than 0 means the photo has a shape. The refusal returns before any flag is
    // touched or a panel is opened.
    if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(selected); photo && photo->shapeID != 0) {
        if (ops.alert)
            ops.alert(kShadowOnShapeRefusal);
        return;
    }
    if (selected) {
        // Effect properties are optional on an element. A new set starts with the border off; an
        // existing set keeps its border, so border 1 and shadow 0 become 1 and 1.
        if (!selected->kvEffectProperties) {
            KvEffectProperties fx;
            fx.applyBorder = 0;
            fx.applyShadow = 1;
            selected->kvEffectProperties = fx;
        }
        selected->kvEffectProperties->applyShadow = 1;
    }
    if (ops.tapPanel)
        ops.tapPanel(ComposerPanel::Shadow);
}

// Elements that are neither photo nor text keep their effects untouched, but the borders panel is
// asked for in every case.
void tapBorder(const KvElementComposerPtr &selected, const Operations &ops)
{
    if (std::dynamic_pointer_cast<KvPhotoComposer>(selected) || std::dynamic_pointer_cast<KvTextComposer>(selected)) {
        // The mirror of tapShadow(): a new set starts with the shadow off, an existing one keeps
        // its shadow flag.
        if (!selected->kvEffectProperties) {
            KvEffectProperties fx;
            fx.applyBorder = 1;
            fx.applyShadow = 0;
            selected->kvEffectProperties = fx;
        }
        selected->kvEffectProperties->applyBorder = 1;
    }
    if (ops.tapPanel)
        ops.tapPanel(ComposerPanel::Borders);
}

// Only a missing selection is answered with a message; a text or design is passed over silently.
void tapEdit(const KvElementComposerPtr &selected, const Operations &ops)
{
    if (!selected) {
        if (ops.alert)
            ops.alert(kEditRefusal);
        return;
    }
    if (std::dynamic_pointer_cast<KvPhotoComposer>(selected) && ops.editPhoto)
        ops.editPhoto(selected);
}

// Hands on the photo's kvPhoto data rather than the composer element itself.
void tapUseAsBackground(const KvElementComposerPtr &selected, const Operations &ops)
{
    if (!selected) {
        if (ops.alert)
            ops.alert(kBackgroundRefusal);
        return;
    }
    // The page background is made from a photo only; texts and designs leave
    // the page as it is.
    if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(selected); photo && ops.setBackground)
        ops.setBackground(photo->kvPhoto);
}

namespace {

// Gives the bars' buttons one common look. The text doubles as the tooltip, so a caller passing an
// empty text for an icon-only button sets its own tooltip afterwards.
IconTextButton *barButton(const QString &text, const QIcon &icon, std::function<void()> onTap, QWidget *parent,
                          QColor color = AppColors::color(AppColors::iconInk))
{
    IconTextButtonOptions o;
    o.text = text;
    o.iconData = icon;
    o.inVertical = false;
    o.fontColor = color;
    o.fontSize = 13;
    o.icoWidth = 20;
    o.spaceIconText = 6;
    o.minHeight = 32;
    o.toolTip = text;
    o.onTap = std::move(onTap);
    return new IconTextButton(std::move(o), parent);
}

// The size is fixed at construction, so a bar does not follow later resizing of its parent.
void whiteBar(QWidget *bar, int width, int height)
{
    bar->setFixedSize(width, height);
    stylepanels::fillBackground(bar, Qt::white);
}

} // namespace

// Lays the buttons out from left to right, in groups set apart by dividers. Two of them depend on
// the state at this moment: the background button and the properties button.
PhotoHeader::PhotoHeader(int width, int height, Operations ops, QWidget *parent)
    : QWidget(parent), m_ops(std::move(ops))
{
    setObjectName(QStringLiteral("PhotoHeader"));
    whiteBar(this, width, height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    const QColor ink = AppColors::color(AppColors::iconInk);
    // `ops` has been moved from, so the member is used from here on. Capturing this reference by
    // value copies the whole Operations into each button's closure.
    const Operations &o = m_ops;
    // Looks the selection up at tap time, so the same bar serves when another photo is selected.
    // It returns a copy of the shared pointer, which keeps the element alive during the tap even
    // if the operation clears the selection.
    auto selected = [] { return DragDropComposer::selectedElementComposer; };

    auto *del = barButton(
        QString(), KvGlyphs::editorIcon(QStringLiteral("trash"), ink),
        [o] {
            if (o.deleteSelection)
                o.deleteSelection();
        },
        this);
    // The icon-only buttons have no text, so button() finds them by this name.
    del->setObjectName(QStringLiteral("delete"));
    del->setToolTip(QStringLiteral("Elimina"));
    row->addWidget(del);
    auto *edit = barButton(
        QString(), KvGlyphs::styleIcon(QStringLiteral("pencil"), ink), [o, selected] { tapEdit(selected(), o); }, this);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setToolTip(QStringLiteral("Modifica"));
    row->addWidget(edit);
    row->addWidget(composerstyle::divider());
    // One place in the row serves both directions: removing the background when the page has one,
    // otherwise making one from the selected photo.
    if (DragDropComposer::pageHasBackgound()) {
        row->addWidget(barButton(
            QStringLiteral("Elimina sfondo"), KvGlyphs::styleIcon(QStringLiteral("no-background"), ink),
            [o] {
                if (o.deleteBackground)
                    o.deleteBackground();
            },
            this));
    } else {
        row->addWidget(barButton(
            QStringLiteral("Usa come sfondo"), KvGlyphs::styleIcon(QStringLiteral("background"), ink),
            [o, selected] { tapUseAsBackground(selected(), o); }, this));
    }
    row->addWidget(composerstyle::divider());
    // Builds the tap handler for buttons that just open a panel. The handler holds copies of the
    // operations and the code, as it runs long after this constructor has returned.
    auto panel = [o](ComposerPanel code) {
        return [o, code] {
            if (o.tapPanel)
                o.tapPanel(code);
        };
    };
    row->addWidget(barButton(QStringLiteral("Forme"), KvGlyphs::styleIcon(QStringLiteral("heart"), ink),
                             panel(ComposerPanel::Shapes), this));
    row->addWidget(barButton(QStringLiteral("Cornici"), KvGlyphs::styleIcon(QStringLiteral("frame"), ink),
                             panel(ComposerPanel::Frames), this));
    row->addWidget(barButton(QStringLiteral("Filtri"), KvGlyphs::styleIcon(QStringLiteral("filter"), ink),
                             panel(ComposerPanel::Filters), this));
    // Shadow and border go through their tap functions instead of `panel`, because the element's
    // flags have to be set before the panel is asked for.
    row->addWidget(barButton(
        QStringLiteral("Ombra"), KvGlyphs::styleIcon(QStringLiteral("shadow"), ink),
        [o, selected] { tapShadow(selected(), o); }, this));
    row->addWidget(barButton(
        QStringLiteral("Bordo"), KvGlyphs::styleIcon(QStringLiteral("border"), ink),
        [o, selected] { tapBorder(selected(), o); }, this));
    row->addWidget(composerstyle::divider());
    // Checked once, here; the host's key includes whether anything is selected, so the bar is
    // rebuilt when that changes.
    if (DragDropComposer::selectedElementComposer)
        row->addWidget(barButton(QStringLiteral("Proprietà"), KvGlyphs::styleIcon(QStringLiteral("info"), ink),
                                 panel(ComposerPanel::Properties), this));
    row->addStretch();
}

// Matches the object name or a non-empty text, and gives the first hit. On a page with a
// background, "Elimina sfondo" is found while "Usa come sfondo" gives null.
IconTextButton *PhotoHeader::button(const QString &key) const
{
    for (IconTextButton *b : findChildren<IconTextButton *>())
        if (b->objectName() == key || (!b->options().text.isEmpty() && b->options().text == key))
            return b;
    return nullptr;
}

// Building this bar also wires the text panel's controller, so it has an effect beyond the
// display.
TextHeader::TextHeader(int width, int height, Operations ops, TextPanelController *textController, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TextHeader"));
    whiteBar(this, width, height);
    // Replaces the controller's earlier insert handler with a copy that stays in place after this
    // bar is deleted.
    if (textController)
        textController->onInsert = ops.insertText;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    const QColor red = AppColors::color(AppColors::errorRed);
    // Only this one operation is copied for the closure; the `ops` parameter ends with the
    // constructor.
    auto del = ops.deleteSelection;
    auto *b = barButton(
        QStringLiteral("Elimina box di testo"), KvGlyphs::editorIcon(QStringLiteral("trash"), red),
        [del] {
            if (del)
                del();
        },
        this, red);
    b->setObjectName(QStringLiteral("deleteText"));
    row->addWidget(b);
    row->addStretch();
}

// Used for the quotes and designs panels. The button shows an icon alone, hence the separate
// tooltip, and deletes through the same operation as the other bars.
ClipartsHeader::ClipartsHeader(int width, int height, Operations ops, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ClipartsHeader"));
    whiteBar(this, width, height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    auto del = ops.deleteSelection;
    auto *b = barButton(
        QString(), KvGlyphs::editorIcon(QStringLiteral("trash"), AppColors::color(AppColors::iconInk)),
        [del] {
            if (del)
                del();
        },
        this);
    b->setObjectName(QStringLiteral("delete"));
    b->setToolTip(QStringLiteral("Elimina"));
    row->addWidget(b);
    row->addStretch();
}

// The kinds without buttons look alike and differ only in object name. The parent owns the widget,
// though the host deletes it earlier when the bar changes.
QWidget *emptyHeader(Bar bar, int width, int height, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(barName(bar));
    whiteBar(w, width, height);
    return w;
}

} // namespace editorheaders
