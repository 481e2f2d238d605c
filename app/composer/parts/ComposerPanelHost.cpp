#include "composer/parts/ComposerPanelHost.h"

#include "composer/CallBackComposer.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/OptionsComposer.h"
#include "composer/panels/BackgroundsPanel.h"
#include "composer/panels/ComposerContentPanels.h"
#include "composer/panels/ElementsPanel.h"
#include "composer/panels/LayoutsPanel.h"
#include "composer/panels/PagesPanel.h"
#include "composer/panels/PhotosPanel.h"
#include "composer/panels/RightCommandPanel.h"
#include "composer/parts/ComposerPageCommands.h"
#include "composer/parts/ComposerSelection.h"
#include "composer/widgets/LayoutManagement.h"
#include "screens/KvOpen.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "widgets/Navigator.h"

#include <QVBoxLayout>

#include <random>

ComposerPanelHost::ComposerPanelHost(ComposerScreen &editor) : QObject(&editor), m_editor(editor)
{ }

QWidget *ComposerPanelHost::contentPanel() const
{
    return m_contentPanels ? m_contentPanels->currentPanel() : nullptr;
}

void ComposerPanelHost::buildPanels(QWidget *leftPanel, QWidget *rightBar)
{
    const ComposerAreas &areas = m_editor.areas();
    const ComposerArgs &args = m_editor.args();
    ComposerPageCommands *commands = m_editor.pageCommands();
    const int width = int(areas.leftPanelWidth);
    const int height = int(areas.workHeight);
    const int top = int(areas.headerBarHeight > 0 ? areas.headerBarHeight : 50);
    m_contentPanels = new ComposerContentPanels({width, height, top}, m_editor.design(), args.product,
                                                args.productVariation, args.selectedTheme, leftPanel);
    m_contentPanels->setGeometry(0, 0, width, height);

    PhotosPanel *photos = m_contentPanels->photosPanel();
    connect(photos, &PhotosPanel::placeRequested, this, [this](const KvPhoto &photo) {
        KvDataLog::SetKeyActualFunction(QStringLiteral("PhotosPanel - onDoubleTap()"));
        m_editor.selection()->addElementInPage(PhotosPanelController::elementFor(photo), true);
    });
    connect(photos, &PhotosPanel::deleteRequested, this,
            [commands](const KvPhoto &photo) { commands->callBackDelPhotoInPanel(photo); });
    connect(photos, &PhotosPanel::infoRequested, this,
            [commands](const KvPhoto &photo) { commands->callBackZommPhotoInPanel(photo); });
    connect(photos, &PhotosPanel::addPhotosRequested, this, [this] { openPhotoSource(); });

    connect(m_contentPanels->layoutsPanel(), &LayoutsPanel::layoutChosen, this, [](const LayoutOfPage &layout) {
        const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
        LayoutManagement::SetLayoutInPage(layout, [callBack](bool repaint) {
            if (callBack)
                callBack->callBackSetLayoutInPage(repaint);
        });
    });
    connect(m_contentPanels->backgroundsPanel(), &BackgroundsPanel::backgroundChosen, this,
            [this](const ThemeBackground &background) {
                if (applyBackgroundToCurrentPage(background))
                    m_editor.markLowerLayerStale();
                // Renders the texts, clears the selection and repaints the page.
                m_editor.selection()->onTapInPage(false, false);
            });
    ElementsPanel *elements = m_contentPanels->elementsPanel();
    connect(elements, &ElementsPanel::itemChosen, this,
            [this](const ItemsDetailDesign &item) { placeCatalogueItem(item); });
    connect(elements, &ElementsPanel::removeRequested, this,
            [this](ComposerPanel panel, const KvElementComposerPtr &photo) { removeShapeOrFrame(panel, photo); });

    auto callBack = [](void (CallBackComposer::*command)() const) {
        return [command] {
            if (const std::shared_ptr<CallBackComposer> cb = DragDropComposer::callBackComposer)
                ((*cb).*command)();
        };
    };
    PagesPanel *pages = m_contentPanels->pagesPanel();
    connect(pages, &PagesPanel::addPageRequested, this, callBack(&CallBackComposer::callBackAddPage));
    connect(pages, &PagesPanel::deletePageRequested, this, callBack(&CallBackComposer::callBackDelPage));
    connect(pages, &PagesPanel::clearPageRequested, this, callBack(&CallBackComposer::callBackClearPage));
    connect(pages, &PagesPanel::deleteBackgroundRequested, this, callBack(&CallBackComposer::callBackDelBackGround));

    m_rightCommandPanel = new RightCommandPanel(int(areas.rightBarWidth), rightBar);
    auto *rightColumn = new QVBoxLayout(rightBar);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(m_rightCommandPanel, 0, Qt::AlignTop | Qt::AlignHCenter);
    rightColumn->addStretch();
    connect(m_rightCommandPanel, &RightCommandPanel::clearPageRequested, this,
            callBack(&CallBackComposer::callBackClearPage));
    connect(m_rightCommandPanel, &RightCommandPanel::changeLayoutRequested, this,
            [commands] { commands->callBackChangeLayOut(); });
    connect(m_rightCommandPanel, &RightCommandPanel::shadowAllRequested, this,
            [commands] { commands->callBackShadowAll(); });
    connect(m_rightCommandPanel, &RightCommandPanel::borderAllRequested, this,
            [commands] { commands->callBackBorderAll(); });
}

void ComposerPanelHost::refreshPanels(QWidget *leftPanel, QWidget *rightBar)
{
    if (!leftPanel || !rightBar)
        return;
    if (!m_contentPanels)
        buildPanels(leftPanel, rightBar);
    m_rightCommandPanel->refresh();
    m_contentPanels->refresh(m_editor.panelCode(), m_editor.previewMode() != PreviewRun::None,
                             m_editor.args().photoList);
}

void ComposerPanelHost::openPhotoSource()
{
    Navigator *nav = Navigator::of(&m_editor);
    if (!nav)
        return;
    const ComposerArgs &args = m_editor.args();
    PhotoIntakeArgs a;
    a.folderProject = DragDropComposer::currentFolderProject.value_or(QString());
    a.product = args.product;
    a.variant = args.productVariation;
    // The intake adds the new photos to this same list.
    a.photos = args.photoList;
    if (DragDropComposer::optionsComposer) {
        a.option = DragDropComposer::optionsComposer->productOptionsModel;
        a.fashion = DragDropComposer::optionsComposer->selectedFashionOption;
    }
    a.theme = args.selectedTheme;
    a.subThemes = args.selectedSubThemes;
    KvOpen::chooseSource(&m_editor, std::move(a));
}

void ComposerPanelHost::placeCatalogueItem(const ItemsDetailDesign &item)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ElementsPanel - onDoubleTap()"));
    const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
    if (item.id_design_type == KvDesignType::Frame || item.id_design_type == KvDesignType::Shape) {
        const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
        if (!ElementsPanelController::applyToPhoto(item, selected))
            return;
        m_editor.markLowerLayerStale();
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

void ComposerPanelHost::removeShapeOrFrame(ComposerPanel panel, const KvElementComposerPtr &photo)
{
    // The photo selected when the panel was built; nothing when it has left
    // the project since.
    const auto &photos = *DragDropComposer::listPhotoComposerInPage;
    const bool present =
        photo && std::any_of(photos.begin(), photos.end(), [&](const KvPhotoComposerPtr &p) { return p == photo; });
    if (!present || !ElementsPanelController::removeFromPhoto(panel, photo))
        return;
    m_editor.markLowerLayerStale();
    KvChanges::markDirty(KvChanges::Document);
    if (const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer)
        callBack->callBackOnTapElementInPage(photo);
}
