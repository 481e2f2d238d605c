// Page previews and the preview archive; the run ends in the hand-over to
// the cart (ComposerCartHandOver).

#include "composer/ComposerScreen.h"

#include "composer/ComposerPreviews.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/parts/ComposerCartHandOver.h"
#include "config/ConstantsKv.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace {

const QString kFile = QStringLiteral("ComposerScreen");

// One turn of the event loop: queued refreshes and paints run before the
// caller goes on.
QCoro::Task<> nextFrame()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

// Pictures still loading are drawn when they arrive; a preview taken before
// that would miss them. A load that never ends must not hold the run
// forever, so the wait has a bound.
QCoro::Task<> picturesLoaded()
{
    for (int i = 0; i < 500 && ComposerImageStore::instance().pendingLoads() > 0; ++i) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        co_await timer;
    }
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void logRenderFailure(bool goToCart, const QString &failure)
{
    KvDataLog::start(KvDataLog::CodeLogError_RenderPagePreview,
                     QStringLiteral("Eccezione durante il render [goToCart: ") + flag(goToCart)
                         + QStringLiteral("] - ecc: ") + failure + QStringLiteral(" - stk: "),
                     kFile, QStringLiteral("goToMultipleView"));
}

// The failures of the preview writes that have finished, in page order; the
// others keep running.
void reportFinished(std::deque<QFuture<QString>> &pending, bool goToCart)
{
    while (!pending.empty() && pending.front().isFinished()) {
        const QString failure = pending.front().result();
        if (!failure.isEmpty())
            logRenderFailure(goToCart, failure);
        pending.pop_front();
    }
}

// Waits for the preview writes still running; nothing of the screen is
// touched, so it may run after the screen is gone. A later run must not find
// a preview of this one landing after its cleaning.
QCoro::Task<> finishWrites(std::deque<QFuture<QString>> pending, bool goToCart)
{
    for (QFuture<QString> &written : pending) {
        const QString failure = co_await written;
        if (!failure.isEmpty())
            logRenderFailure(goToCart, failure);
    }
}

// Previews written at once at most: each holds a page's pixels.
constexpr size_t kMaxPendingPreviews = 3;

} // namespace

QString ComposerScreen::getTextWaitForRenderPage() const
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

void ComposerScreen::stopPreview()
{
    m_previewMode = PreviewRun::None;
    m_lowerLayerStale = true;
    refresh();
}

QCoro::Task<> ComposerScreen::goToMultipleView(bool goToCart)
{
    QPointer<ComposerScreen> self(this);
    if (m_previewMode != PreviewRun::None)
        co_return;
    m_previewMode = goToCart ? PreviewRun::Cart : PreviewRun::Overview;
    m_goOn = true;
    m_lowerLayerStale = true;
    refresh();

    ConstantsKv::PathDocumentsStorage.clear();
    co_await AppLocalStorage::createFolderRoot();
    if (!self || self->m_closed)
        co_return;
    const QString folderProject = m_args.folderProject;
    const QString previews = composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, folderProject);
    for (const QString &error : composerpreviews::cleanPreviewFolder(previews))
        KvDataLog::start(KvDataLog::CodeLogError_RenderPagePreview,
                         QStringLiteral("Eccezione durante delete file il il render [goToCart: ") + flag(goToCart)
                             + QStringLiteral("] [") + error + QStringLiteral("] - ecc:  - stk: "),
                         kFile, QStringLiteral("goToMultipleView"));

    // The pages as they stand when the run starts; the walk holds them.
    const ComposerPageList pages = *DragDropComposer::listPagesComposer;
    // Each preview is encoded and written on a worker while the run shows
    // and waits for the next page.
    std::deque<QFuture<QString>> pending;
    bool closed = false;
    for (const ComposerPagePtr &page : pages) {
        if (!self || self->m_closed) {
            closed = true;
            break;
        }
        reportFinished(pending, goToCart);
        if (m_previewMode == PreviewRun::None) {
            m_goOn = false;
            continue;
        }
        if (!page || page->hidden_in_preview != 0)
            continue;
        const qint64 index = page->index.value_or(0);
        QString failure;
        try {
            co_await changePage(index);
            if (!self || self->m_closed) {
                closed = true;
                break;
            }
            co_await nextFrame();
            co_await KvDelay::wait(800);
            co_await picturesLoaded();
            if (!self || self->m_closed) {
                closed = true;
                break;
            }
            while (pending.size() >= kMaxPendingPreviews) {
                QFuture<QString> oldest = pending.front();
                co_await oldest;
                reportFinished(pending, goToCart);
            }
            if (!self || self->m_closed) {
                closed = true;
                break;
            }
            // The preview is named after the page it shows: a page change
            // that did not land (a stop, a refused page) gives no preview.
            if (m_previewMode != PreviewRun::None && DragDropComposer::indexCurrentPage == index) {
                const std::optional<QFuture<QString>> written = co_await renderPage();
                if (written)
                    pending.push_back(*written);
            } else if (m_previewMode != PreviewRun::None) {
                failure = QStringLiteral("page %1 not shown").arg(index);
            }
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!self || self->m_closed) {
            closed = true;
            break;
        }
        if (!failure.isEmpty())
            logRenderFailure(goToCart, failure);
    }
    QCoro::Task<> finishing = finishWrites(std::move(pending), goToCart);
    co_await std::move(finishing);
    if (closed || !self || self->m_closed)
        co_return;
    if (m_previewMode == PreviewRun::None)
        m_goOn = false;
    m_previewMode = PreviewRun::None;
    m_lowerLayerStale = true;
    refresh();
    if (!m_goOn)
        co_return;
    if (goToCart) {
        const QString archive = co_await createXpsPreview();
        if (!self || self->m_closed)
            co_return;
        co_await callBackAddCartGo(archive);
        co_return;
    }
    co_await openMultipleView();
}

QCoro::Task<std::optional<QFuture<QString>>> ComposerScreen::renderPage()
{
    QPointer<ComposerScreen> self(this);
    co_await nextFrame();
    if (!self || self->m_closed || !m_canvas)
        co_return std::nullopt;
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - renderPage()"));
    const QString folder = m_args.folderProject;
    const qint64 pageIndex = DragDropComposer::indexCurrentPage;
    const std::optional<QString> noText;
    const QString path = co_await AppLocalStorage::getFullPathPreview(pageIndex, folder, noText);
    if (!self || self->m_closed)
        co_return std::nullopt;
    if (path.isEmpty()) {
        KvDataLog::SendCrashlyticsLog(kFile, QStringLiteral("renderPage()"),
                                      QStringLiteral("AppLocalStorage.getFullPathPreview() torna path VUOTO"));
        co_return std::nullopt;
    }
    refresh();
    // The page is captured here, from the view; only the encoding and the
    // write go to the worker.
    QImage image = m_canvas->renderPage(m_canvas->devicePixelRatioF());
    std::function<QImage()> captured = [image = std::move(image)] { return image; };
    const QFuture<QString> written =
        composerpreviews::writePngLater(path, std::move(captured)).then([path](const QString &error) {
            if (error.isEmpty())
                return QString();
            return QString(QStringLiteral("preview not written: ") + path + QStringLiteral(" - ") + error);
        });
    co_return written;
}

QCoro::Task<QString> ComposerScreen::createXpsPreview()
{
    const QString root = ConstantsKv::PathDocumentsStorage;
    const QString folder = composerpreviews::previewFolder(root, m_args.folderProject);
    const QString archive = composerpreviews::archivePath(root, m_args.folderProject);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        co_return QString();
    QString made;
    try {
        made = composerpreviews::packArchive(folder, archive);
    } catch (const std::exception &e) {
        qWarning().noquote() << "createXpsPreview:" << e.what();
    }
    co_await KvDelay::wait(0);
    if (!made.isEmpty()) {
        KvDataLog::start(KvDataLog::CodeLogInfo_FileXpsExists, QStringLiteral("Creazione file XPS Exists - ") + archive,
                         kFile, QStringLiteral("createXpsPreview"));
        co_return made;
    }
    KvDataLog::start(KvDataLog::CodeLogError_NotFileXpsExists,
                     QStringLiteral("Creazione file XPS NOT Exists - ") + archive, kFile,
                     QStringLiteral("createXpsPreview"));
    co_return QString();
}

QCoro::Task<> ComposerScreen::callBackAddCartGo(QString archive)
{
    QCoro::Task<> handOver = m_cart->callBackAddCartGo(std::move(archive));
    co_await std::move(handOver);
}
