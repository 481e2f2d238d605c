// Paging between pages and the texts rendered on the way.

#include "composer/ComposerScreen.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviewRun.h"
#include "composer/ComposerPreviews.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerPagePictures.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerSelection.h"
#include "config/ConstantsKv.h"
#include "services/EndpointCall.h"
#include "services/models/KvBackendCodes.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvFiles.h"
#include "utils/StaticClass.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QVBoxLayout>

std::vector<PagingDesc> ComposerScreen::getDropListPages() const
{
    return composerpages::dropListPages(*DragDropComposer::listPagesComposer);
}

// --- the page change ------------------------------------------------------------

void ComposerScreen::goToPage(qint64 index)
{
    launch(changePage(index), "ComposerScreen::changePage");
}

void ComposerScreen::switchPanelForPage()
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (!page)
        return;
    if (page->page_type == KvPageType::Cover && m_panel == ComposerPanel::PageLayouts)
        tapPanelManagement(ComposerPanel::CoverLayouts);
    else if (page->page_type == KvPageType::Inner && m_panel == ComposerPanel::CoverLayouts)
        tapPanelManagement(ComposerPanel::PageLayouts);
}

// The customer's own page changes save the project when its autosave is on.
// A preview run's walk does not: the overview and the cart only show the
// pages, and a trip to the cart the customer chose not to save must leave
// the saved project as it was.
bool ComposerScreen::autoSavesPageChanges() const
{
    return m_saving->autoSave() && !m_previewRun->walking();
}

QCoro::Task<> ComposerScreen::changePage(qint64 target)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - goToPage()"));
    QPointer<ComposerScreen> self(this);
    // The photos of the page landed on are read on workers before it shows
    // (at once when they are held): its drawing then reads no file on the UI
    // thread. A page change asked for meanwhile is the one that lands.
    const quint64 request = ++m_pageChanges;
    QCoro::Task<> pictures = composerpagepictures::prepare(composerpages::landingPage(
        *DragDropComposer::listPagesComposer, DragDropComposer::indexCurrentPage, target));
    co_await std::move(pictures);
    if (!self || self->m_closed || request != m_pageChanges)
        co_return;
    const qint64 leaving = DragDropComposer::indexCurrentPage;
    const qint64 landing = composerpages::landingPage(*DragDropComposer::listPagesComposer, leaving, target);
    if (landing == leaving && !DragDropComposer::listPagesComposer->empty()) {
        // Staying on the page shown is no page change: its texts are
        // rendered, its history and selection stay.
        co_await m_previewRun->renderTextOfPage(leaving);
        if (self && !self->m_closed && autoSavesPageChanges())
            launch(m_saving->autoSaveProject(), "ComposerSaving::autoSaveProject");
        co_return;
    }
    StaticFunctionComposer::removeAllSelectedAndMultiselected();
    DragDropComposer::clearListUndoRedo();

    // The new page shows at once: the texts of the page being left are
    // painted from the model, so they need no view, and a click made while
    // they are rendered lands on the page the customer sees and stays.
    DragDropComposer::freeTextPool();
    DragDropComposer::indexCurrentPage = landing;
    m_lowerLayerStale = true;
    switchPanelForPage();
    // Clears the selection; the history of the new page starts with the page
    // as it arrives. It runs beside the texts of the page left.
    QCoro::Task<> arrival = m_selection->onTapInPageTask(true, true);
    KvChanges::markDirty(KvChanges::Page | KvChanges::Undo);

    // The pages a click shows next are read meanwhile.
    composerpagepictures::prepareAround(landing);

    co_await m_previewRun->renderTextOfPage(leaving);
    // The autosave copies the document once the page change has changed it:
    // the arrival draws the new page (a change), with its texts rendered.
    co_await std::move(arrival);
    if (!self || self->m_closed)
        co_return;
    if (autoSavesPageChanges())
        launch(m_saving->autoSaveProject(), "ComposerSaving::autoSaveProject");
}

QCoro::Task<> ComposerScreen::renderText()
{
    co_await m_previewRun->renderTextOfPage(DragDropComposer::indexCurrentPage);
}
