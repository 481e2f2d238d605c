#pragma once

#include "composer/panels/BackgroundPanelController.h"

#include "composer/panels/PanelCommon.h"

#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

// The editor's backgrounds of the cover or of the themes: the switch between
// the own theme and all themes, the theme list, and the background tiles that
// a double tap sets on the page and a drag carries to it.
class BackgroundsPanel : public QWidget {
    Q_OBJECT
public:
    using Args = PanelArgs;

    BackgroundsPanel(Args args, std::shared_ptr<BackgroundPanelController> controller, QWidget *parent = nullptr);
    ~BackgroundsPanel() override;

    // A new showing of the panel (another panel code, or other lists): a new
    // state from these lists.
    void open(std::optional<std::vector<ThemeBackground>> backgrounds, std::optional<std::vector<ThemeModel>> themes);
    // A build of the panel with its current state.
    void refresh();

    const BackgroundsPanelState *state() const { return m_state.get(); }

Q_SIGNALS:
    void backgroundChosen(const ThemeBackground &background);

private:
    void rebuild();

    Args m_args;
    // Shared: the editor may let go of it before its child panels go.
    std::shared_ptr<BackgroundPanelController> m_controller;
    std::unique_ptr<BackgroundsPanelState> m_state;
    QWidget *m_top = nullptr;
    QScrollArea *m_scroll = nullptr;
    QString m_shownKey;
};
