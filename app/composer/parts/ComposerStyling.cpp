#include "composer/parts/ComposerStyling.h"

#include "composer/CallBackComposer.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerSelection.h"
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

ComposerStyling::ComposerStyling(ComposerScreen &editor) : QObject(&editor), m_editor(editor)
{ }

void ComposerStyling::initStyle()
{
    ComposerScreen *editor = &m_editor;
    m_styleHost = new ComposerStyleHost(editor);
    DragDropComposer::elementPropertiesController = m_styleHost->elementPropertiesController();
    connect(m_styleHost, &ComposerStyleHost::elementUpdated, this,
            [editor](const KvElementComposerPtr &element, ElementUpdate update) {
                editor->selection()->callBackUpdateElementInPage(element, update);
            });
    connect(m_styleHost, &ComposerStyleHost::deleteSelectionRequested, this,
            [editor] { CallBackComposer(editor).callBackDeleteElementInPage(); });
    connect(m_styleHost, &ComposerStyleHost::reselectRequested, this, [editor](const KvElementComposerPtr &element) {
        editor->selection()->callBackOnTapElementInPage(element, true, true);
    });
    connect(m_styleHost, &ComposerStyleHost::refused, this,
            [editor](const QString &text) { StaticClass::kvMessageDialog(editor, kStyleRefusalTitle, text); });
    connect(m_styleHost, &ComposerStyleHost::panelRequested, this,
            [editor](ComposerPanel panel) { editor->tapPanelManagement(panel); });
    connect(m_styleHost, &ComposerStyleHost::deleteBackgroundRequested, this,
            [editor] { CallBackComposer(editor).callBackDelBackGround(); });
    connect(m_styleHost, &ComposerStyleHost::backgroundRequested, this,
            [editor](const KvPhoto &photo) { CallBackComposer(editor).callBackSetBackGroundFromKvPhoto(photo); });
    connect(m_styleHost, &ComposerStyleHost::editPhotoRequested, this, [editor](const KvPhotoComposerPtr &photo) {
        const QPointer<ComposerScreen> self(editor);
        auto cropped = [self](const KvElementComposerPtr &e) {
            if (self)
                CallBackComposer(self).callBackCropPhotoInPage(e);
        };
        kvLaunch(KvCropInPage::openCropFillDialog(photo, editor, cropped), "ComposerScreen::editPhoto");
    });
    connect(m_styleHost, &ComposerStyleHost::insertTextRequested, this, [editor](const KvTextComposerPtr &text) {
        editor->selection()->addElementInPage(text, false);
        editor->selection()->callBackOnTapElementInPage(text, true, true);
    });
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
        if (!m_filtersOpen)
            m_editor.launch(openFiltersDialog(), "ComposerStyling::openFiltersDialog");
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
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer);
    const QString thumbnail = photo ? photo->kvPhoto.FullPath_TMB : QString();
    m_filtersOpen = true;
    auto *dialog = new FiltersDialog(thumbnail, &m_editor);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    const std::optional<FilterModel> result = dialog->result();
    delete dialog;
    if (!self)
        co_return;
    m_filtersOpen = false;
    if (photo && FiltersDialog::applyResult(*photo, result))
        KvChanges::markDirty(KvChanges::Document);
    m_editor.saving()->saveProjectUndoRedo();
    m_editor.selection()->onTapInPage();
}

void ComposerStyling::refreshStyle(QWidget *leftPanel, QWidget *headerBar)
{
    if (!leftPanel || !headerBar)
        return;
    const ComposerAreas &areas = m_editor.areas();
    if (!m_styleHost->isPlaced())
        m_styleHost->place(leftPanel, headerBar, int(areas.leftPanelWidth), int(areas.workHeight));
    m_styleHost->refresh(m_editor.panelCode(), m_editor.previewMode() != PreviewRun::None);
}
