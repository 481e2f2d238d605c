// Paging between pages and the texts rendered on the way.

#include "composer/ComposerScreen.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviews.h"
#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerSelection.h"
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
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kComposerScreenPagesFile = QStringLiteral("ComposerScreen");
// Keeps the rendered path of the texts in the undo snapshots too: a step
// back must not bring back a text without its picture.
void keepRenderedPaths(const std::vector<std::pair<QString, QString>> &rendered)
{
    for (ProjectComposerModel &snapshot : DragDropComposer::listUndoRedo) {
        if (!snapshot.listTextComposerInPage)
            continue;
        for (const KvTextComposerPtr &t : *snapshot.listTextComposerInPage)
            for (const auto &[guid, path] : rendered)
                if (t && t->GuIdInComposer == guid)
                    t->fullPathPng = path;
    }
}

// Pixels of a text's picture per on-screen pixel: the page's own units, so
// the print gets its full resolution (see renderTextOfPage).
qreal printRatio(const QSizeF &onScreenPerUnit)
{
    const qreal needed = std::max(1.0 / onScreenPerUnit.width(), 1.0 / onScreenPerUnit.height());
    return std::isfinite(needed) ? std::clamp(needed, 1.0, 8.0) : 8.0;
}

} // namespace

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
        co_await renderTextOfPage(leaving);
        if (self && !self->m_closed && m_saving->autoSave())
            launch(m_saving->autoSaveProject(), "ComposerSaving::autoSaveProject");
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
    m_selection->onTapInPage(true, true);
    KvChanges::markDirty(KvChanges::Page | KvChanges::Undo);

    co_await renderTextOfPage(leaving);
    if (!self || self->m_closed)
        co_return;
    if (m_saving->autoSave())
        launch(m_saving->autoSaveProject(), "ComposerSaving::autoSaveProject");
}

QCoro::Task<> ComposerScreen::renderText()
{
    co_await renderTextOfPage(DragDropComposer::indexCurrentPage);
}

QCoro::Task<> ComposerScreen::renderTextOfPage(qint64 pageIndex)
{
    QPointer<ComposerScreen> self(this);
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - renderText()"));
    const QString folder = m_args.folderProject;
    std::vector<KvTextComposerPtr> texts;
    for (const KvTextComposerPtr &t : *DragDropComposer::listTextComposerInPage)
        if (t && t->indexPageContained == pageIndex && !t->text.isEmpty() && t->text != KvTextComposer::placeholder
            && t->width > 0 && t->height > 0)
            texts.push_back(t);
    // On-screen pixels per page unit of the page, as the canvas draws its
    // layout boxes.
    QSizeF scale(1, 1);
    // Texts are printed at the page's own resolution: its units are the dots
    // of its print, drawn at `scale` on screen. Rendering at that many pixels
    // per on-screen pixel gives the print every dot it has and no more; never
    // coarser than the screen, never finer than the eight-fold of old.
    qreal ratio = 8.0;
    if (pageIndex >= 0 && pageIndex < qint64(DragDropComposer::listPagesComposer->size())) {
        const ComposerPageModel &page = *DragDropComposer::listPagesComposer->at(size_t(pageIndex));
        const PageFit fit = PageFit::compute(page, m_areas.pageAreaWidth, m_areas.pageAreaHeight,
                                             DragDropComposer::marginCutPage, DragDropComposer::marginCutCover);
        scale = QSizeF(fit.wPage / double(std::max<qint64>(1, page.width.value_or(1))),
                       fit.hPage / double(std::max<qint64>(1, page.height.value_or(1))));
        if (scale.width() > 0 && scale.height() > 0)
            ratio = printRatio(scale);
    }
    std::vector<std::pair<QString, QString>> rendered;
    for (const KvTextComposerPtr &text : texts) {
        // The identifier becomes part of a file name: only a plain one may.
        if (!composerpages::isPlainIdentifier(text->GuIdInComposer)) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"),
                                          QStringLiteral("identificativo del testo non valido: ")
                                              + text->GuIdInComposer.left(64));
            continue;
        }
        QString path;
        const std::optional<QString> textId = text->GuIdInComposer;
        try {
            path = co_await AppLocalStorage::getFullPathPreview(pageIndex, folder, textId);
        } catch (const std::exception &e) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"), QString::fromUtf8(e.what()));
        }
        if (!self || self->m_closed)
            co_return;
        if (path.isEmpty()) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"),
                                          QStringLiteral("AppLocalStorage.getFullPathPreview() torna path VUOTO"));
            continue;
        }
        const QString previews = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, folder);
        if (previews.isEmpty() || !KvFiles::isInside(previews, path)) {
            KvDataLog::SendCrashlyticsLog(kComposerScreenPagesFile, QStringLiteral("renderText()"),
                                          QStringLiteral("path fuori dalla cartella preview: ") + path);
            continue;
        }
        // A text in a layout box holds the box in page units: it is drawn,
        // and so rendered, at the box's on-screen size.
        QSizeF size(text->width, text->height);
        if (text->inLayout == 1)
            size = QSizeF(text->width * scale.width(), text->height * scale.height());
        if (size.isEmpty() || !std::isfinite(size.width()) || !std::isfinite(size.height()))
            continue;
        if (!text->textProperties)
            text->textProperties = std::make_shared<TextProperties>();
        // The worker gets its own copies: the customer may change the text
        // while it is drawn.
        const DragDropComposer::TextStyle style = DragDropComposer::getTextWithProperties(*text->textProperties);
        std::function<QImage()> draw = [style, words = text->text, size, ratio] {
            QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            ElementPainter::paintText(p, style, words, size);
            p.end();
            return image;
        };
        QFuture<QString> written = composerpreviews::writePngLater(path, std::move(draw));
        // The pause after each text runs while the worker draws and encodes.
        co_await KvDelay::wait(100);
        const QString error = co_await written;
        // A text whose picture could not be written keeps no path: the text
        // check before the cart points the customer to it.
        if (error.isEmpty()) {
            text->fullPathPng = path;
            rendered.emplace_back(text->GuIdInComposer, path);
        }
        if (!self || self->m_closed)
            break;
    }
    keepRenderedPaths(rendered);
}
