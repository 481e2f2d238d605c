// Page previews, the preview archive and the pictures of the texts.

#include "composer/ComposerPreviewRun.h"

#include "composer/ComposerPages.h"
#include "composer/ComposerPreviews.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/MultipleView.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/canvas/ComposerPagePictures.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/parts/ComposerSaving.h"
#include "config/ConstantsKv.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvIds.h"
#include "utils/KvWritesInFlight.h"
#include "widgets/Navigator.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

namespace {

const QString kPreviewRunFile = QStringLiteral("ComposerScreen");

// One turn of the event loop: queued refreshes and paints run before the
// caller goes on.
QCoro::Task<> previewRunNextFrame()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

// Pictures still loading are drawn when they arrive; a preview taken before
// that would miss them. A load that never ends must not hold the run
// forever, so the wait has a bound.
QCoro::Task<> previewRunPicturesLoaded()
{
    ComposerImageStore &store = ComposerImageStore::instance();
    if (store.pendingLoads() == 0)
        co_return;
    QCoro::Task<bool> loaded =
        previewrunwait::signalWithin(&store, &ComposerImageStore::allLoaded, std::chrono::milliseconds(10'000));
    co_await std::move(loaded);
}

// A page shown is drawn on screen over a few turns: the capture waits for
// them, or it would make the rest of the page's pictures in one turn. A view
// that is not painted (hidden) must not hold the run, so the wait has a
// bound.
QCoro::Task<> previewRunPageDrawn(QPointer<ComposerCanvas> canvas)
{
    if (!canvas || !canvas->isVisible() || !canvas->isDrawingPage())
        co_return;
    QCoro::Task<bool> drawn =
        previewrunwait::signalWithin(canvas.data(), &ComposerCanvas::pageDrawn, std::chrono::milliseconds(2'000));
    co_await std::move(drawn);
}

QString previewRunFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void logRenderFailure(bool goToCart, const QString &failure)
{
    KvDataLog::start(KvDataLog::CodeLogError_RenderPagePreview,
                     QStringLiteral("Eccezione durante il render [goToCart: ") + previewRunFlag(goToCart)
                         + QStringLiteral("] - ecc: ") + failure + QStringLiteral(" - stk: "),
                     kPreviewRunFile, QStringLiteral("goToMultipleView"));
}

// A write that failed is logged with the preview it was for.
void reportFailedWrite(const composerpreviews::PreviewWrite &write, bool goToCart)
{
    const QString error = write.error.result();
    if (!error.isEmpty())
        logRenderFailure(goToCart,
                         QStringLiteral("preview not written: ") + write.path + QStringLiteral(" - ") + error);
}

// The failures of the preview writes that have finished, in page order; the
// others keep running.
void reportFinishedWrites(std::deque<composerpreviews::PreviewWrite> &pending, bool goToCart)
{
    while (!pending.empty() && pending.front().error.isDone()) {
        reportFailedWrite(pending.front(), goToCart);
        pending.pop_front();
    }
}

// Waits for the preview writes still running; nothing of the screen is
// touched, so it may run after the screen is gone. A later run must not find
// a preview of this one landing after its cleaning.
QCoro::Task<> finishPreviewWrites(std::deque<composerpreviews::PreviewWrite> pending, bool goToCart)
{
    for (composerpreviews::PreviewWrite &write : pending) {
        co_await write.error;
        reportFailedWrite(write, goToCart);
    }
}

QCoro::Task<> awaitEveryTask(std::vector<QCoro::Task<>> tasks)
{
    for (QCoro::Task<> &task : tasks)
        co_await std::move(task);
}

// Previews written at once at most: each holds a page's pixels.
constexpr size_t kMaxPendingPreviews = 3;

// Pixels of the page drawn in one turn of the event loop: a band of a large
// page still draws well within a frame.
constexpr int kCaptureBandPixels = 400'000;

// Keeps the rendered path of the texts in the undo snapshots too: a step
// back must not bring back a text without its picture.
void keepRenderedPaths(const std::vector<std::pair<QString, QString>> &rendered)
{
    if (rendered.empty())
        return;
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
qreal textPrintRatio(const QSizeF &onScreenPerUnit)
{
    const qreal needed = std::max(1.0 / onScreenPerUnit.width(), 1.0 / onScreenPerUnit.height());
    return std::isfinite(needed) ? std::clamp(needed, 1.0, 8.0) : 8.0;
}

struct TextPicture {
    KvTextComposerPtr text;
    QString path;
    kvhandover::Later<QString> written;
};

// Waits for the pictures of texts drawn together. A text whose picture could
// not be written keeps no new path: the text check before the cart points
// the customer to it.
QCoro::Task<> textPicturesLanded(std::vector<TextPicture> pictures)
{
    std::vector<std::pair<QString, QString>> rendered;
    for (TextPicture &picture : pictures) {
        const QString error = co_await picture.written;
        if (error == composerpreviews::outsideFolderError(picture.path))
            KvDataLog::SendCrashlyticsLog(kPreviewRunFile, QStringLiteral("renderText()"), error);
        if (!error.isEmpty())
            continue;
        picture.text->fullPathPng = picture.path;
        rendered.emplace_back(picture.text->GuIdInComposer, picture.path);
    }
    keepRenderedPaths(rendered);
}

// The next page of the walk that gets a preview, from `from` on.
ComposerPagePtr previewRunNextShown(const ComposerPageList &pages, size_t from)
{
    for (size_t i = from; i < pages.size(); ++i)
        if (pages[i] && pages[i]->hidden_in_preview == 0)
            return pages[i];
    return {};
}

} // namespace

ComposerPreviewRun::ComposerPreviewRun(ComposerScreen &editor) : QObject(&editor), m_editor(editor) { }

ComposerPreviewRun::~ComposerPreviewRun()
{
    // The writes still running finish without the editor.
    if (!m_pending.empty())
        kvLaunch(finishPreviewWrites(std::move(m_pending), m_goToCart), "ComposerPreviewRun::finishPreviewWrites");
    // Nothing leads back to an overview of a closed editor; its awaiter,
    // this run, gets no result.
    if (m_overview)
        if (Navigator *nav = Navigator::of(m_overview))
            nav->remove(m_overview);
}

bool ComposerPreviewRun::closed() const
{
    return m_editor.m_closed;
}

void ComposerPreviewRun::redraw()
{
    m_editor.m_lowerLayerStale = true;
    m_editor.refresh();
}

QString ComposerPreviewRun::getTextWaitForRenderPage() const
{
    const QString progress = QStringLiteral("[Pagina %1/%2 ]")
                                 .arg(DragDropComposer::indexCurrentPage + 1)
                                 .arg(DragDropComposer::listPagesComposer->size());
    if (m_previewMode == PreviewRun::None)
        return {};
    if (m_previewMode == PreviewRun::Overview)
        return QStringLiteral("Attendi un attimo, sto generando le anteprime ") + progress;
    return QStringLiteral("Preparazione carrello e controllo pagine in corso ") + progress;
}

void ComposerPreviewRun::stopPreview()
{
    m_previewMode = PreviewRun::None;
    redraw();
}

QCoro::Task<> ComposerPreviewRun::textsWritten()
{
    QCoro::Task<> all = awaitEveryTask(std::exchange(m_textWrites, {}));
    co_await std::move(all);
}

QCoro::Task<> ComposerPreviewRun::goToMultipleView(bool goToCart)
{
    QPointer<ComposerPreviewRun> self(this);
    if (m_previewMode != PreviewRun::None)
        co_return;
    m_previewMode = goToCart ? PreviewRun::Cart : PreviewRun::Overview;
    m_pageLeft = DragDropComposer::indexCurrentPage;
    m_backToPageLeft = false;
    m_goOn = true;
    m_goToCart = goToCart;
    // What stands now can be stepped back to; the walk's page changes take
    // no snapshots.
    m_editor.saving()->saveProjectUndoRedo();
    // Until the run has ended, however it ends.
    m_walking = true;
    const auto walked = qScopeGuard([self] {
        if (self)
            self->m_walking = false;
    });
    redraw();

    QCoro::Task<> cleaning = cleanPreviews(goToCart);
    co_await std::move(cleaning);
    if (!self || self->closed())
        co_return;

    // The pages as they stand when the run starts; the walk holds them.
    const ComposerPageList pages = *DragDropComposer::listPagesComposer;
    // Each preview is encoded and written on a worker while the run shows
    // and waits for the next page. The photos of the next page are read on
    // workers meanwhile too, so that showing it reads no file on the UI
    // thread.
    QCoro::Task<> picturesOfNext =
        ComposerImageStore::instance().prepare(composerpagepictures::ofPage(previewRunNextShown(pages, 0)));
    for (size_t at = 0; at < pages.size(); ++at) {
        const ComposerPagePtr &page = pages[at];
        if (!self || self->closed())
            break;
        reportFinishedWrites(m_pending, goToCart);
        if (m_previewMode == PreviewRun::None) {
            m_goOn = false;
            continue;
        }
        if (!page || page->hidden_in_preview != 0)
            continue;
        const qint64 index = page->index.value_or(0);
        std::optional<QString> failure;
        try {
            QCoro::Task<std::optional<QString>> shown =
                showAndCapture(index, previewRunNextShown(pages, at + 1), picturesOfNext);
            failure = co_await std::move(shown);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self || self->closed() || !failure)
            break;
        if (!failure->isEmpty())
            logRenderFailure(goToCart, *failure);
    }
    // Gone with its editor: the writes finish on their own.
    if (!self)
        co_return;
    m_nextBlank.reset();
    QCoro::Task<> finishing = finishPreviewWrites(std::exchange(m_pending, {}), goToCart);
    co_await std::move(finishing);
    if (!self)
        co_return;
    co_await textsWritten();
    if (!self || self->closed())
        co_return;
    if (m_previewMode == PreviewRun::None)
        m_goOn = false;
    m_previewMode = PreviewRun::None;
    if (m_goOn && !goToCart && Navigator::of(&m_editor)) {
        co_await openMultipleView();
        co_return;
    }
    redraw();
    if (!m_goOn || !goToCart)
        co_return;
    // The editor drawn back and the packing are two turns of the screen.
    co_await previewRunNextFrame();
    if (!self || self->closed())
        co_return;
    QCoro::Task<> handOver = packForTheCart();
    co_await std::move(handOver);
}

QCoro::Task<> ComposerPreviewRun::cleanPreviews(bool goToCart)
{
    QPointer<ComposerPreviewRun> self(this);
    ConstantsKv::PathDocumentsStorage.clear();
    co_await AppLocalStorage::createFolderRoot();
    if (!self || self->closed())
        co_return;
    const QString root = ConstantsKv::PathDocumentsStorage;
    const QString folderProject = m_editor.args().folderProject;
    // The cart lines' copies are the cart's: it removes those of this
    // project that no line names (a hand-over left half way).
    QCoro::Task<> copies = KvCartService::instance().removeUnnamedCopies(folderProject);
    co_await std::move(copies);
    if (!self || self->closed())
        co_return;
    // The folder holds the texts' pictures too: it is listed and cleaned on a
    // worker.
    QFuture<QStringList> cleaning =
        QtConcurrent::run([root, folderProject] { return composerpreviews::cleanPreviewFolder(root, folderProject); });
    const QStringList cleaningErrors = co_await cleaning;
    for (const QString &error : cleaningErrors)
        KvDataLog::start(KvDataLog::CodeLogError_RenderPagePreview,
                         QStringLiteral("Eccezione durante delete file il il render [goToCart: ")
                             + previewRunFlag(goToCart) + QStringLiteral("] [") + error
                             + QStringLiteral("] - ecc:  - stk: "),
                         kPreviewRunFile, QStringLiteral("goToMultipleView"));
}

QCoro::Task<> ComposerPreviewRun::packForTheCart()
{
    // The line's copy of the previews and its archive, then the hand-over
    // of the line to the cart: closing the window meanwhile waits for them.
    const KvWritesInFlight::Hold inFlight;
    QPointer<ComposerPreviewRun> self(this);
    // The line is named before it is made: its archive goes into a folder
    // of its own. Only the editor opened from a cart line carries that
    // line's identifier, so the cart replaces that line and no other; every
    // other editor makes a new one.
    const std::optional<QString> &ownLine = m_editor.args().guidInPreOrder;
    const QString lineId = ownLine && !ownLine->isEmpty() ? *ownLine : KvIds::uuidV1();
    QCoro::Task<QString> packing = createXpsPreview(lineId);
    const QString archive = co_await std::move(packing);
    if (!self || self->closed())
        co_return;
    QCoro::Task<> handOver = m_editor.callBackAddCartGo(archive, lineId);
    co_await std::move(handOver);
}

QCoro::Task<std::optional<QString>> ComposerPreviewRun::showAndCapture(qint64 index, ComposerPagePtr next,
                                                                        QCoro::Task<> &picturesOfNext)
{
    QPointer<ComposerPreviewRun> self(this);
    co_await std::move(picturesOfNext);
    if (!self || self->closed())
        co_return std::nullopt;
    co_await m_editor.changePage(index);
    if (!self || self->closed())
        co_return std::nullopt;
    picturesOfNext = ComposerImageStore::instance().prepare(composerpagepictures::ofPage(next));
    co_await previewRunNextFrame();
    co_await KvDelay::wait(800);
    co_await previewRunPicturesLoaded();
    if (!self || self->closed())
        co_return std::nullopt;
    while (m_pending.size() >= kMaxPendingPreviews) {
        kvhandover::Later<QString> oldest = m_pending.front().error;
        co_await oldest;
        if (!self)
            co_return std::nullopt;
        reportFinishedWrites(m_pending, m_goToCart);
    }
    if (m_nextBlank) {
        kvhandover::Later<QImage> blank = m_nextBlank->image;
        co_await blank;
    }
    if (!self || self->closed())
        co_return std::nullopt;
    // The preview is named after the page it shows: a page change that did
    // not land (a stop, a refused page) gives no preview.
    if (m_previewMode != PreviewRun::None && DragDropComposer::indexCurrentPage == index) {
        std::optional<composerpreviews::PreviewWrite> written = co_await renderPage();
        if (!self)
            co_return std::nullopt;
        if (written)
            m_pending.push_back(std::move(*written));
    } else if (m_previewMode != PreviewRun::None) {
        co_return QStringLiteral("page %1 not shown").arg(index);
    }
    co_return QString();
}

QCoro::Task<std::optional<composerpreviews::PreviewWrite>> ComposerPreviewRun::renderPage()
{
    QPointer<ComposerPreviewRun> self(this);
    co_await previewRunNextFrame();
    if (!self || self->closed() || !m_editor.canvas())
        co_return std::nullopt;
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - renderPage()"));
    const QString folder = m_editor.args().folderProject;
    const qint64 pageIndex = DragDropComposer::indexCurrentPage;
    const std::optional<QString> noText;
    const QString path = co_await AppLocalStorage::getFullPathPreview(pageIndex, folder, noText);
    if (!self || self->closed())
        co_return std::nullopt;
    if (path.isEmpty()) {
        KvDataLog::SendCrashlyticsLog(kPreviewRunFile, QStringLiteral("renderPage()"),
                                      QStringLiteral("AppLocalStorage.getFullPathPreview() torna path VUOTO"));
        co_return std::nullopt;
    }
    co_await previewRunNextFrame();
    if (!self || self->closed())
        co_return std::nullopt;
    QCoro::Task<> drawn = previewRunPageDrawn(m_editor.canvas());
    co_await std::move(drawn);
    ComposerCanvas *canvas = co_await nextCaptureTurn();
    if (!canvas)
        co_return std::nullopt;
    const QSizeF size = canvas->pageSize();
    const qreal ratio = canvas->devicePixelRatioF();
    if ((size * ratio).toSize().isEmpty())
        co_return std::nullopt;
    std::function<QImage()> captured;
    if (std::optional<ComposerCanvas::PageLayers> layers = canvas->pageLayers(ratio)) {
        // The page's pictures are put together on the writer's worker, which
        // then encodes them: the UI thread only lists them.
        captured = [size, ratio, layers = std::move(*layers)] {
            QImage image = ComposerCanvas::blankPageOfSize(size, ratio);
            ComposerCanvas::drawPageLayers(image, layers);
            return image;
        };
    } else {
        QCoro::Task<std::optional<QImage>> banded = captureInBands();
        std::optional<QImage> image = co_await std::move(banded);
        if (!image)
            co_return std::nullopt;
        captured = [image = std::move(*image)] { return image; };
    }
    co_return composerpreviews::PreviewWrite{
        path, composerpreviews::writePreviewLater(ConstantsKv::PathDocumentsStorage, folder, path, std::move(captured))};
}

// The page captured from the view in bands, one a turn of the event loop,
// where its pictures cannot be put together elsewhere.
QCoro::Task<std::optional<QImage>> ComposerPreviewRun::captureInBands()
{
    QPointer<ComposerPreviewRun> self(this);
    QImage image;
    QSizeF drawnSize;
    qreal drawnRatio = 0;
    for (int top = 0; image.isNull() || top < image.height();) {
        ComposerCanvas *canvas = co_await nextCaptureTurn();
        if (!canvas)
            co_return std::nullopt;
        // The page drawn at another size meanwhile (a window resized) is
        // captured again from its top.
        const QSizeF size = canvas->pageSize();
        const qreal ratio = canvas->devicePixelRatioF();
        if (image.isNull() || size != drawnSize || ratio != drawnRatio) {
            image = takePreparedBlank(size, ratio);
            if (image.isNull())
                image = canvas->blankPage(ratio);
            if (image.isNull())
                co_return std::nullopt;
            drawnSize = size;
            drawnRatio = ratio;
            top = 0;
        }
        const int bandRows = std::max(1, kCaptureBandPixels / std::max(1, image.width()));
        const int rows = std::min(bandRows, image.height() - top);
        canvas->renderPageRows(image, top, rows);
        top += rows;
    }
    // The next page's blank is made on a worker while this one is encoded:
    // fresh memory of a page's size takes the UI thread several
    // milliseconds to fill. It is one of the previews' own workers: Qt's
    // shared pool holds the threads the UI thread's large fills wait for.
    m_nextBlank = PreparedBlank{composerpreviews::drawLater([drawnSize, drawnRatio] {
                                    return ComposerCanvas::blankPageOfSize(drawnSize, drawnRatio);
                                }),
                                drawnSize, drawnRatio};
    co_return image;
}

QCoro::Task<ComposerCanvas *> ComposerPreviewRun::nextCaptureTurn()
{
    QPointer<ComposerPreviewRun> self(this);
    co_await previewRunNextFrame();
    // A stop shows the page as the editor does, margins and all: what is
    // left of it is no preview.
    if (!self || self->closed() || m_previewMode == PreviewRun::None)
        co_return nullptr;
    co_return m_editor.canvas();
}

QImage ComposerPreviewRun::takePreparedBlank(const QSizeF &size, qreal ratio)
{
    if (!m_nextBlank || !m_nextBlank->image.isDone() || m_nextBlank->size != size || m_nextBlank->ratio != ratio) {
        return {};
    }
    QImage image = m_nextBlank->image.result();
    m_nextBlank.reset();
    return image;
}

QCoro::Task<> ComposerPreviewRun::renderTextOfPage(qint64 pageIndex)
{
    QPointer<ComposerPreviewRun> self(this);
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - renderText()"));
    // A run's page change leaves the pictures to finish while the run shows
    // the next page.
    const bool inRun = m_previewMode != PreviewRun::None;
    const QString folder = m_editor.args().folderProject;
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
        const ComposerAreas &areas = m_editor.areas();
        const PageFit fit = PageFit::compute(page, areas.pageAreaWidth, areas.pageAreaHeight,
                                             DragDropComposer::marginCutPage, DragDropComposer::marginCutCover);
        scale = QSizeF(fit.wPage / double(std::max<qint64>(1, page.width.value_or(1))),
                       fit.hPage / double(std::max<qint64>(1, page.height.value_or(1))));
        if (scale.width() > 0 && scale.height() > 0)
            ratio = textPrintRatio(scale);
    }
    // The pictures are drawn and written together on workers; the pause
    // after each runs meanwhile.
    std::vector<TextPicture> started;
    for (const KvTextComposerPtr &text : texts) {
        // The identifier becomes part of a file name: only a plain one may.
        if (!composerpages::isPlainIdentifier(text->GuIdInComposer)) {
            KvDataLog::SendCrashlyticsLog(kPreviewRunFile, QStringLiteral("renderText()"),
                                          QStringLiteral("identificativo del testo non valido: ")
                                              + text->GuIdInComposer.left(64));
            continue;
        }
        QString path;
        const std::optional<QString> textId = text->GuIdInComposer;
        try {
            path = co_await AppLocalStorage::getFullPathPreview(pageIndex, folder, textId);
        } catch (const std::exception &e) {
            KvDataLog::SendCrashlyticsLog(kPreviewRunFile, QStringLiteral("renderText()"),
                                          QString::fromUtf8(e.what()));
        }
        if (!self || self->closed())
            break;
        if (path.isEmpty()) {
            KvDataLog::SendCrashlyticsLog(kPreviewRunFile, QStringLiteral("renderText()"),
                                          QStringLiteral("AppLocalStorage.getFullPathPreview() torna path VUOTO"));
            continue;
        }
        // The picture must land in the preview folder: its worker makes sure
        // right before it writes (see textPicturesLanded).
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
        started.push_back({text, path,
                           composerpreviews::writePreviewLater(ConstantsKv::PathDocumentsStorage, folder, path,
                                                               std::move(draw))});
        co_await KvDelay::wait(100);
        if (!self || self->closed())
            break;
    }
    QCoro::Task<> landing = textPicturesLanded(std::move(started));
    if (inRun && self && !self->closed()) {
        m_textWrites.push_back(std::move(landing));
        co_return;
    }
    co_await std::move(landing);
}

QCoro::Task<QString> ComposerPreviewRun::createXpsPreview(QString lineId)
{
    const QString project = m_editor.args().folderProject;
    const QString folder = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, project);
    // The line's copy is the cart's: it makes it, and keeps it until no
    // line names it.
    QCoro::Task<QString> packing = KvCartService::instance().makeLineCopy(project, lineId);
    const QString made = co_await std::move(packing);
    co_await KvDelay::wait(0);
    if (!made.isEmpty()) {
        KvDataLog::start(KvDataLog::CodeLogInfo_FileXpsExists, QStringLiteral("Creazione file XPS Exists - ") + made,
                         kPreviewRunFile, QStringLiteral("createXpsPreview"));
        co_return made;
    }
    KvDataLog::start(KvDataLog::CodeLogError_NotFileXpsExists,
                     QStringLiteral("Creazione file XPS NOT Exists - ") + folder + lineId, kPreviewRunFile,
                     QStringLiteral("createXpsPreview"));
    co_return QString();
}

QCoro::Task<> ComposerPreviewRun::openMultipleView()
{
    QPointer<ComposerPreviewRun> self(this);
    // The overview covers the editor: it is made, its header added, then
    // it is shown, and the editor is drawn back under it, each in a turn of
    // the screen of its own. The editor is never painted on the way: a whole
    // window's paint, and its pictures, that no one would see.
    MultipleView::Args a;
    a.folderProject = m_editor.args().folderProject;
    a.pages = m_editor.getDropListPages();
    auto *overview = new MultipleView(std::move(a));
    // Never shown if the editor closes meanwhile.
    auto unshown = qScopeGuard([overview] { delete overview; });
    co_await previewRunNextFrame();
    if (!self || self->closed())
        co_return;
    overview->addHeader();
    co_await previewRunNextFrame();
    if (!self || self->closed())
        co_return;
    Navigator *nav = Navigator::of(&m_editor);
    if (!nav) {
        redraw();
        co_return;
    }
    QTimer::singleShot(0, this, [this] {
        if (!closed())
            redraw();
    });
    unshown.dismiss();
    m_overview = overview;
    const QVariant result = co_await nav->pushForResult(overview);
    if (!self || self->closed())
        co_return;
    // The overview may have moved pages: the page shown is drawn again.
    m_editor.m_lowerLayerStale = true;
    if (result.isValid())
        m_editor.goToPage(result.toLongLong());
    else if (std::exchange(m_backToPageLeft, false))
        m_editor.goToPage(m_pageLeft);
    else
        m_editor.refresh();
}

void ComposerPreviewRun::backToThePageLeft()
{
    if (m_overview)
        m_backToPageLeft = true;
}
