/*
 * Decides what the backgrounds panel puts on view and writes a chosen background into the current
 * page. The controller keeps the mode switch, while the state holds one showing and plugs itself
 * into the controller's hook in build, so a mode change first leaves an opened theme and then runs
 * the panel's refresh. That hook captures the state's address, so it must not be called once the
 * state is gone.
 */
#include "composer/panels/BackgroundPanelController.h"

#include "composer/DragDropComposer.h"
#include "composer/panels/PanelImages.h"
#include "utils/KvChanges.h"

void BackgroundPanelController::SetMyModeTheme(bool value)
{
    showOwnThemeOnly = value;
    if (onChange) {
        // The panel may replace the hook while it refreshes.
        const std::function<void()> call = onChange;
        call();
    }
}

BackgroundsPanelState::BackgroundsPanelState(std::optional<std::vector<ThemeBackground>> backgrounds,
                                             std::optional<std::vector<ThemeModel>> themes)
    : m_backgrounds(std::move(backgrounds)), m_themes(std::move(themes))
{
    if (m_backgrounds) {
        shownBackgrounds = *m_backgrounds;
        return;
    }
    if (!m_themes || m_themes->empty())
        return;
    // Without own backgrounds the first theme stands in, and this flag keeps the grid on show
    // whatever the switch says.
    noOwnTheme = true;
    if (!m_themes->front().backgrounds.empty())
        shownBackgrounds = m_themes->front().backgrounds;
}

void BackgroundsPanelState::build(BackgroundPanelController &controller, std::function<void()> refresh)
{
    controller.onChange = [this, refresh = std::move(refresh)] {
        leaveTheme();
        if (refresh)
            refresh();
    };
    // openTheme overwrites the shown tiles, so the own ones are put back once no theme is open.
    if (!themeOpened && m_backgrounds)
        shownBackgrounds = *m_backgrounds;
}

bool BackgroundsPanelState::showsGrid(const BackgroundPanelController &controller) const
{
    return noOwnTheme || themeOpened || controller.showOwnThemeOnly;
}

QString BackgroundsPanelState::switchText(const BackgroundPanelController &controller)
{
    return controller.showOwnThemeOnly ? QStringLiteral("Visualizza tutti i temi")
                                       : QStringLiteral("Visualizza solo il tuo tema");
}

void BackgroundsPanelState::openTheme(const ThemeModel &theme)
{
    openThemeName = theme.name.value_or(QString());
    themeOpened = true;
    shownBackgrounds = theme.backgrounds;
}

bool applyBackgroundToCurrentPage(const ThemeBackground &background)
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (!page || !page->elements)
        return false;
    // The page view reads what it is given: an address it may not load is
    // not written into the page at all.
    const QString address = background.background.value_or(QString());
    // A missing or blank address skips the check and is written to the page as it is.
    if (!address.trimmed().isEmpty() && panelimages::allowedAddress(address).isEmpty())
        return false;
    page->elements->element_background = background.background;
    KvChanges::markDirty(KvChanges::Document);
    return true;
}
