#include "composer/widgets/KvContextMenu.h"

#include "composer/CallBackComposer.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerIcons.h"
#include "composer/widgets/KvCropInPage.h"
#include "utils/KvAsync.h"

#include <QDebug>
#include <QMenu>

namespace {

std::shared_ptr<CallBackComposer> callBack()
{
    return DragDropComposer::callBackComposer;
}

KvElementComposerPtr selected()
{
    return DragDropComposer::selectedElementComposer;
}

void reselect()
{
    if (const auto cb = callBack())
        if (const KvElementComposerPtr s = selected())
            cb->callBackOnTapElementInPage(s);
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
    return effects && ((*effects).*flag).value_or(0) == 1;
}

QCoro::Task<> rotateInLayout(KvPhotoComposerPtr photo)
{
    const QString folder = DragDropComposer::currentFolderProject.value_or(QString());
    std::optional<QString> path = co_await photo->kvPhoto.RotateFile(folder);
    qDebug().noquote() << "ruota in layout +90";
    if (!path || path->isEmpty())
        co_return;
    qDebug().noquote() << "ruota in layout +90 - " << *path;
    photo->kvPhoto.FullPath_TMB = *path;
    if (const auto cb = callBack())
        cb->callBackStackElementsPage();
    reselect();
}

} // namespace

QString KvContextMenu::hexOf(quint32 argb)
{
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

namespace {

// A border (update kind 1) or a shadow (2) of the colour, on the selected
// element; new effect settings hold only what the entry sets.
void applyEffect(const QString &hex, bool border)
{
    const KvElementComposerPtr s = selected();
    if (!s)
        return;
    const qint64 colour = qint64((QStringLiteral("0X") + hex).toULongLong(nullptr, 16));
    if (!s->kvEffectProperties)
        s->kvEffectProperties = KvEffectProperties();
    KvEffectProperties &e = *s->kvEffectProperties;
    if (border) {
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
        cb->callBackUpdateElementInPage(s, border ? 1 : 2);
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
    const bool isSelected = element && s && element->GuIdInComposer == s->GuIdInComposer;
    if (element && !isSelected) {
        if (commandHeld) {
            qDebug().noquote() << "NO MENU se stai clicando CONTROL or Command";
            return std::nullopt;
        }
        const auto cb = callBack();
        if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
            StaticFunctionComposer::swapSelectedPhotoAndMultiselected(photo);
            if (cb)
                cb->callBackOnTapElementInPage(photo, false);
            else
                DragDropComposer::selectedElementComposer = photo;
        } else if (cb) {
            cb->callBackOnTapElementInPage(element, true);
        } else {
            DragDropComposer::selectedElementComposer = element;
        }
    }
    return entries();
}

KvMenu KvContextMenu::entries()
{
    const KvElementComposerPtr s = selected();
    const KvElementTypes k = DragDropComposer::getKvSelectedElementTypes();
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(s);
    const bool freePhoto = k == KvElementTypes::PhotoComposer;
    const bool layoutPhoto = k == KvElementTypes::PhotoLayout;
    const bool anyPhoto = freePhoto || layoutPhoto;
    const bool borderOn = s && flagOn(s->kvEffectProperties, &KvEffectProperties::applyBorder);
    const bool shadowOn = s && flagOn(s->kvEffectProperties, &KvEffectProperties::applyShadow);
    const qint64 frameId = freePhoto && photo ? photo->frameID : 0;
    const qint64 shapeId = freePhoto && photo ? photo->shapeID : 0;
    const bool hasEffects = borderOn || shadowOn || (freePhoto && (frameId > 0 || shapeId > 0));
    const bool canCopy = s && (freePhoto || (k == KvElementTypes::TextComposer && s->inLayout == 0));

    KvMenu menu;
    menu.push_back(action(
        QStringLiteral("Elimina"), QStringLiteral("trash"),
        [] {
            if (const auto cb = callBack())
                cb->callBackDeleteElementInPage();
        },
        true));
    if (canCopy)
        menu.push_back(action(
            QStringLiteral("Copia"), QStringLiteral("copy"),
            [] {
                const auto cb = callBack();
                StaticFunctionComposer::copyElementsSelected(cb ? cb->context() : nullptr);
            },
            true));
    if (anyPhoto) {
        menu.push_back(separator());
        menu.push_back(action(QStringLiteral("Ritaglia"), QStringLiteral("crop"), [] {
            const auto cb = callBack();
            const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected());
            if (!cb || !p)
                return;
            kvLaunch(KvCropInPage::openCropFillDialog(
                         p, cb->context(), [cb](const KvElementComposerPtr &e) { cb->callBackOnTapElementInPage(e); }),
                     "KvContextMenu::crop");
        }));
    }
    if (layoutPhoto)
        menu.push_back(action(QStringLiteral("Sblocca dal layout"), QStringLiteral("layout"), [] {
            const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected());
            if (const auto cb = callBack(); cb && p)
                cb->callBackDetachPhotoFromLayout(p);
        }));
    if (anyPhoto)
        menu.push_back(separator());
    if (freePhoto) {
        auto zOrder = [](ZIndexTypes which) {
            const KvElementComposerPtr e = selected();
            if (!e)
                return;
            e->zindex = DragDropComposer::getZindexElementsInPage(which) + (which == ZIndexTypes::Max ? 1 : -1);
            if (const auto cb = callBack())
                cb->onTapInPage(false, false);
        };
        menu.push_back(
            action(QStringLiteral("Porta avanti"), QStringLiteral("top"), [zOrder] { zOrder(ZIndexTypes::Max); }));
        menu.push_back(
            action(QStringLiteral("Porta dietro"), QStringLiteral("bottom"), [zOrder] { zOrder(ZIndexTypes::Min); }));
    }
    menu.push_back(separator());
    if (layoutPhoto)
        menu.push_back(action(QStringLiteral("+90°"), QStringLiteral("redo"), [] {
            if (const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected()))
                kvLaunch(rotateInLayout(p), "KvContextMenu::rotateInLayout");
        }));
    if (s && s->angle != 0)
        menu.push_back(action(QStringLiteral("Annulla rotazione"), QStringLiteral("undo"), [] {
            if (const KvElementComposerPtr e = selected()) {
                e->angle = 0;
                reselect();
            }
        }));
    if (!layoutPhoto)
        menu.push_back(action(QStringLiteral("+90°"), QStringLiteral("redo"), [] {
            if (const KvElementComposerPtr e = selected()) {
                e->angle += 1.5707963267948966;
                reselect();
            }
        }));
    menu.push_back(separator());
    if (freePhoto) {
        KvMenu borders;
        const std::pair<const char *, quint32> borderColours[] = {{"Nero", 0xFF000000},  {"Bianco", 0xFFFFFFFF},
                                                                  {"Rosso", 0xFFF44336}, {"Verde", 0xFF4CAF50},
                                                                  {"Blu", 0xFF2196F3},   {"Giallo", 0xFFFFEB3B}};
        for (const auto &[name, colour] : borderColours) {
            const QString hex = hexOf(colour);
            borders.push_back(action(QString::fromUtf8(name), QString(), [hex] { applyBorder(hex); }));
        }
        borders.push_back(action(QStringLiteral("Personalizza"), QString(), [] {
            if (const auto cb = callBack())
                cb->tapPanelManagement(12);
        }));
        KvMenu shadows;
        const std::pair<const char *, quint32> shadowColours[] = {{"Nera", 0xFF000000},
                                                                  {"Blu", 0xFF2196F3},
                                                                  {"Rossa", 0xFFF44336},
                                                                  {"Gialla", 0xFFFFEB3B},
                                                                  {"Verde", 0xFF4CAF50}};
        for (const auto &[name, colour] : shadowColours) {
            const QString hex = hexOf(colour);
            shadows.push_back(action(QString::fromUtf8(name), QString(), [hex] { applyShadow(hex); }));
        }
        shadows.push_back(action(QStringLiteral("Personalizza"), QString(), [] {
            if (const auto cb = callBack())
                cb->tapPanelManagement(11);
        }));
        menu.push_back(submenu(QStringLiteral("Effetti"), QStringLiteral("design"),
                               {submenu(QStringLiteral("Bordo"), QStringLiteral("same-width"), std::move(borders)),
                                submenu(QStringLiteral("Ombra"), QStringLiteral("design"), std::move(shadows))}));
    }
    if (hasEffects) {
        KvMenu remove;
        if (borderOn)
            remove.push_back(action(QStringLiteral("Elimina Bordo"), QStringLiteral("trash"), [] {
                const KvElementComposerPtr e = selected();
                if (!e || !e->kvEffectProperties)
                    return;
                e->kvEffectProperties->applyBorder = 0;
                if (const auto cb = callBack())
                    cb->callBackUpdateElementInPage(e, 1);
                reselect();
            }));
        if (shadowOn)
            remove.push_back(action(QStringLiteral("Elimina Ombra"), QStringLiteral("trash"), [] {
                const KvElementComposerPtr e = selected();
                if (!e || !e->kvEffectProperties)
                    return;
                e->kvEffectProperties->applyShadow = 0;
                if (const auto cb = callBack())
                    cb->callBackUpdateElementInPage(e, 2);
                reselect();
            }));
        if (freePhoto && frameId > 0)
            remove.push_back(action(QStringLiteral("Elimina cornice"), QStringLiteral("trash"), [] {
                if (const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected())) {
                    p->framePath.reset();
                    p->frameID = 0;
                    reselect();
                }
            }));
        if (freePhoto && shapeId > 0)
            remove.push_back(action(QStringLiteral("Elimina forma"), QStringLiteral("trash"), [] {
                if (const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected())) {
                    p->shapePath.reset();
                    p->shapeID = 0;
                    reselect();
                }
            }));
        menu.push_back(submenu(QStringLiteral("Elimina effetti"), QStringLiteral("trash"), std::move(remove)));
    }
    if (freePhoto)
        menu.push_back(action(QStringLiteral("Usa come sfondo"), QStringLiteral("backgrounds"), [] {
            const auto p = std::dynamic_pointer_cast<KvPhotoComposer>(selected());
            if (const auto cb = callBack(); cb && p)
                cb->callBackSetBackGroundFromKvPhoto(p->kvPhoto);
        }));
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
            QMenu *sub = toMenu(e.children, out);
            sub->setTitle(e.title);
            if (!e.icon.isEmpty())
                sub->setIcon(ComposerIcons::icon(e.icon));
            out->addMenu(sub);
            break;
        }
        case KvMenuEntry::Action: {
            QAction *a =
                e.icon.isEmpty() ? out->addAction(e.title) : out->addAction(ComposerIcons::icon(e.icon), e.title);
            a->setProperty("destructive", e.destructive);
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
    if (StaticFunctionComposer::isMultiSelection())
        return KvContextMenu::entries();
    const bool canPaste =
        !DragDropComposer::listKvPhotoComposerForCopy.empty() || DragDropComposer::kvTextComposerForCopy;
    const bool hasBackground = DragDropComposer::pageHasBackgound();
    KvPhotoComposerPtr backgroundPhoto;
    if (hasBackground)
        for (const KvPhotoComposerPtr &p : *DragDropComposer::listPhotoComposerInPage)
            if (p && p->isBackground == 1 && p->indexPageContained == DragDropComposer::indexCurrentPage) {
                backgroundPhoto = p;
                break;
            }
    KvMenu menu;
    menu.push_back(action(QStringLiteral("Svuota Pagina"), QStringLiteral("layout"), [cb] {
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
                cb->tapPanelManagement(15, backgroundPhoto);
        }));
    if (canPaste)
        menu.push_back(action(QStringLiteral("Incolla"), QStringLiteral("photos"), [cb] {
            if (cb && cb->editor())
                cb->editor()->pasteCopies();
        }));
    return menu;
}
