/*
 * Builds the editor's left content panels and right command bar once, on the first refresh, and
 * wires their signals to what they do. Some requests are passed on as this object's own signals,
 * some go to the callback record published in `DragDropComposer`, and the choice of backgrounds,
 * shapes, frames and other catalogue items is carried out here. Changes that affect the lower
 * layer mark it stale before the selection or tap step that follows. Later refreshes only bring
 * the existing panels up to date.
 */
#include "composer/parts/ComposerPanelHost.h"

#include "composer/CallBackComposer.h"
// The callback record's header needs the editor's class; the host itself
// reaches the editor only through its doors and the published record.
#include "composer/DragDropComposer.h"
#include "composer/OptionsComposer.h"
#include "composer/panels/BackgroundsPanel.h"
#include "composer/panels/ComposerContentPanels.h"
#include "composer/panels/ElementsPanel.h"
#include "composer/panels/LayoutsPanel.h"
#include "composer/panels/PagesPanel.h"
#include "composer/panels/PhotosPanel.h"
#include "composer/panels/RightCommandPanel.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "composer/widgets/LayoutManagement.h"
#include "screens/KvOpen.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "widgets/Navigator.h"

#include <QVBoxLayout>

#include <random>

ComposerPanelHost::ComposerPanelHost(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

// Null until the first `refreshPanels` has built the panels, so callers must check the result.
QWidget *ComposerPanelHost::contentPanel() const
{
    return m_contentPanels ? m_contentPanels->currentPanel() : nullptr;
}

// Must run once only: it creates the widgets, installs a layout on `rightBar` and makes the
// connections, and a second run would double them. `refreshPanels` sees to that by testing
// `m_contentPanels`.
void ComposerPanelHost::buildPanels(QWidget *leftPanel, QWidget *rightBar)
{
    const ComposerAreas &areas = m_deps.areas;
    const ComposerArgs &args = m_deps.args;
    const int width = int(areas.leftPanelWidth);
    const int height = int(areas.workHeight);
    // A header height of zero or less falls back to 50. Fractions are cut off, so 64.5 gives 64.
    const int top = int(areas.headerBarHeight > 0 ? areas.headerBarHeight : 50);
    m_contentPanels = new ComposerContentPanels({width, height, top}, m_deps.design, args.product,
                                                args.productVariation, args.selectedTheme, leftPanel);
    m_contentPanels->setGeometry(0, 0, width, height);

    PhotosPanel *photos = m_contentPanels->photosPanel();
    connect(photos, &PhotosPanel::placeRequested, this, [this](const KvPhoto &photo) {
        KvDataLog::SetKeyActualFunction(QStringLiteral("PhotosPanel - onDoubleTap()"));
        Q_EMIT addElementRequested(PhotosPanelController::elementFor(photo));
    });
    connect(photos, &PhotosPanel::deleteRequested, this, &ComposerPanelHost::deletePhotoRequested);
    connect(photos, &PhotosPanel::infoRequested, this, &ComposerPanelHost::photoInfoRequested);
    connect(photos, &PhotosPanel::addPhotosRequested, this, [this] { openPhotoSource(); });

    // The record is read when a layout is chosen, and the inner callback keeps its own shared
    // copy. The layout is therefore reported to that same record even if another is published in
    // the meantime.
    connect(m_contentPanels->layoutsPanel(), &LayoutsPanel::layoutChosen, this, [](const LayoutOfPage &layout) {
        const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
        LayoutManagement::SetLayoutInPage(layout, [callBack](bool repaint) {
            if (callBack)
                callBack->callBackSetLayoutInPage(repaint);
        });
    });
    connect(m_contentPanels->backgroundsPanel(), &BackgroundsPanel::backgroundChosen, this,
            [this](const ThemeBackground &background) {
                // The lower layer is marked only when the background was applied, but the signal
                // below goes out either way, so the selection is cleared in both cases.
                if (applyBackgroundToCurrentPage(background))
                    m_deps.drawing.markLowerLayerStale();
                // Renders the texts, clears the selection and repaints the page.
                Q_EMIT selectionClearRequested();
            });
    ElementsPanel *elements = m_contentPanels->elementsPanel();
    connect(elements, &ElementsPanel::itemChosen, this,
            [this](const ItemsDetailDesign &item) { placeCatalogueItem(item); });
    connect(elements, &ElementsPanel::removeRequested, this,
            [this](ComposerPanel panel, const KvElementComposerPtr &photo) { removeShapeOrFrame(panel, photo); });

    // Makes a slot out of a command of the callback record. Only the member pointer is captured;
    // the record is looked up at each click, so panels built once follow whichever record is
    // published then, and a click with none published does nothing.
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
    // The stretch takes up the height left over and keeps the command panel at the top of the bar.
    rightColumn->addStretch();
    // Clearing the page goes through the callback record, as in the pages panel, while the other
    // three commands of this bar leave as signals of the host.
    connect(m_rightCommandPanel, &RightCommandPanel::clearPageRequested, this,
            callBack(&CallBackComposer::callBackClearPage));
    connect(m_rightCommandPanel, &RightCommandPanel::changeLayoutRequested, this,
            &ComposerPanelHost::changeLayoutRequested);
    connect(m_rightCommandPanel, &RightCommandPanel::shadowAllRequested, this, &ComposerPanelHost::shadowAllRequested);
    connect(m_rightCommandPanel, &RightCommandPanel::borderAllRequested, this, &ComposerPanelHost::borderAllRequested);
}

// Safe to repeat after every change of the editor's state. The two widgets matter as parents on
// the first call only; after that they are just tested for null, and the panels stay where they
// were built.
void ComposerPanelHost::refreshPanels(QWidget *leftPanel, QWidget *rightBar)
{
    if (!leftPanel || !rightBar)
        return;
    if (!m_contentPanels)
        buildPanels(leftPanel, rightBar);
    // Needs no null check of its own, because `buildPanels` creates both panels together.
    m_rightCommandPanel->refresh();
    // The panel to show, the preview state and the photo list are read from `m_deps` at each
    // refresh, so changes made by the editor arrive here without new connections.
    m_contentPanels->refresh(m_deps.panel, m_deps.drawing.previewMode() != PreviewRun::None, m_deps.args.photoList);
}

void ComposerPanelHost::openPhotoSource()
{
    // Without a navigator for the screen there is nowhere to go, so the request is dropped.
    if (!Navigator::of(m_deps.screen))
        return;
    // The photos go into this same book: the editor that follows continues
    // it with this one's arguments, whole.
    KvOpen::chooseSource(m_deps.screen, m_deps.args.forIntake(m_deps.screen));
}

// A frame or shape changes the selected element in place, while any other item becomes a new
// element on the current page. In both cases the document is marked dirty before the element is
// reported as tapped.
void ComposerPanelHost::placeCatalogueItem(const ItemsDetailDesign &item)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ElementsPanel - onDoubleTap()"));
    const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer;
    if (item.id_design_type == KvDesignType::Frame || item.id_design_type == KvDesignType::Shape) {
        const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
        // When the item can't be applied to the selection, the method ends here with the page not
        // redrawn and the project not marked.
        if (!ElementsPanelController::applyToPhoto(item, selected))
            return;
        m_deps.drawing.markLowerLayerStale();
        KvChanges::markDirty(KvChanges::Document);
        if (callBack)
            callBack->callBackOnTapElementInPage(selected);
        return;
    }
    if (!ElementsPanelController::mayPlace(item))
        return;
    // Seeded once from the system's entropy; the place is not to be guessed.
    static thread_local std::mt19937 random{std::random_device{}()};
    // The generator is kept between calls on the same thread, so a second item continues the
    // random sequence instead of repeating the first one's numbers.
    const KvClipartComposerPtr element = ElementsPanelController::designElement(item, random);
    // The changed stack is handed to the record taken at the top of the method, the same one that
    // is told of the tap below.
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
    // Compares pointers, not contents: an equal copy of the photo doesn't count as present, and a
    // null `photo` is rejected before the search.
    const bool present =
        photo && std::any_of(photos.begin(), photos.end(), [&](const KvPhotoComposerPtr &p) { return p == photo; });
    // The order matters: presence is tested first, so a photo no longer in the list is never
    // altered. If nothing was removed, the page and the dirty mark stay as they were.
    if (!present || !ElementsPanelController::removeFromPhoto(panel, photo))
        return;
    m_deps.drawing.markLowerLayerStale();
    KvChanges::markDirty(KvChanges::Document);
    // Reporting the photo as tapped again, as after applying a shape or frame, lets the editor
    // respond to its new state.
    if (const std::shared_ptr<CallBackComposer> callBack = DragDropComposer::callBackComposer)
        callBack->callBackOnTapElementInPage(photo);
}
