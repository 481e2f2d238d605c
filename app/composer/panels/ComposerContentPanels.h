#pragma once

#include "composer/ComposerDesign.h"
#include "composer/ComposerPanel.h"
#include "composer/models/KvPhoto.h"
#include "composer/panels/PanelCommon.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QStackedWidget>

#include <memory>
#include <optional>

class BackgroundPanelController;
class BackgroundsPanel;
class ElementsPanel;
class LayoutsPanel;
class PagesPanel;
class PagesPanelController;
class PhotosPanel;

// The editor's content panels over the left panel: photos, layouts,
// backgrounds, the catalogues and pages. It shows the panel the editor has
// on show, with a fresh state when the customer comes from another tool;
// what the panels ask goes out through their own signals.
class ComposerContentPanels : public QStackedWidget {
    Q_OBJECT
public:
    // `design` is the editor's, read at every refresh.
    ComposerContentPanels(PanelArgs args, const ComposerDesign &design, const ProductDetailsModel &product,
                          const ProductVariationsModel &variation, std::optional<ThemeModel> selectedTheme,
                          QWidget *parent = nullptr);
    ~ComposerContentPanels() override;

    // Shows what `panel` asks (nothing for the panels other views serve, or
    // while previews are rendered), `tray` being the project's photos.
    void refresh(ComposerPanel panel, bool preview, const KvPhotoListPtr &tray);

    // The panel on show; null when none is.
    QWidget *currentPanel() const;
    PhotosPanel *photosPanel() const { return m_photos; }
    LayoutsPanel *layoutsPanel() const { return m_layouts; }
    BackgroundsPanel *backgroundsPanel() const { return m_backgrounds; }
    ElementsPanel *elementsPanel() const { return m_elements; }
    PagesPanel *pagesPanel() const { return m_pages; }
    BackgroundPanelController *backgroundPanelController() const { return m_backgroundController.get(); }

private:
    void showLayouts(ComposerPanel panel, bool entered);
    void showBackgrounds(ComposerPanel panel, bool entered);
    void showCatalogue(ComposerPanel panel, bool entered);

    const ComposerDesign &m_design;
    std::optional<ThemeModel> m_selectedTheme;
    std::shared_ptr<BackgroundPanelController> m_backgroundController;
    std::shared_ptr<PagesPanelController> m_pagesController;
    QWidget *m_empty = nullptr;
    PhotosPanel *m_photos = nullptr;
    LayoutsPanel *m_layouts = nullptr;
    BackgroundsPanel *m_backgrounds = nullptr;
    ElementsPanel *m_elements = nullptr;
    PagesPanel *m_pages = nullptr;
    // The panel last shown (none: another view's), and what the backgrounds
    // panel was opened with.
    std::optional<ComposerPanel> m_shown;
    QString m_backgroundsShownFor;
    // The last refresh, run again when the photo tray's choices change.
    ComposerPanel m_panel = ComposerPanel::None;
    bool m_preview = false;
    KvPhotoListPtr m_tray;
};
