#pragma once

#include "composer/panels/LayoutsPanelController.h"

#include "composer/panels/PanelCommon.h"

#include <QWidget>

class AppButton;
class QScrollArea;
class QVBoxLayout;

// The editor's layouts of the cover or of the inner pages: family tabs, the
// groups with one open, and its layouts as tiles that a double tap applies
// and a drag carries to the page.
class LayoutsPanel : public QWidget {
    Q_OBJECT
public:
    using Args = PanelArgs;

    explicit LayoutsPanel(Args args, QWidget *parent = nullptr);

    // Shows the groups of `kind`; the state (family, open group) is kept
    // while the panel lives.
    void refresh(LayoutsPanelController::Kind kind, const std::vector<ListlayoutOfPage> &classic,
                 const std::vector<ListlayoutOfPage> &graphic);

    LayoutsPanelController &controller() { return m_controller; }

Q_SIGNALS:
    void layoutChosen(const LayoutOfPage &layout);

private:
    void rebuild();

    Args m_args;
    LayoutsPanelController m_controller;
    QWidget *m_tabs = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QString m_shownKey;
};
