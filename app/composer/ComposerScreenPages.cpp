// Paging between pages, the texts rendered on the way, the price quote and
// adding and deleting pages.

#include "composer/ComposerScreen.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviewRun.h"
#include "composer/ComposerPreviews.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/widgets/ComposerPagingStrip.h"
#include "composer/widgets/ComposerPriceArea.h"
#include "config/ConstantsKv.h"
#include "services/EndpointCall.h"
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

// --- paging strip -------------------------------------------------------------

void ComposerScreen::connectPagingStrip()
{
    connect(m_pagingStrip, &ComposerPagingStrip::stepRequested, this, [this](ComposerPagingStrip::Step step) {
        const auto targets = composerpages::pagingTargets(DragDropComposer::indexCurrentPage,
                                                          qint64(DragDropComposer::listPagesComposer->size()));
        switch (step) {
        case ComposerPagingStrip::Step::First:
            return goToPage(targets.first);
        case ComposerPagingStrip::Step::Previous:
            return goToPage(targets.previous);
        case ComposerPagingStrip::Step::Next:
            return goToPage(targets.next);
        case ComposerPagingStrip::Step::Last:
            return goToPage(targets.last);
        }
    });
    connect(m_pagingStrip, &ComposerPagingStrip::pageRequested, this, [this](qint64 index) { goToPage(index); });
    connect(m_pagingStrip, &ComposerPagingStrip::addPageRequested, this, [this] { callBackAddPage(); });
    connect(m_pagingStrip, &ComposerPagingStrip::deletePageRequested, this, [this] { callBackDelPage(); });
}

void ComposerScreen::refreshPagingStrip()
{
    ComposerPagingStrip::State state;
    state.pages = DragDropComposer::listPagesComposer;
    state.current = DragDropComposer::indexCurrentPage;
    state.coverType = m_variantCoverType;
    state.firstPagePosition = m_design.firstPagePosition;
    const ProductVariationsModel &v = m_args.productVariation;
    state.minSheets = v.minSheets.value_or(0);
    state.maxSheets = v.maxSheets.value_or(0);
    state.cover = v.cover.value_or(0);
    m_pagingStrip->refresh(state);
}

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
    if (page->page_type == 0 && m_panel == ComposerPanel::PageLayouts)
        tapPanelManagement(ComposerPanel::CoverLayouts);
    else if (page->page_type == 1 && m_panel == ComposerPanel::CoverLayouts)
        tapPanelManagement(ComposerPanel::PageLayouts);
}

QCoro::Task<> ComposerScreen::changePage(qint64 target)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - goToPage()"));
    QPointer<ComposerScreen> self(this);
    const qint64 leaving = DragDropComposer::indexCurrentPage;
    const qint64 landing = composerpages::landingPage(*DragDropComposer::listPagesComposer, leaving, target);
    if (landing == leaving && !DragDropComposer::listPagesComposer->empty()) {
        // Staying on the page shown is no page change: its texts are
        // rendered, its history and selection stay.
        co_await m_previewRun->renderTextOfPage(leaving);
        if (self && !self->m_closed && m_autoSave)
            launch(autoSaveProject(), "ComposerScreen::autoSaveProject");
        co_return;
    }
    StaticFunctionComposer::removeAllSelectedAndMultiselected();
    DragDropComposer::clearListUndoRedo();

    // The new page shows at once: the texts of the page being left are
    // painted from the model, so they need no view, and a click made while
    // they are rendered lands on the page the customer sees and stays.
    DragDropComposer::resetTextPool();
    DragDropComposer::indexCurrentPage = landing;
    m_lowerLayerStale = true;
    switchPanelForPage();
    // Clears the selection; the history of the new page starts with the page
    // as it arrives.
    onTapInPage(true, true);
    KvChanges::markDirty(KvChanges::Page | KvChanges::Undo);

    co_await m_previewRun->renderTextOfPage(leaving);
    if (!self || self->m_closed)
        co_return;
    if (m_autoSave)
        launch(autoSaveProject(), "ComposerScreen::autoSaveProject");
}

QCoro::Task<> ComposerScreen::renderText()
{
    co_await m_previewRun->renderTextOfPage(DragDropComposer::indexCurrentPage);
}

// --- price -------------------------------------------------------------------------

QCoro::Task<> ComposerScreen::doGetQuote()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - doGetQuote()"));
    // Without pages there is nothing to price yet (the design is still on
    // its way); the price is asked when it arrives.
    if (DragDropComposer::listPagesComposer->empty() || !m_priceArea)
        co_return;
    const QPointer<ComposerPriceArea> area = m_priceArea;
    const qint64 pages =
        composerpages::quotedPageCount(qint64(DragDropComposer::listPagesComposer->size()), m_variantCover);
    co_await area->quote(m_args.productVariation.idProduct.value_or(0), pages);
}

const std::optional<OrderQuotationModel> &ComposerScreen::quotation() const
{
    static const std::optional<OrderQuotationModel> none;
    return m_priceArea ? m_priceArea->quotation() : none;
}

// --- add and delete pages --------------------------------------------------------------

void ComposerScreen::callBackAddPage()
{
    StaticFunctionComposer::AddPage(this, [self = QPointer<ComposerScreen>(this)] {
        if (self) {
            self->m_lowerLayerStale = true;
            self->onTapInPage(true, true);
        }
    });
    launch(doGetQuote(), "ComposerScreen::doGetQuote");
}

void ComposerScreen::callBackDelPage()
{
    KvMessageDialogOptions o;
    o.callBack = [self = QPointer<ComposerScreen>(this)] {
        if (!self)
            return;
        StaticFunctionComposer::DeletePage(self, [self] {
            if (self) {
                self->m_lowerLayerStale = true;
                self->onTapInPage(true, true);
            }
        });
        self->launch(self->doGetQuote(), "ComposerScreen::doGetQuote");
    };
    StaticClass::kvMessageDialog(this, QStringLiteral("Elimina pagina"),
                                 QStringLiteral("Vuoi eliminare questa pagina?"), o);
}
