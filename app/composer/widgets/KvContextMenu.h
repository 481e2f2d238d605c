#pragma once

#include "composer/models/KvElementComposer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CallBackComposer;
class QMenu;
class QWidget;

// One entry of a context menu: an action, a separator or a submenu.
struct KvMenuEntry {
    enum Kind { Action, Separator, Submenu };
    Kind kind = Action;
    QString title;
    QString icon;
    bool destructive = false;
    std::function<void()> action;
    std::vector<KvMenuEntry> children;
};
using KvMenu = std::vector<KvMenuEntry>;

// The context menu of a page element. It is built afresh from the editor's
// working state every time it is asked for and acts on the element selected
// when an entry runs, through the editor's callback record.
class KvContextMenu {
public:
    KvContextMenu() = delete;

    // Asking for the menu over `element` (none: over the transformable box,
    // or the page while photos are multi-selected). An element that is not
    // the selected one becomes it first (a photo keeping the page's
    // multi-selection), except with Command held: then there is no menu.
    static std::optional<KvMenu> open(const KvElementComposerPtr &element, bool commandHeld);
    // The entries for the element selected now.
    static KvMenu entries();

    // The border and the shadow of the colour entries, from the colour's
    // 8-digit ARGB hex text.
    static void applyBorder(const QString &hex);
    static void applyShadow(const QString &hex);
    static QString hexOf(quint32 argb);

    // The menu as the toolkit shows it (the caller owns it).
    static QMenu *toMenu(const KvMenu &menu, QWidget *parent);
};

// The page's own menu (a secondary click on the page outside any element).
// While photos of the page are multi-selected the page gives the element
// menu instead, so the selected photo's commands reach the whole group.
class KvPageMenu {
public:
    KvPageMenu() = delete;

    static KvMenu entries(const std::shared_ptr<CallBackComposer> &callBack);
};
