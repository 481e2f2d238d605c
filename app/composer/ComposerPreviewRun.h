#pragma once

#include "composer/ComposerPreviews.h"
#include "composer/PreviewRun.h"
#include "utils/KvHandOver.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class ComposerCanvas;
class ComposerScreen;

namespace previewrunwait {

// Waits for `signal` of `sender`, at most `bound`: true when it came. The
// caller is resumed once, by one timer of its own, in a later turn of the
// event loop (never inside the emission, a paint for instance). Awaiting
// the signal with QCoro's own timeout instead resumes the caller a second
// time, its frame already freed, when the signal comes in the same turn as
// the timeout: the preview run's coroutines are then corrupted and the run
// waits for good.
template <class Sender, class Signal>
QCoro::Task<bool> signalWithin(Sender *sender, Signal signal, std::chrono::milliseconds bound)
{
    QTimer wake;
    wake.setSingleShot(true);
    bool came = false;
    // Tied to the timer, so it goes with this frame; an emission on another
    // thread is queued to the timer and dropped with it.
    const auto arrived = [&wake, &came] {
        came = true;
        wake.start(0);
    };
    if (sender)
        QObject::connect(sender, signal, &wake, arrived);
    wake.start(sender ? bound : std::chrono::milliseconds(0));
    co_await wake;
    const bool result = came;
    co_return result;
}

} // namespace previewrunwait

class ComposerPageModel;
using ComposerPagePtr = std::shared_ptr<ComposerPageModel>;

// The editor's preview run: every page shown in turn and captured to its
// preview file, then either packed into the preview archive for the cart or
// shown in the page overview. It also renders the texts' pictures, which
// every page change and the run itself need.
//
// The UI thread only shows, waits and captures: encoding, writing, the
// archive and the overview's pictures run on workers, so the editor answers
// within a frame throughout.
class ComposerPreviewRun : public QObject {
    Q_OBJECT
public:
    explicit ComposerPreviewRun(ComposerScreen &editor);
    ~ComposerPreviewRun() override;

    PreviewRun previewMode() const { return m_previewMode; }
    // A run is walking the pages (or finishing): its page changes are no
    // edits of the customer and save nothing.
    bool walking() const { return m_walking; }
    // Renders every visible page to a PNG preview, then either packs them
    // and hands the project to the cart, or opens the page overview.
    QCoro::Task<> goToMultipleView(bool goToCart);
    // Stops a run before its next page.
    void stopPreview();
    // The customer stays with the work from a road taken over the overview
    // ("NO" to leaving it): the editor comes back on the page it was left on.
    void backToThePageLeft();
    // The progress text of a run.
    QString getTextWaitForRenderPage() const;
    // Renders the texts of page `pageIndex` to their PNG files, painted from
    // the model (the page need not be on screen). During a run the pictures
    // are finished while the run goes on; the run waits for them before it
    // ends.
    QCoro::Task<> renderTextOfPage(qint64 pageIndex);
    // Captures the current page and starts writing its preview on a worker:
    // the pending write (its error text, empty when written), or none when
    // nothing was captured.
    QCoro::Task<std::optional<composerpreviews::PreviewWrite>> renderPage();
    // Copies the page previews for the cart line `lineId` and packs them into
    // its archive; the archive's path, or the empty text when there is none.
    QCoro::Task<QString> createXpsPreview(QString lineId);
    // The page overview over the fresh previews; the page to show on return.
    QCoro::Task<> openMultipleView();

private:
    bool closed() const;
    // Shows the progress and the page again.
    void redraw();
    // Shows page `index` and captures it, while the pictures of the page
    // after it (`next`) are read on workers: the failure to report (empty
    // when none), or none when the editor went away or closed meanwhile.
    QCoro::Task<std::optional<QString>> showAndCapture(qint64 index, ComposerPagePtr next,
                                                       QCoro::Task<> &picturesOfNext);
    // Waits for the text pictures the run's page changes started.
    QCoro::Task<> textsWritten();
    // Removes the editor's earlier previews and what no cart line holds.
    QCoro::Task<> cleanPreviews(bool goToCart);
    // Copies and packs the previews for a new cart line and hands it over.
    QCoro::Task<> packForTheCart();

    ComposerScreen &m_editor;
    PreviewRun m_previewMode = PreviewRun::None;
    bool m_goOn = false;
    bool m_goToCart = false;
    bool m_walking = false;
    // The run's preview writes still going on, in page order.
    std::deque<composerpreviews::PreviewWrite> m_pending;
    // The text pictures started by the run's page changes, still to land.
    std::vector<QCoro::Task<>> m_textWrites;
    // A blank page made on a worker for the next capture, and the page size
    // and pixel ratio it was made for.
    struct PreparedBlank {
        kvhandover::Later<QImage> image;
        QSizeF size;
        qreal ratio = 0;
    };
    std::optional<PreparedBlank> m_nextBlank;
    // The page overview the run awaits: the navigator keeps an awaited
    // screen, so it goes with the run (an editor closed beneath a new home).
    QPointer<QWidget> m_overview;
    // The page shown when the overview's run started, and whether the
    // overview closes back to it rather than on the run's last page.
    qint64 m_pageLeft = 0;
    bool m_backToPageLeft = false;
    QImage takePreparedBlank(const QSizeF &size, qreal ratio);
    QCoro::Task<std::optional<QImage>> captureInBands();
    // The view whose page is captured, in the next turn of the event loop;
    // none once the run is stopped or the editor gone.
    QCoro::Task<ComposerCanvas *> nextCaptureTurn();
};
