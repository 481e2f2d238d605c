// The editor's content panels: which one the panel code shows, and what
// their taps and commands do on the working document.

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
#include "composer/widgets/LayoutManagement.h"
#include "screens/KvOpen.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "widgets/Navigator.h"

#include <QVBoxLayout>

#include <random>

// Builds the left content panels and the right command column on the first refresh and turns their
// signals into changes of the working document. refreshPanels is the way in: it builds on demand,
// then passes the current panel, preview state and photos on. Commands go either to methods of
// this screen or to the CallBackComposer held by DragDropComposer. The catalogue and removal
// handlers change the element first, then mark the document dirty, and hand the element to the tap
// callback last. Until the panels are built, contentPanel returns null.
QWidget *ComposerScreen::contentPanel() const
{
    return m_contentPanels ? m_contentPanels->currentPanel() : nullptr;
}

// Runs once per screen, since each run would create new panels and connections. It needs
// m_leftPanel and m_rightBar, which refreshPanels checks beforehand, and it reads the sizes in
// m_areas only at this moment.
void ComposerScreen::buildPanels()
{
    const int width = int(m_areas.leftPanelWidth);
    const int height = int(m_areas.workHeight);
    // A header height that is not yet known counts as 50: a height of 0 gives 50, a height of 64
    // gives 64.
    const int top = int(m_areas.headerBarHeight > 0 ? m_areas.headerBarHeight : 50);
    m_contentPanels = new ComposerContentPanels({width, height, top}, m_design, m_args.product, m_args.productVariation,
                                                m_args.selectedTheme, m_leftPanel);
    m_contentPanels->setGeometry(0, 0, width, height);

    PhotosPanel *photos = m_contentPanels->photosPanel();
    connect(photos, &PhotosPanel::placeRequested, this, [this](const KvPhoto &photo) {
        KvDataLog::SetKeyActualFunction(QStringLiteral("PhotosPanel - onDoubleTap()"));
        addElementInPage(PhotosPanelController::elementFor(photo), true);
    });
    connect(photos, &PhotosPanel::deleteRequested, this,
            [this](const KvPhoto &photo) { callBackDelPhotoInPanel(photo); });
    connect(photos, &PhotosPanel::infoRequested, this,
            [this](const KvPhoto &photo) { callBackZommPhotoInPanel(photo); });
    connect(photos, &PhotosPanel::addPhotosRequested, this, [this] { openPhotoSource(); });

    connect(m_contentPanels->layoutsPanel(), &LayoutsPanel::layoutChosen, this, [](const LayoutOfPage &layout) {
        // The shared pointer is copied into the lambda, so the callback object stays alive until
        // the layout code has called back, even if DragDropComposer is given another one
        // meanwhile.
        const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
        LayoutManagement::SetLayoutInPage(layout, [callBack](bool repaint) {
            if (callBack)
                callBack->callBackSetLayoutInPage(repaint);
        });
    });
    connect(m_contentPanels->backgroundsPanel(), &BackgroundsPanel::backgroundChosen, this,
            [this](const ThemeBackground &background) {
                // The lower layer is marked stale only when the background was really applied, and
                // before the tap, so that the repaint it causes already sees the flag.
                if (applyBackgroundToCurrentPage(background))
                    m_lowerLayerStale = true;
                // Renders the texts, clears the selection and repaints the page.
                onTapInPage(false, false);
            });
    ElementsPanel *elements = m_contentPanels->elementsPanel();
    connect(elements, &ElementsPanel::itemChosen, this,
            [this](const ItemsDetailDesign &item) { placeCatalogueItem(item); });
    connect(elements, &ElementsPanel::removeRequested, this,
            [this](ComposerPanel panel, const KvElementComposerPtr &photo) { removeShapeOrFrame(panel, photo); });

    // Wraps a command so that the callback object is looked up when the signal fires, not when it
    // is connected. An object installed after the panels were built is therefore the one used, and
    // with none set the command does nothing. The local shared pointer keeps it alive during the
    // call.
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

    m_rightCommandPanel = new RightCommandPanel(int(m_areas.rightBarWidth), m_rightBar);
    auto *rightColumn = new QVBoxLayout(m_rightBar);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(m_rightCommandPanel, 0, Qt::AlignTop | Qt::AlignHCenter);
    // The stretch takes up the spare height, which keeps the command panel at the top of the bar.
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
    // buildPanels sets both m_contentPanels and m_rightCommandPanel, so this one test covers the
    // two pointers used below.
    if (!m_contentPanels)
        buildPanels();
    m_rightCommandPanel->refresh();
    m_contentPanels->refresh(m_panel, previewMode() != PreviewRun::None, m_args.photoList);
}

// Collects what the intake needs from the screen's arguments and the working document. Without a
// navigator nothing opens, and without a current folder the project folder is passed as an empty
// string.
void ComposerScreen::openPhotoSource()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    PhotoIntakeArgs a;
    a.folderProject = DragDropComposer::currentFolderProject.value_or(QString());
    a.product = m_args.product;
    a.variant = m_args.productVariation;
    // The intake adds the new photos to this same list.
    a.photos = m_args.photoList;
    // With no options composer, the option and the garment choices keep the defaults of
    // PhotoIntakeArgs. The values come from the composer rather than from m_args.
    if (DragDropComposer::optionsComposer) {
        a.option = DragDropComposer::optionsComposer->productOptionsModel;
        a.fashion = DragDropComposer::optionsComposer->selectedFashionOption;
    }
    a.theme = m_args.selectedTheme;
    a.subThemes = m_args.selectedSubThemes;
    KvOpen::chooseSource(this, std::move(a));
}

void ComposerScreen::placeCatalogueItem(const ItemsDetailDesign &item)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ElementsPanel - onDoubleTap()"));
    const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
    // Items of design type 3 or 4 change the selected element and never add one, so a refusal by
    // applyToPhoto ends here with the document untouched. Other types go on to become a new
    // element on the current page.
    if (item.id_design_type == 3 || item.id_design_type == 4) {
        // Held in a local so that the element changed is also the one passed to the tap callback,
        // whatever happens to the selection in between.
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
    // The stack callback holds its own copy of the shared pointer, so it does not depend on this
    // function's locals.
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
    // Compares pointers, not contents: a clone of the photo does not count as present, and a null
    // photo fails before the search.
    const bool present =
        photo && std::any_of(photos.begin(), photos.end(), [&](const KvPhotoComposerPtr &p) { return p == photo; });
    // The presence test comes first, so removeFromPhoto never sees a null photo or one that has
    // left the list.
    if (!present || !ElementsPanelController::removeFromPhoto(panel, photo))
        return;
    m_lowerLayerStale = true;
    KvChanges::markDirty(KvChanges::Document);
    if (const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer)
        callBack->callBackOnTapElementInPage(photo);
}
