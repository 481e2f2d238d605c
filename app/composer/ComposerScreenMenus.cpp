// The element and page context menus of the page canvas.

#include "composer/ComposerScreen.h"

#include "composer/widgets/KvContextMenu.h"

#include <QMenu>

// Picks and shows the popup menu for a point on the canvas: showContextMenu asks for the element's
// or the page's menu, and shows nothing during a preview, while loading, or when elementMenu
// returns null for lack of entries.
QMenu *ComposerScreen::elementMenu(const KvElementComposerPtr &element, bool commandHeld)
{
    const std::optional<KvMenu> entries = KvContextMenu::open(element, commandHeld);
    return entries ? KvContextMenu::toMenu(*entries, this) : nullptr;
}

QMenu *ComposerScreen::pageMenu()
{
    return KvContextMenu::toMenu(KvPageMenu::entries(m_callBackComposer), this);
}

void ComposerScreen::showContextMenu(const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                                     bool commandHeld)
{
    if (previewMode() != PreviewRun::None || m_isLoading)
        return;
    QMenu *menu = overElement ? elementMenu(element, commandHeld) : pageMenu();
    if (!menu)
        return;
    menu->setObjectName(QStringLiteral("composerContextMenu"));
    // popup returns at once, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}
