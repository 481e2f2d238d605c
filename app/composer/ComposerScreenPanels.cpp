// The editor's content panels: which one the panel code shows, and what
// their taps and commands do on the working document.

#include "composer/CallBackComposer.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/OptionsComposer.h"
#include "composer/panels/BackgroundPanelController.h"
#include "composer/panels/BackgroundsPanel.h"
#include "composer/panels/ElementsPanel.h"
#include "composer/panels/LayoutsPanel.h"
#include "composer/panels/PagesPanel.h"
#include "composer/panels/PhotosPanel.h"
#include "composer/panels/RightCommandPanel.h"
#include "composer/widgets/LayoutManagement.h"
#include "screens/ChooseSource.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "widgets/Navigator.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <random>

namespace {

// The panels this side shows; the styling side and the filters dialog serve
// the others.
bool isContentPanel(ComposerPanel panel)
{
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

QWidget *ComposerScreen::contentPanel() const
{
    if (!m_contentPanels || !m_contentPanels->isVisible() || m_contentPanels->currentWidget() == m_emptyPanel)
        return nullptr;
    return m_contentPanels->currentWidget();
}

void ComposerScreen::buildPanels()
{
    m_backgroundPanelController = std::make_shared<BackgroundPanelController>();
    m_pagesPanelController = std::make_shared<PagesPanelController>();
    m_pagesPanelController->productVariation = m_args.productVariation;
    m_pagesPanelController->productDetails = m_args.product;

    const int width = int(m_areas.leftPanelWidth);
    const int height = int(m_areas.workHeight);
    const int top = int(m_areas.headerBarHeight > 0 ? m_areas.headerBarHeight : 50);
    m_contentPanels = new QStackedWidget(m_leftPanel);
    m_contentPanels->setObjectName(QStringLiteral("contentPanels"));
    m_contentPanels->setGeometry(0, 0, width, height);
    m_emptyPanel = new QWidget(m_contentPanels);
    m_contentPanels->addWidget(m_emptyPanel);

    m_photosPanel = new PhotosPanel({width, height, top}, m_contentPanels);
    m_contentPanels->addWidget(m_photosPanel);
    connect(m_photosPanel, &PhotosPanel::placeRequested, this, [this](const KvPhoto &photo) {
        KvDataLog::SetKeyActualFunction(QStringLiteral("PhotosPanel - onDoubleTap()"));
        addElementInPage(PhotosPanelController::elementFor(photo), true);
    });
    connect(m_photosPanel, &PhotosPanel::deleteRequested, this,
            [this](const KvPhoto &photo) { callBackDelPhotoInPanel(photo); });
    connect(m_photosPanel, &PhotosPanel::infoRequested, this,
            [this](const KvPhoto &photo) { callBackZommPhotoInPanel(photo); });
    connect(m_photosPanel, &PhotosPanel::addPhotosRequested, this, [this] { openPhotoSource(); });
    connect(m_photosPanel, &PhotosPanel::choiceChanged, this, [this] { refreshPanels(); });

    m_layoutsPanel = new LayoutsPanel({width, height, top}, m_contentPanels);
    m_contentPanels->addWidget(m_layoutsPanel);
    connect(m_layoutsPanel, &LayoutsPanel::layoutChosen, this, [](const LayoutOfPage &layout) {
        const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
        LayoutManagement::SetLayoutInPage(layout, [callBack](bool repaint) {
            if (callBack)
                callBack->callBackSetLayoutInPage(repaint);
        });
    });

    m_backgroundsPanel = new BackgroundsPanel({width, height, top}, m_backgroundPanelController, m_contentPanels);
    m_contentPanels->addWidget(m_backgroundsPanel);
    connect(m_backgroundsPanel, &BackgroundsPanel::backgroundChosen, this, [this](const ThemeBackground &background) {
        if (applyBackgroundToCurrentPage(background))
            m_lowerLayerStale = true;
        // Renders the texts, clears the selection and repaints the page.
        onTapInPage(false, false);
    });

    m_elementsPanel = new ElementsPanel({width, height, top}, m_contentPanels);
    m_contentPanels->addWidget(m_elementsPanel);
    connect(m_elementsPanel, &ElementsPanel::itemChosen, this,
            [this](const ItemsDetailDesign &item) { placeCatalogueItem(item); });
    connect(m_elementsPanel, &ElementsPanel::removeRequested, this,
            [this](ComposerPanel panel, const KvElementComposerPtr &photo) { removeShapeOrFrame(panel, photo); });

    m_pagesPanel = new PagesPanel(m_pagesPanelController, width, m_contentPanels);
    m_contentPanels->addWidget(m_pagesPanel);
    auto callBack = [](void (CallBackComposer::*command)() const) {
        return [command] {
            if (const std::shared_ptr<CallBackComposer> cb = DragDropComposer::callBackComposer)
                ((*cb).*command)();
        };
    };
    connect(m_pagesPanel, &PagesPanel::addPageRequested, this, callBack(&CallBackComposer::callBackAddPage));
    connect(m_pagesPanel, &PagesPanel::deletePageRequested, this, callBack(&CallBackComposer::callBackDelPage));
    connect(m_pagesPanel, &PagesPanel::clearPageRequested, this, callBack(&CallBackComposer::callBackClearPage));
    connect(m_pagesPanel, &PagesPanel::deleteBackgroundRequested, this,
            callBack(&CallBackComposer::callBackDelBackGround));

    m_rightCommandPanel = new RightCommandPanel(int(m_areas.rightBarWidth), m_rightBar);
    auto *rightColumn = new QVBoxLayout(m_rightBar);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(m_rightCommandPanel, 0, Qt::AlignTop | Qt::AlignHCenter);
    rightColumn->addStretch();
    connect(m_rightCommandPanel, &RightCommandPanel::clearPageRequested, this,
            callBack(&CallBackComposer::callBackClearPage));
    connect(m_rightCommandPanel, &RightCommandPanel::changeLayoutRequested, this, [this] { callBackChangeLayOut(); });
    connect(m_rightCommandPanel, &RightCommandPanel::shadowAllRequested, this, [this] { callBackShadowAll(); });
    connect(m_rightCommandPanel, &RightCommandPanel::borderAllRequested, this, [this] { callBackBorderAll(); });
}

void ComposerScreen::refreshPanels()
{
    if (!m_leftPanel || !m_rightBar)
        return;
    if (!m_contentPanels)
        buildPanels();
    m_rightCommandPanel->refresh();

    const ComposerPanel code = m_panel;
    const bool shown = isContentPanel(code) && m_previewMode == 0;
    m_contentPanels->setVisible(shown);
    if (!shown) {
        m_contentPanel.reset();
        return;
    }
    // A panel entered from another tool starts with a fresh state; moving
    // among the codes one panel serves keeps it.
    const bool entered = !m_contentPanel || panelFamily(*m_contentPanel) != panelFamily(code);
    m_contentPanel = code;
    m_contentPanels->raise();

    switch (code) {
    case ComposerPanel::Photos:
        m_photosPanel->refresh(*m_args.photoList, *DragDropComposer::listPhotoComposerInPage);
        m_contentPanels->setCurrentWidget(m_photosPanel);
        break;
    case ComposerPanel::CoverLayouts:
    case ComposerPanel::PageLayouts:
        if (entered)
            m_layoutsPanel->controller() = LayoutsPanelController();
        if (code == ComposerPanel::CoverLayouts)
            m_layoutsPanel->refresh(LayoutsPanelController::Kind::Cover, m_design.coverClassicGroups,
                                    m_design.coverGraphicGroups);
        else
            m_layoutsPanel->refresh(LayoutsPanelController::Kind::Pages, m_design.pageClassicGroups,
                                    m_design.pageGraphicGroups);
        m_contentPanels->setCurrentWidget(m_layoutsPanel);
        break;
    case ComposerPanel::CoverBackgrounds:
    case ComposerPanel::ThemeBackgrounds: {
        if (code == ComposerPanel::CoverBackgrounds && m_design.coverBackgrounds.empty()) {
            m_contentPanels->setCurrentWidget(m_emptyPanel);
            m_backgroundsShownFor.clear();
            break;
        }
        std::optional<std::vector<ThemeBackground>> backgrounds;
        std::optional<std::vector<ThemeModel>> themes;
        if (code == ComposerPanel::CoverBackgrounds) {
            backgrounds = m_design.coverBackgrounds;
        } else {
            themes = m_design.themes;
            if (m_args.selectedTheme)
                backgrounds = m_args.selectedTheme->backgrounds;
        }
        // The lists arrive with the product design: a showing opened before
        // they came starts again once they are here.
        QString lists = QString::number(qint64(code)) + QLatin1Char('|')
            + QString::number(backgrounds ? qint64(backgrounds->size()) : -1) + QLatin1Char('|')
            + QString::number(themes ? qint64(themes->size()) : -1);
        if (entered || lists != m_backgroundsShownFor) {
            m_backgroundsShownFor = lists;
            m_backgroundsPanel->open(std::move(backgrounds), std::move(themes));
        } else {
            m_backgroundsPanel->refresh();
        }
        m_contentPanels->setCurrentWidget(m_backgroundsPanel);
        break;
    }
    case ComposerPanel::Quotes:
    case ComposerPanel::Designs:
    case ComposerPanel::Shapes:
    case ComposerPanel::Frames: {
        if (entered)
            m_elementsPanel->controller() = ElementsPanelController();
        const ItemMasterList &catalogue = code == ComposerPanel::Quotes ? m_design.quotes
            : code == ComposerPanel::Designs                            ? m_design.designs
            : code == ComposerPanel::Shapes                             ? m_design.shapes
                                                                        : m_design.frames;
        const bool tint = code == ComposerPanel::Shapes || code == ComposerPanel::Frames;
        m_elementsPanel->refresh(code, tint, catalogue, DragDropComposer::selectedElementComposer);
        m_contentPanels->setCurrentWidget(m_elementsPanel);
        break;
    }
    case ComposerPanel::Pages:
        m_pagesPanel->refresh();
        m_contentPanels->setCurrentWidget(m_pagesPanel);
        break;
    default:
        m_contentPanels->setCurrentWidget(m_emptyPanel);
        break;
    }
}

void ComposerScreen::openPhotoSource()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    ChooseSource::Args a;
    a.folderProject = DragDropComposer::currentFolderProject.value_or(QString());
    a.product = m_args.product;
    a.variant = m_args.productVariation;
    // The intake adds the new photos to this same list.
    a.photos = m_args.photoList;
    if (DragDropComposer::optionsComposer) {
        a.option = DragDropComposer::optionsComposer->productOptionsModel;
        a.fashion = DragDropComposer::optionsComposer->selectedFashionOption;
    }
    a.theme = m_args.selectedTheme;
    a.subThemes = m_args.selectedSubThemes;
    nav->push(new ChooseSource(std::move(a)));
}

void ComposerScreen::placeCatalogueItem(const ItemsDetailDesign &item)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ElementsPanel - onDoubleTap()"));
    const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
    if (item.id_design_type == 3 || item.id_design_type == 4) {
        const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
        if (!ElementsPanelController::applyToPhoto(item, selected))
            return;
        m_lowerLayerStale = true;
        KvChanges::markDirty(KvChanges::Document);
        if (callBack)
            callBack->callBackOnTapElementInPage(selected);
        return;
    }
    if (!ElementsPanelController::mayPlace(item))
        return;
    // Seeded once from the system's entropy; the place is not to be guessed.
    static thread_local std::mt19937 random{std::random_device{}()};
    const KvClipartComposerPtr element = ElementsPanelController::designElement(item, random);
    DragDropComposer::addElementInPage(DragDropComposer::indexCurrentPage, -1, element,
                                       [callBack](const KvElementStack &stack, bool save) {
                                           if (callBack)
                                               callBack->callBackStackElementsInPage(stack, save);
                                       });
    KvChanges::markDirty(KvChanges::Document);
    if (callBack)
        callBack->callBackOnTapElementInPage(element);
}

void ComposerScreen::removeShapeOrFrame(ComposerPanel panel, const KvElementComposerPtr &photo)
{
    // The photo selected when the panel was built; nothing when it has left
    // the project since.
    const auto &photos = *DragDropComposer::listPhotoComposerInPage;
    const bool present =
        photo && std::any_of(photos.begin(), photos.end(), [&](const KvPhotoComposerPtr &p) { return p == photo; });
    if (!present || !ElementsPanelController::removeFromPhoto(panel, photo))
        return;
    m_lowerLayerStale = true;
    KvChanges::markDirty(KvChanges::Document);
    if (const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer)
        callBack->callBackOnTapElementInPage(photo);
}
