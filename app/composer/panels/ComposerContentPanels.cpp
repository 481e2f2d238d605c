/*
 * Picks the one stacked panel that fits the editor's current tool and feeds it from the design.
 * Control enters through refresh, which stores its arguments, hides the stack for tools served
 * elsewhere or during a preview, and works out whether the tool was entered afresh or reached from
 * a related one. The show methods drop their panel's earlier state on entry and otherwise keep it.
 * The design is held by reference, so it must outlive this widget.
 */
#include "composer/panels/ComposerContentPanels.h"

#include "composer/DragDropComposer.h"
#include "composer/panels/BackgroundPanelController.h"
#include "composer/panels/BackgroundsPanel.h"
#include "composer/panels/ElementsPanel.h"
#include "composer/panels/LayoutsPanel.h"
#include "composer/panels/PagesPanel.h"
#include "composer/panels/PagesPanelController.h"
#include "composer/panels/PhotosPanel.h"

namespace {

// The panels this side shows; the styling side and the filters dialog serve
// the others.
bool isContentPanel(ComposerPanel panel)
{
    // This list must agree with the switch in refresh: a panel named only there would stay hidden,
    // and one named only here would show the blank page.
    switch (panel) {
    case ComposerPanel::Photos:
    case ComposerPanel::CoverLayouts:
    case ComposerPanel::PageLayouts:
    case ComposerPanel::CoverBackgrounds:
    case ComposerPanel::ThemeBackgrounds:
    case ComposerPanel::Quotes:
    case ComposerPanel::Designs:
    case ComposerPanel::Shapes:
    case ComposerPanel::Frames:
    case ComposerPanel::Pages:
        return true;
    default:
        return false;
    }
}

// Panels that share one panel state while the user moves among them.
ComposerPanel panelFamily(ComposerPanel panel)
{
    // One member names each family. Going from Shapes to Frames compares Quotes with Quotes and
    // keeps the state; going from Shapes to Pages compares Quotes with Pages and counts as an
    // entry.
    switch (panel) {
    case ComposerPanel::PageLayouts:
        return ComposerPanel::CoverLayouts;
    case ComposerPanel::ThemeBackgrounds:
        return ComposerPanel::CoverBackgrounds;
    case ComposerPanel::Designs:
    case ComposerPanel::Shapes:
    case ComposerPanel::Frames:
        return ComposerPanel::Quotes;
    default:
        return panel;
    }
}

} // namespace

ComposerContentPanels::ComposerContentPanels(PanelArgs args, const ComposerDesign &design,
                                             const ProductDetailsModel &product,
                                             const ProductVariationsModel &variation,
                                             std::optional<ThemeModel> selectedTheme, QWidget *parent)
    : QStackedWidget(parent), m_design(design), m_selectedTheme(std::move(selectedTheme))
{
    setObjectName(QStringLiteral("contentPanels"));
    m_backgroundController = std::make_shared<BackgroundPanelController>();
    m_pagesController = std::make_shared<PagesPanelController>();
    m_pagesController->productVariation = variation;
    m_pagesController->productDetails = product;
    // Added first, so the stack starts on the blank page until a refresh selects something else.
    m_empty = new QWidget(this);
    addWidget(m_empty);
    m_photos = new PhotosPanel(args, this);
    addWidget(m_photos);
    connect(m_photos, &PhotosPanel::choiceChanged, this, [this] { refresh(m_panel, m_preview, m_tray); });
    m_layouts = new LayoutsPanel(args, this);
    addWidget(m_layouts);
    m_backgrounds = new BackgroundsPanel(args, m_backgroundController, this);
    addWidget(m_backgrounds);
    m_elements = new ElementsPanel(args, this);
    addWidget(m_elements);
    m_pages = new PagesPanel(m_pagesController, args.width, this);
    addWidget(m_pages);
}

ComposerContentPanels::~ComposerContentPanels() = default;

QWidget *ComposerContentPanels::currentPanel() const
{
    // isVisible is also false while a parent is hidden, so the result is then null even with a
    // panel selected.
    if (!isVisible() || currentWidget() == m_empty)
        return nullptr;
    return currentWidget();
}

void ComposerContentPanels::refresh(ComposerPanel panel, bool preview, const KvPhotoListPtr &tray)
{
    m_panel = panel;
    m_preview = preview;
    // The choiceChanged handler passes the stored members themselves, so `tray` may refer to
    // m_tray; a shared pointer survives being assigned to itself.
    m_tray = tray;
    const bool shown = isContentPanel(panel) && !preview;
    setVisible(shown);
    if (!shown) {
        // Forgetting the last panel makes the next content panel count as entered, so a preview
        // resets the panels' state just as another tool does.
        m_shown.reset();
        return;
    }
    // A panel entered from another tool starts with a fresh state; moving
    // among the panels one view serves keeps it.
    const bool entered = !m_shown || panelFamily(*m_shown) != panelFamily(panel);
    m_shown = panel;
    // Sibling widgets may overlap the stack, so it is brought to the front at each showing.
    raise();

    switch (panel) {
    case ComposerPanel::Photos:
        // This case needs a non-null tray and a non-null photo list for the page, as both are
        // dereferenced.
        m_photos->refresh(*tray, *DragDropComposer::listPhotoComposerInPage);
        setCurrentWidget(m_photos);
        break;
    case ComposerPanel::CoverLayouts:
    case ComposerPanel::PageLayouts:
        showLayouts(panel, entered);
        break;
    case ComposerPanel::CoverBackgrounds:
    case ComposerPanel::ThemeBackgrounds:
        showBackgrounds(panel, entered);
        break;
    case ComposerPanel::Quotes:
    case ComposerPanel::Designs:
    case ComposerPanel::Shapes:
    case ComposerPanel::Frames:
        showCatalogue(panel, entered);
        break;
    case ComposerPanel::Pages:
        m_pages->refresh();
        setCurrentWidget(m_pages);
        break;
    default:
        setCurrentWidget(m_empty);
        break;
    }
}

void ComposerContentPanels::showLayouts(ComposerPanel panel, bool entered)
{
    // Overwriting the controller drops what the last visit left in it. It has to come before the
    // refresh, and moving between cover and page layouts skips it.
    if (entered)
        m_layouts->controller() = LayoutsPanelController();
    if (panel == ComposerPanel::CoverLayouts)
        m_layouts->refresh(LayoutsPanelController::Kind::Cover, m_design.coverClassicGroups,
                           m_design.coverGraphicGroups);
    else
        m_layouts->refresh(LayoutsPanelController::Kind::Pages, m_design.pageClassicGroups, m_design.pageGraphicGroups);
    setCurrentWidget(m_layouts);
}

void ComposerContentPanels::showBackgrounds(ComposerPanel panel, bool entered)
{
    const bool cover = panel == ComposerPanel::CoverBackgrounds;
    // A cover without backgrounds shows the blank page. Clearing the record makes the next
    // comparison differ, so the panel is opened anew once backgrounds are there.
    if (cover && m_design.coverBackgrounds.empty()) {
        setCurrentWidget(m_empty);
        m_backgroundsShownFor.clear();
        return;
    }
    std::optional<std::vector<ThemeBackground>> backgrounds;
    std::optional<std::vector<ThemeModel>> themes;
    if (cover) {
        backgrounds = m_design.coverBackgrounds;
    } else {
        // The theme list is passed even without a selected theme; the panel's state then falls
        // back on the backgrounds of the first theme.
        themes = m_design.themes;
        if (m_selectedTheme)
            backgrounds = m_selectedTheme->backgrounds;
    }
    // The lists arrive with the product design: a showing opened before
    // they came starts again once they are here.
    const QString lists = QString::number(qint64(panel)) + QLatin1Char('|')
        + QString::number(backgrounds ? qint64(backgrounds->size()) : -1) + QLatin1Char('|')
        + QString::number(themes ? qint64(themes->size()) : -1);
    // The record holds the panel, both list sizes and -1 for a missing list: a cover with 4
    // backgrounds ends in "|4|-1". The panel number makes a move between cover and theme
    // backgrounds open a new state although they are one family. Sizes are compared, not contents.
    if (entered || lists != m_backgroundsShownFor) {
        m_backgroundsShownFor = lists;
        m_backgrounds->open(std::move(backgrounds), std::move(themes));
    } else {
        m_backgrounds->refresh();
    }
    setCurrentWidget(m_backgrounds);
}

void ComposerContentPanels::showCatalogue(ComposerPanel panel, bool entered)
{
    if (entered)
        m_elements->controller() = ElementsPanelController();
    // Frames is the last branch without a test of its own, so this method must be called only for
    // the four catalogue panels.
    const ItemMasterList &catalogue = panel == ComposerPanel::Quotes ? m_design.quotes
        : panel == ComposerPanel::Designs                            ? m_design.designs
        : panel == ComposerPanel::Shapes                             ? m_design.shapes
                                                                     : m_design.frames;
    const bool tint = panel == ComposerPanel::Shapes || panel == ComposerPanel::Frames;
    m_elements->refresh(panel, tint, catalogue, DragDropComposer::selectedElementComposer);
    setCurrentWidget(m_elements);
}
