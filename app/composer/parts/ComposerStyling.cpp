/*
 * Links the styling panels to the rest of the editor. Requests from the style host arrive as
 * signals and leave as this class's own, except refusals, which are shown at once as a message,
 * and photo crops, which run a dialog first. The selection flows the other way: it is read from
 * DragDropComposer and pushed into the host. initStyle has to run before stylePanel, headerBarView
 * or refreshStyle, while the selection calls also work without a host. The filters bypass the host
 * and run as a coroutine around their own dialog.
 */
#include "composer/parts/ComposerStyling.h"

#include "composer/DragDropComposer.h"
#include "composer/parts/ComposerEditorPorts.h"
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

const QString kStyleRefusalTitle = QStringLiteral("Azione non possibile");

} // namespace

ComposerStyling::ComposerStyling(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

void ComposerStyling::initStyle()
{
    QWidget *host = m_deps.host;
    m_styleHost = new ComposerStyleHost(host);
    DragDropComposer::elementPropertiesController = m_styleHost->elementPropertiesController();
    connect(m_styleHost, &ComposerStyleHost::elementUpdated, this, &ComposerStyling::elementUpdated);
    connect(m_styleHost, &ComposerStyleHost::deleteSelectionRequested, this,
            &ComposerStyling::deleteSelectionRequested);
    connect(m_styleHost, &ComposerStyleHost::reselectRequested, this, &ComposerStyling::selectRequested);
    connect(m_styleHost, &ComposerStyleHost::refused, this,
            [host](const QString &text) { StaticClass::kvMessageDialog(host, kStyleRefusalTitle, text); });
    connect(m_styleHost, &ComposerStyleHost::panelRequested, this, &ComposerStyling::panelRequested);
    connect(m_styleHost, &ComposerStyleHost::deleteBackgroundRequested, this,
            &ComposerStyling::deleteBackgroundRequested);
    connect(m_styleHost, &ComposerStyleHost::backgroundRequested, this, &ComposerStyling::backgroundRequested);
    connect(m_styleHost, &ComposerStyleHost::editPhotoRequested, this, [this, host](const KvPhotoComposerPtr &photo) {
        // The crop dialog may finish after this object is gone, so the callback holds a QPointer
        // and drops the result when it has turned null.
        const QPointer<ComposerStyling> self(this);
        auto cropped = [self](const KvElementComposerPtr &e) {
            if (self)
                Q_EMIT self->photoCropped(e);
        };
        kvLaunch(KvCropInPage::openCropFillDialog(photo, host, cropped), "ComposerScreen::editPhoto");
    });
    connect(m_styleHost, &ComposerStyleHost::insertTextRequested, this, &ComposerStyling::insertTextRequested);
}

void ComposerStyling::feedStylePanels()
{
    // Every selection, the same element again included, gives the panel
    // controllers the element afresh.
    // A stored project can be read before the styling side exists.
    if (m_styleHost)
        m_styleHost->syncSelection(DragDropComposer::selectedElementComposer, true);
}

bool ComposerStyling::styleBeforePanel(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer)
{
    // A stored project can be read before the styling side exists.
    if (m_styleHost)
        m_styleHost->syncSelection(DragDropComposer::selectedElementComposer);
    if (panel == ComposerPanel::Filters) {
        // A QCoro task runs at once up to its first co_await, so m_filtersOpen is already true
        // when launch receives the task. A second request while the dialog is open just returns
        // false.
        if (!m_filtersOpen)
            m_deps.tasks.launch(openFiltersDialog(), "ComposerStyling::openFiltersDialog");
        return false;
    }
    if (m_styleHost)
        m_styleHost->prepare(panel, kvTapPanelPhotoComposer);
    return true;
}

QWidget *ComposerStyling::stylePanel() const
{
    return m_styleHost->currentPanel();
}

QWidget *ComposerStyling::headerBarView() const
{
    return m_styleHost->headerBarView();
}

QCoro::Task<> ComposerStyling::openFiltersDialog()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - openFiltersDialog()"));
    QPointer<ComposerStyling> self(this);
    // The shared pointer keeps the photo alive across the wait, so the choice goes to the photo
    // selected at opening even if the selection changes meanwhile. With no photo selected the
    // dialog gets an empty thumbnail path and its result is dropped.
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer);
    const QString thumbnail = photo ? photo->kvPhoto.FullPath_TMB : QString();
    m_filtersOpen = true;
    auto *dialog = new FiltersDialog(thumbnail, m_deps.host);
    dialog->show();
    co_await qCoro(dialog, &QDialog::finished);
    // The result is copied out before the dialog is deleted, and the deletion comes before the
    // check on self, so it does not depend on this object surviving the wait.
    const std::optional<FilterModel> result = dialog->result();
    delete dialog;
    if (!self)
        co_return;
    m_filtersOpen = false;
    if (photo && FiltersDialog::applyResult(*photo, result))
        KvChanges::markDirty(KvChanges::Document);
    Q_EMIT undoSnapshotRequested();
    Q_EMIT selectionClearRequested();
}

void ComposerStyling::refreshStyle(QWidget *leftPanel, QWidget *headerBar)
{
    if (!leftPanel || !headerBar)
        return;
    const ComposerAreas &areas = m_deps.areas;
    // Placing happens once, with the areas as they are at that moment, cut to whole pixels: a
    // width of 320.8 is passed as 320.
    if (!m_styleHost->isPlaced())
        m_styleHost->place(leftPanel, headerBar, int(areas.leftPanelWidth), int(areas.workHeight));
    m_styleHost->refresh(m_deps.panel, m_deps.drawing.previewMode() != PreviewRun::None);
}
