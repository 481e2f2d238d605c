/*
 * Builds the element and page menus as plain lists of entries, then turns such a list into a
 * QMenu. The element menu first reads the selection into a set of facts, which decide the entries
 * offered. The actions look the selection and the callback record up again when they run, since
 * either may have changed while the menu was open. Most of them change the element's fields first
 * and then report through the callback record, so that the page is told about values already in
 * place. open() must settle the selection before the entries are built.
 */
#include "composer/widgets/KvContextMenu.h"

#include "composer/CallBackComposer.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerInput.h"
#include "composer/widgets/KvCropInPage.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"

#include <QMenu>

namespace {

std::shared_ptr<CallBackComposer> callBack()
{
    // The shared pointer returned here keeps the record alive while the calling function uses it,
    // even if the editor replaces its own in the meantime.
    return DragDropComposer::callBackComposer;
}

KvElementComposerPtr selected()
{
    return DragDropComposer::selectedElementComposer;
}

void reselect()
{
    // Reports the selected element as tapped once more, which the functions below do after
    // changing its fields. Without a callback record or a selection nothing happens.
    if (const auto cb = callBack())
        if (const KvElementComposerPtr s = selected())
            cb->callBackOnTapElementInPage(s);
}

// The editor's glyphs by name, and the outlined square of the styling set.
QIcon menuIcon(const QString &name)
{
    if (name == QLatin1String("square"))
        return KvGlyphs::editorIcon(KvGlyphs::Glyph::StyleBorder);
    return KvGlyphs::editorIcon(name);
}

KvMenuEntry action(const QString &title, const QString &icon, std::function<void()> run, bool destructive = false)
{
    KvMenuEntry e;
    e.title = title;
    e.icon = icon;
    e.destructive = destructive;
    e.action = std::move(run);
    return e;
}

KvMenuEntry separator()
{
    KvMenuEntry e;
    e.kind = KvMenuEntry::Separator;
    return e;
}

KvMenuEntry submenu(const QString &title, const QString &icon, KvMenu children)
{
    KvMenuEntry e;
    e.kind = KvMenuEntry::Submenu;
    e.title = title;
    e.icon = icon;
    e.children = std::move(children);
    return e;
}

bool flagOn(const std::optional<KvEffectProperties> &effects, std::optional<qint64> KvEffectProperties::*flag)
{
    // An effect counts as on when its flag is exactly 1. Missing settings, an unset flag and any
    // other number all mean off.
    return effects && ((*effects).*flag).value_or(0) == 1;
}

// The photo is taken by value so that the coroutine keeps it alive across the wait, even if it
// leaves the page or loses the selection.
QCoro::Task<> rotateInLayout(KvPhotoComposerPtr photo)
{
    const QString folder = DragDropComposer::currentFolderProject.value_or(QString());
    std::optional<QString> path = co_await photo->kvPhoto.RotateFile(folder);
    // A rotation that yields no path leaves the old thumbnail in place and redraws nothing.
    if (!path || path->isEmpty())
        co_return;
    photo->kvPhoto.FullPath_TMB = *path;
    // The callback record is fetched after the wait, since the editor may have closed while the
    // file was turning. For the same reason reselect() reports whichever element is selected by
    // then, which need not be this photo.
    if (const auto cb = callBack())
        cb->callBackStackElementsPage();
    reselect();
}

} // namespace

QString KvContextMenu::hexOf(quint32 argb)
{
    // Padding to eight digits keeps the alpha in the first two places: 0xFF2196F3 gives
    // "FF2196F3", and 0x00000001 would give "00000001".
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

namespace {

// A border or a shadow of the colour, on the selected
// element; new effect settings hold only what the entry sets.
void applyEffect(const QString &hex, bool border)
{
    const KvElementComposerPtr s = selected();
    if (!s)
        return;
    // The colour goes through an unsigned 64-bit number because opaque colours exceed a signed
    // 32-bit one: "FF000000" becomes 4278190080. Text that is not hexadecimal gives 0.
    const qint64 colour = qint64((QStringLiteral("0X") + hex).toULongLong(nullptr, 16));
    // Existing settings are kept, so adding a shadow leaves a border as it was, and the other way
    // round.
    if (!s->kvEffectProperties)
        s->kvEffectProperties = KvEffectProperties();
    KvEffectProperties &e = *s->kvEffectProperties;
    if (border) {
        // Opacity and width are written along with the colour, so picking a colour here also
        // replaces values set earlier in the styling panel, such as a border width of 8 going back
        // to 3.
        e.applyBorder = 1;
        e.borderColor = colour;
        e.borderColorOpacity = 1.0;
        e.borderWidth = 3.0;
    } else {
        e.applyShadow = 1;
        e.boxShadowColor = colour;
        e.boxShadowOpacity = 0.7;
        e.boxShadowBlur = 3.0;
    }
    if (const auto cb = callBack())
        cb->callBackUpdateElementInPage(s, border ? ElementUpdate::Border : ElementUpdate::Shadow);
    reselect();
}

} // namespace

void KvContextMenu::applyBorder(const QString &hex)
{
    applyEffect(hex, true);
}

void KvContextMenu::applyShadow(const QString &hex)
{
    applyEffect(hex, false);
}

std::optional<KvMenu> KvContextMenu::open(const KvElementComposerPtr &element, bool commandHeld)
{
    const KvElementComposerPtr s = selected();
    // Elements are compared by identifier and not by pointer, so two objects carrying the same
    // identifier count as the same element.
    const bool isSelected = element && s && element->GuIdInComposer == s->GuIdInComposer;
    if (element && !isSelected) {
        if (commandHeld)
            return std::nullopt;
        const auto cb = callBack();
        if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
            // The multi-selection is adjusted before the tap is reported, while the previously
            // selected photo is still the current one.
            StaticFunctionComposer::swapSelectedPhotoAndMultiselected(photo);
            // The second argument differs by kind: false for a photo, whose multi-selection was
            // just arranged above, and true for other elements.
            if (cb)
                cb->callBackOnTapElementInPage(photo, false);
            else
                DragDropComposer::selectedElementComposer = photo;
        } else if (cb) {
            cb->callBackOnTapElementInPage(element, true);
        } else {
            // Without a callback record the selection is written directly, because entries() reads
            // it from there and would otherwise describe the previous element.
            DragDropComposer::selectedElementComposer = element;
        }
    }
    return entries();
}

namespace {

// What the element menu depends on, read once from the selection.
struct MenuFacts {
    KvElementComposerPtr selected;
    // A photo placed freely and one in a layout box are told apart by the selected type, so at
    // most one of these two flags is true. Both stay false for a text or an empty selection.
    bool freePhoto = false;
    bool layoutPhoto = false;
    bool anyPhoto = false;
    bool borderOn = false;
    bool shadowOn = false;
    qint64 frameId = 0;
    qint64 shapeId = 0;
    bool hasEffects = false;
    bool canCopy = false;
};

MenuFacts menuFacts()
{
    MenuFacts f;
    f.selected = selected();
    const KvElementComposerPtr &s = f.selected;
    const KvElementTypes k = DragDropComposer::getKvSelectedElementTypes();
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(s);
    f.freePhoto = k == KvElementTypes::PhotoComposer;
    f.layoutPhoto = k == KvElementTypes::PhotoLayout;
    f.anyPhoto = f.freePhoto || f.layoutPhoto;
    f.borderOn = s && flagOn(s->kvEffectProperties, &KvEffectProperties::applyBorder);
    f.shadowOn = s && flagOn(s->kvEffectProperties, &KvEffectProperties::applyShadow);
    // Frame and shape are read for a free photo alone. A layout photo with frameID 7 still reports
    // 0 here, so it gets no entry for removing the frame.
    f.frameId = f.freePhoto && photo ? photo->frameID : 0;
    f.shapeId = f.freePhoto && photo ? photo->shapeID : 0;
    f.hasEffects = f.borderOn || f.shadowOn || (f.freePhoto && (f.frameId > 0 || f.shapeId > 0));
    // A text can be copied when it stands outside the layout (inLayout is 0), a photo when it is
    // free.
    f.canCopy = s && (f.freePhoto || (k == KvElementTypes::TextComposer && s->inLayout == 0));
    return f;
}

// One line of a menu table: the entry and whether the selection offers it.
struct Row {
    // The entry is built even when it is not shown, so building one must have no side effects and
    // must cope with a missing selection. The work belongs in the action.
    bool shown;
    KvMenuEntry entry;
};

void addRows(KvMenu &menu, std::initializer_list<Row> rows)
{
    for (const Row &row : rows)
        if (row.shown)
            menu.push_back(row.entry);
}

void deleteSelected()
{
    if (const auto cb = callBack())
        cb->callBackDeleteElementInPage();
}

void copySelected()
{
    const auto cb = callBack();
    // The context may be null here, when no callback record is set.
    StaticFunctionComposer::copyElementsSelected(cb ? cb->context() : nullptr);
}

void cropSelected()
{
    const auto cb = callBack();
    const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected());
    if (!cb || !p)
        return;
    // The lambda holds its own reference to the callback record, since the dialog finishes long
    // after this function has returned.
    auto cropped = [cb](const KvElementComposerPtr &e) { cb->callBackOnTapElementInPage(e); };
    kvLaunch(KvCropInPage::openCropFillDialog(p, cb->context(), cropped), "KvContextMenu::crop");
}

void detachSelected()
{
    const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected());
    if (const auto cb = callBack(); cb && p)
        cb->callBackDetachPhotoFromLayout(p);
}

void moveInZOrder(ZIndexTypes which)
{
    const KvElementComposerPtr e = selected();
    if (!e)
        return;
    // The element goes one step beyond the current extreme: with a highest index of 5 it gets 6,
    // with a lowest of 0 it gets -1. The indexes of the other elements are left alone, so the
    // range grows with repeated use.
    e->zindex = DragDropComposer::getZindexElementsInPage(which) + (which == ZIndexTypes::Max ? 1 : -1);
    if (const auto cb = callBack())
        cb->onTapInPage(false, false);
}

void rotateSelectedInLayout()
{
    if (const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected()))
        kvLaunch(rotateInLayout(p), "KvContextMenu::rotateInLayout");
}

void setSelectedAngle(bool quarterTurn)
{
    if (const KvElementComposerPtr e = selected()) {
        // The angle is in radians and a quarter turn adds half of pi without wrapping. Four turns
        // from 0 give about 6.283 and not 0, so "Annulla rotazione" is still offered although the
        // element looks upright.
        e->angle = quarterTurn ? e->angle + 1.5707963267948966 : 0;
        reselect();
    }
}

void openStylePanel(ComposerPanel panel)
{
    if (const auto cb = callBack())
        cb->tapPanelManagement(panel);
}

struct Colour {
    // UTF-8 text shown as the entry's title; the tables' order is the order in the menu.
    const char *name;
    quint32 argb;
};
const Colour kBorderColours[] = {{"Nero", 0xFF000000},  {"Bianco", 0xFFFFFFFF}, {"Rosso", 0xFFF44336},
                                 {"Verde", 0xFF4CAF50}, {"Blu", 0xFF2196F3},    {"Giallo", 0xFFFFEB3B}};
const Colour kShadowColours[] = {
    {"Nera", 0xFF000000}, {"Blu", 0xFF2196F3}, {"Rossa", 0xFFF44336}, {"Gialla", 0xFFFFEB3B}, {"Verde", 0xFF4CAF50}};

// One entry per colour, then "Personalizza" for the styling panel.
template <size_t N> KvMenu colourMenu(const Colour (&colours)[N], void (*apply)(const QString &), ComposerPanel panel)
{
    // The array size is deduced from the table, so a colour can be added there without touching
    // this function.
    KvMenu out;
    for (const Colour &c : colours) {
        // The hex text is computed now and copied into the action, which runs after the loop and
        // its variables are gone.
        const QString hex = KvContextMenu::hexOf(c.argb);
        out.push_back(action(QString::fromUtf8(c.name), QString(), [apply, hex] { apply(hex); }));
    }
    out.push_back(action(QStringLiteral("Personalizza"), QString(), [panel] { openStylePanel(panel); }));
    return out;
}

KvMenuEntry effectsMenu()
{
    return submenu(QStringLiteral("Effetti"), QStringLiteral("design"),
                   {submenu(QStringLiteral("Bordo"), QStringLiteral("same-width"),
                            colourMenu(kBorderColours, &KvContextMenu::applyBorder, ComposerPanel::Borders)),
                    submenu(QStringLiteral("Ombra"), QStringLiteral("design"),
                            colourMenu(kShadowColours, &KvContextMenu::applyShadow, ComposerPanel::Shadow))});
}

// Switches a border or a shadow off.
void removeEffect(std::optional<qint64> KvEffectProperties::*flag, ElementUpdate update)
{
    // The pointer to member lets one function serve both effects. The flag goes to 0 while colour,
    // width and opacity stay stored.
    const KvElementComposerPtr e = selected();
    if (!e || !e->kvEffectProperties)
        return;
    (*e->kvEffectProperties).*flag = 0;
    if (const auto cb = callBack())
        cb->callBackUpdateElementInPage(e, update);
    reselect();
}

void removeFrame()
{
    if (const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected())) {
        // Path and identifier are cleared together: the identifier decides whether the menu offers
        // the removal, so a leftover one would keep offering it.
        p->framePath.reset();
        p->frameID = 0;
        reselect();
    }
}

void removeShape()
{
    if (const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected())) {
        // As with the frame, both the path and the identifier go, since the menu tests the
        // identifier.
        p->shapePath.reset();
        p->shapeID = 0;
        reselect();
    }
}

KvMenuEntry removeEffectsMenu(const MenuFacts &f)
{
    KvMenu remove;
    const QString trash = QStringLiteral("trash");
    // These four conditions match the ones behind hasEffects. A new removable effect has to be
    // added in both places, or the submenu could open empty or not appear at all.
    addRows(remove,
            {{f.borderOn,
              action(QStringLiteral("Elimina Bordo"), trash,
                     [] { removeEffect(&KvEffectProperties::applyBorder, ElementUpdate::Border); })},
             {f.shadowOn,
              action(QStringLiteral("Elimina Ombra"), trash,
                     [] { removeEffect(&KvEffectProperties::applyShadow, ElementUpdate::Shadow); })},
             {f.freePhoto && f.frameId > 0, action(QStringLiteral("Elimina cornice"), trash, removeFrame)},
             {f.freePhoto && f.shapeId > 0, action(QStringLiteral("Elimina forma"), trash, removeShape)}});
    return submenu(QStringLiteral("Elimina effetti"), trash, std::move(remove));
}

void useSelectedAsBackground()
{
    const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected());
    if (const auto cb = callBack(); cb && p)
        cb->callBackSetBackGroundFromKvPhoto(p->kvPhoto);
}

} // namespace

KvMenu KvContextMenu::entries()
{
    // The facts are a snapshot that decides what is shown; the actions don't capture it.
    const MenuFacts f = menuFacts();
    const QString redo = QStringLiteral("redo");
    KvMenu menu;
    // The two "+90°" rows exclude each other: a layout photo has its image file rotated, anything
    // else has its angle changed. A text outside the layout, at angle 0 and without effects, gets
    // "Elimina", "Copia", a separator, "+90°" and a separator. QMenu by default hides a separator
    // left at the end or next to another.
    addRows(menu,
            {{true, action(QStringLiteral("Elimina"), QStringLiteral("trash"), deleteSelected, true)},
             {f.canCopy, action(QStringLiteral("Copia"), QStringLiteral("copy"), copySelected, true)},
             {f.anyPhoto, separator()},
             {f.anyPhoto, action(QStringLiteral("Ritaglia"), QStringLiteral("crop"), cropSelected)},
             {f.layoutPhoto, action(QStringLiteral("Sblocca dal layout"), QStringLiteral("layout"), detachSelected)},
             {f.anyPhoto, separator()},
             {f.freePhoto,
              action(QStringLiteral("Porta avanti"), QStringLiteral("top"), [] { moveInZOrder(ZIndexTypes::Max); })},
             {f.freePhoto,
              action(QStringLiteral("Porta dietro"), QStringLiteral("bottom"), [] { moveInZOrder(ZIndexTypes::Min); })},
             {true, separator()},
             {f.layoutPhoto, action(QStringLiteral("+90°"), redo, rotateSelectedInLayout)},
             {f.selected && f.selected->angle != 0,
              action(QStringLiteral("Annulla rotazione"), QStringLiteral("undo"), [] { setSelectedAngle(false); })},
             {!f.layoutPhoto, action(QStringLiteral("+90°"), redo, [] { setSelectedAngle(true); })},
             {true, separator()}});
    if (f.freePhoto)
        menu.push_back(effectsMenu());
    // Removal does not depend on the photo being free: a text or a layout photo whose border or
    // shadow flag is 1 gets it too, although it has no "Effetti" submenu.
    if (f.hasEffects)
        menu.push_back(removeEffectsMenu(f));
    addRows(menu,
            {{f.freePhoto,
              action(QStringLiteral("Usa come sfondo"), QStringLiteral("backgrounds"), useSelectedAsBackground)}});
    return menu;
}

QMenu *KvContextMenu::toMenu(const KvMenu &menu, QWidget *parent)
{
    auto *out = new QMenu(parent);
    for (const KvMenuEntry &e : menu) {
        switch (e.kind) {
        case KvMenuEntry::Separator:
            out->addSeparator();
            break;
        case KvMenuEntry::Submenu: {
            // The submenu's parent is the menu being built, so deleting the outermost menu deletes
            // the whole tree.
            QMenu *sub = toMenu(e.children, out);
            sub->setTitle(e.title);
            if (!e.icon.isEmpty())
                sub->setIcon(menuIcon(e.icon));
            out->addMenu(sub);
            break;
        }
        case KvMenuEntry::Action: {
            QAction *a =
                e.icon.isEmpty() ? out->addAction(e.title) : out->addAction(menuIcon(e.icon), e.title);
            // Plain QAction has no such notion, so the mark travels as a dynamic property that
            // other code can read by this name.
            a->setProperty("destructive", e.destructive);
            // The function is copied because the entry list may be destroyed before the user picks
            // anything. Using the menu as the connection's context ends the connection when the
            // menu is deleted.
            const std::function<void()> run = e.action;
            QObject::connect(a, &QAction::triggered, out, [run] {
                if (run)
                    run();
            });
            break;
        }
        }
    }
    return out;
}

KvMenu KvPageMenu::entries(const std::shared_ptr<CallBackComposer> &cb)
{
    // The group case comes first, so none of the page entries below appear while photos are
    // multi-selected.
    if (StaticFunctionComposer::isMultiSelection())
        return KvContextMenu::entries();
    const bool canPaste =
        !DragDropComposer::listKvPhotoComposerForCopy.empty() || DragDropComposer::kvTextComposerForCopy;
    const bool hasBackground = DragDropComposer::pageHasBackgound();
    // Stays null when the page has a background but no photo in the list is marked as one for the
    // current page; "Elimina Sfondo" is then shown without "Proprietà".
    KvPhotoComposerPtr backgroundPhoto;
    if (hasBackground)
        for (const KvPhotoComposerPtr &p : *DragDropComposer::listPhotoComposerInPage)
            if (p && p->isBackground == 1 && p->indexPageContained == DragDropComposer::indexCurrentPage) {
                backgroundPhoto = p;
                break;
            }
    KvMenu menu;
    // These actions keep the callback record passed in, unlike the element menu, which looks up
    // the editor's current one. The copy keeps it alive as long as the menu, and a null one makes
    // the actions do nothing.
    menu.push_back(action(QStringLiteral("Svuota Pagina"), QStringLiteral("square"), [cb] {
        if (cb)
            cb->callBackClearPage();
    }));
    if (hasBackground)
        menu.push_back(action(QStringLiteral("Elimina Sfondo"), QStringLiteral("backgrounds"), [cb] {
            if (cb)
                cb->callBackDelBackGround();
        }));
    if (backgroundPhoto)
        menu.push_back(action(QStringLiteral("Proprietà"), QStringLiteral("warning"), [cb, backgroundPhoto] {
            if (cb)
                cb->tapPanelManagement(ComposerPanel::Properties, backgroundPhoto);
        }));
    if (canPaste)
        menu.push_back(action(QStringLiteral("Incolla"), QStringLiteral("photos"), [cb] {
            if (cb && cb->editor())
                cb->editor()->input()->pasteCopies();
        }));
    return menu;
}
