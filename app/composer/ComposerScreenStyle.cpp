// The editor's styling side: the text, borders, shadow and properties panels
// with their controllers, the filters dialog and the header bars.

#include "composer/ComposerScreen.h"

#include "composer/CallBackComposer.h"
#include "composer/DragDropComposer.h"
#include "composer/stylePanels/ComposerStyleHost.h"
#include "composer/stylePanels/FiltersDialog.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/widgets/KvCropInPage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroSignal>

namespace {

// Connects the style host to the screen and keeps its panels in step with the selection. initStyle
// creates the host and routes its signals to the screen's own callbacks or to a CallBackComposer
// made for the one call. Before a panel change, styleBeforePanel syncs the host with the selected
// element; refreshStyle then places the host's widgets once and refreshes them. Filters take
// another path, through a dialog awaited by openFiltersDialog.
const QString kRefusalTitle = QStringLiteral("Azione non possibile");

} // namespace

void ComposerScreen::initStyle()
{
    m_styleHost = new ComposerStyleHost(this);
    // The properties controller belongs to this screen's host but is published through a static,
    // so a later initStyle on another screen replaces it.
    DragDropComposer::elementPropertiesController = m_styleHost->elementPropertiesController();
    connect(m_styleHost, &ComposerStyleHost::elementUpdated, this,
            [this](const KvElementComposerPtr &element, ElementUpdate update) {
                callBackUpdateElementInPage(element, update);
            });
    connect(m_styleHost, &ComposerStyleHost::deleteSelectionRequested, this,
            [this] { CallBackComposer(this).callBackDeleteElementInPage(); });
    connect(m_styleHost, &ComposerStyleHost::reselectRequested, this,
            [this](const KvElementComposerPtr &element) { callBackOnTapElementInPage(element, true, true); });
    connect(m_styleHost, &ComposerStyleHost::refused, this,
            [this](const QString &text) { StaticClass::kvMessageDialog(this, kRefusalTitle, text); });
    connect(m_styleHost, &ComposerStyleHost::panelRequested, this,
            [this](ComposerPanel panel) { tapPanelManagement(panel); });
    connect(m_styleHost, &ComposerStyleHost::deleteBackgroundRequested, this,
            [this] { CallBackComposer(this).callBackDelBackGround(); });
    connect(m_styleHost, &ComposerStyleHost::backgroundRequested, this,
            [this](const KvPhoto &photo) { CallBackComposer(this).callBackSetBackGroundFromKvPhoto(photo); });
    connect(m_styleHost, &ComposerStyleHost::editPhotoRequested, this, [this](const KvPhotoComposerPtr &photo) {
        // The crop dialog reports back later, when the screen may be gone; the QPointer turns that
        // late call into nothing.
        const QPointer<ComposerScreen> self(this);
        auto cropped = [self](const KvElementComposerPtr &e) {
            if (self)
                CallBackComposer(self).callBackCropPhotoInPage(e);
        };
        kvLaunch(KvCropInPage::openCropFillDialog(photo, this, cropped), "ComposerScreen::editPhoto");
    });
    connect(m_styleHost, &ComposerStyleHost::insertTextRequested, this, [this](const KvTextComposerPtr &text) {
        addElementInPage(text, false);
        callBackOnTapElementInPage(text, true, true);
    });
}

// Returns false for the filters, which open as a dialog instead of a panel, and true for the rest.
// The m_filtersOpen test stops a second tap from opening another dialog over the first.
bool ComposerScreen::styleBeforePanel(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer)
{
    // A stored project can be read before the styling side exists.
    if (m_styleHost)
        m_styleHost->syncSelection(DragDropComposer::selectedElementComposer);
    if (panel == ComposerPanel::Filters) {
        if (!m_filtersOpen)
            launch(openFiltersDialog(), "ComposerScreen::openFiltersDialog");
        return false;
    }
    if (m_styleHost)
        m_styleHost->prepare(panel, kvTapPanelPhotoComposer);
    return true;
}

// Needs initStyle to have run: unlike styleBeforePanel, this uses the host without testing for it,
// as do headerBarView and refreshStyle.
QWidget *ComposerScreen::stylePanel() const
{
    return m_styleHost->currentPanel();
}

QWidget *ComposerScreen::headerBarView() const
{
    return m_styleHost->headerBarView();
}

QCoro::Task<> ComposerScreen::openFiltersDialog()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - openFiltersDialog()"));
    QPointer<ComposerScreen> self(this);
    // Taken before the wait, so the filter goes to the photo selected when the dialog opened, even
    // if the selection changes. Any other selection gives null: the dialog gets an empty thumbnail
    // path and no filter is applied.
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer);
    const QString thumbnail = photo ? photo->kvPhoto.FullPath_TMB : QString();
    m_filtersOpen = true;
    auto *dialog = new FiltersDialog(thumbnail, this);
    dialog->open();
    // open returns at once, so the coroutine waits here for the dialog to finish; its result must
    // be read before the dialog is deleted.
    co_await qCoro(dialog, &QDialog::finished);
    const std::optional<FilterModel> result = dialog->result();
    delete dialog;
    if (!self)
        co_return;
    m_filtersOpen = false;
    if (photo && FiltersDialog::applyResult(*photo, result))
        KvChanges::markDirty(KvChanges::Document);
    // Both calls run whether or not a filter was applied.
    saveProjectUndoRedo();
    onTapInPage();
}

void ComposerScreen::refreshStyle()
{
    if (!m_leftPanel || !m_headerBar)
        return;
    // Placed only once, with sizes cut to whole pixels: a panel width of 320.8 becomes 320.
    if (!m_styleHost->isPlaced())
        m_styleHost->place(m_leftPanel, m_headerBar, int(m_areas.leftPanelWidth), int(m_areas.workHeight));
    m_styleHost->refresh(m_panel, previewMode() != PreviewRun::None);
}
