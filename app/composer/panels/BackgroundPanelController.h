#pragma once

#include "composer/models/modelsDesign/ThemeBackground.h"
#include "composer/models/modelsDesign/ThemeModel.h"

#include <functional>
#include <optional>
#include <vector>

// The switch of the backgrounds panel between the project's own theme and
// the list of all themes. The editor makes it once when it opens, so the
// switch survives every closing and reopening of the panel.
class BackgroundPanelController {
public:
    bool showOwnThemeOnly = true;
    // The panel's refresh, set by the panel each time it is built.
    std::function<void()> onChange;

    void SetMyModeTheme(bool value);
};

// What one showing of the backgrounds panel holds: the backgrounds in the
// grid, the theme opened from the list, and whether the panel got no
// backgrounds of its own but themes.
class BackgroundsPanelState {
public:
    BackgroundsPanelState(std::optional<std::vector<ThemeBackground>> backgrounds,
                          std::optional<std::vector<ThemeModel>> themes);

    // A build of the panel: hooks the controller's change to `refresh` and
    // decides between the grid and the theme list.
    void build(BackgroundPanelController &controller, std::function<void()> refresh);
    bool showsGrid(const BackgroundPanelController &controller) const;
    // The switch button is offered unless the panel got no own backgrounds.
    bool offersSwitch() const { return !noOwnTheme; }
    static QString switchText(const BackgroundPanelController &controller);

    void openTheme(const ThemeModel &theme);
    // The controller's change and the back button leave an opened theme.
    void leaveTheme() { themeOpened = false; }

    std::vector<ThemeBackground> shownBackgrounds;
    QString openThemeName;
    bool themeOpened = false;
    bool noOwnTheme = false;
    const std::optional<std::vector<ThemeModel>> &themes() const { return m_themes; }
    const std::optional<std::vector<ThemeBackground>> &ownBackgrounds() const { return m_backgrounds; }

private:
    std::optional<std::vector<ThemeBackground>> m_backgrounds;
    std::optional<std::vector<ThemeModel>> m_themes;
};

// Sets the current page's background to the picture of `background` (the
// whole page; its halves stay). False when the page has no layout record or
// the address is not one the panels may load.
bool applyBackgroundToCurrentPage(const ThemeBackground &background);
