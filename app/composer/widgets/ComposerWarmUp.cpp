#include "composer/widgets/ComposerWarmUp.h"

#include "composer/ComposerGeometry.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/panels/PhotosPanel.h"
#include "composer/stylePanels/ComposerStyleHost.h"
#include "composer/widgets/ComposerLeftBar.h"
#include "composer/widgets/ComposerPagingStrip.h"
#include "composer/widgets/ComposerToolbar.h"
#include "platform/KvWorkerThreads.h"
#include "utils/KvAsync.h"
#include "utils/KvHandOver.h"
#include "utils/StaticClass.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace composerwarmup {

namespace {

// Between two steps: the customer's own events come first.
constexpr int kGapMs = 30;

// Lays the widget out and draws it into an image, as a frame would: its
// fonts are loaded and its texts shaped.
void drawOffScreen(QWidget &widget)
{
    widget.ensurePolished();
    widget.adjustSize();
    const QSize size = widget.size().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
}

using Step = std::function<void()>;

// A widget made in one step and drawn, then thrown away, in the next: the
// first drawing of a bar or panel (its fonts loaded, its texts shaped) costs
// as much as its making, and each alone stays a short step.
template<class Make>
void madeThenDrawn(std::vector<Step> &steps, Make make)
{
    auto held = std::make_shared<std::unique_ptr<QWidget>>();
    steps.push_back([held, make] { *held = make(); });
    steps.push_back([held] {
        if (*held)
            drawOffScreen(**held);
        held->reset();
    });
}

// The styling panels over a left panel of the editor's size, held from the
// host's making to the last panel's drawing.
struct StylingPanels {
    std::unique_ptr<QWidget> leftPanel;
    std::unique_ptr<QWidget> headerBar;
    ComposerStyleHost *host = nullptr; // a child of leftPanel
};

// The first editor's pictures (its first page's photos, texts and their
// resampled parts, the project read into memory) need memory the process
// has not had before: pages the kernel hands over one at a time, a fault
// each (on a virtual machine tens of microseconds), and pictures of this
// size the C library maps and unmaps one by one until it has seen one let
// go. That made most of what the first opening took beyond the later ones.
// A picture of the size the editor's largest reach (the window's), made and
// let go at once (never touched, so it costs nothing), has the library keep
// smaller pictures, and free room up to twice its size, in the heap: the
// state it reaches after the first editor anyway. The UI thread's heap then
// gets about the room the first page takes (its own picture page by page in
// the first opening): taken by the UI thread without touching it, its pages
// touched by a worker, and given back.
constexpr qsizetype kLargestPictureBytes = 8 * 1024 * 1024;
constexpr qsizetype kRoomBytes = 6 * 1024 * 1024;

int s_roomsPending = 0;

QThreadPool *roomPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return &pool;
}

QCoro::Task<> makeRoomForPictures()
{
    ++s_roomsPending;
    auto room = std::make_shared<QImage>(2048, int(kRoomBytes / (2048 * 4)), QImage::Format_ARGB32);
    uchar *const bits = room->bits();
    const qsizetype bytes = room->sizeInBytes();
    // Named, not a temporary inside co_await (GCC 12). The worker only
    // writes a byte of each page; the picture stays the UI thread's.
    kvhandover::Later<bool> touched = kvhandover::runLater(roomPool(), [room, bits, bytes] {
        KvWorkerThreads::runAsBatchWork();
        for (qsizetype at = 0; at < bytes; at += 4096)
            bits[at] = 0;
        return true;
    });
    co_await touched;
    // Given back on the UI thread, into its own heap.
    room.reset();
    --s_roomsPending;
}

void roomForPictures(std::vector<Step> &steps)
{
    steps.push_back([] {
        const QImage largest(2048, int(kLargestPictureBytes / (2048 * 4)), QImage::Format_ARGB32);
        (void)largest;
    });
    steps.push_back([] { kvLaunch(makeRoomForPictures(), "composerwarmup::makeRoomForPictures"); });
}

// Each step takes a few milliseconds of the UI thread at most: the screen
// on show answers the customer between two of them.
std::vector<Step> pieces(const ComposerAreas &a)
{
    std::vector<Step> steps;
    madeThenDrawn(steps, [a] {
        auto toolbar = std::make_unique<ComposerToolbar>(int(a.toolbarHeight), a.leftBarWidth);
        toolbar->resize(int(a.screenWidth), int(a.toolbarHeight));
        return toolbar;
    });
    madeThenDrawn(steps, [a] {
        auto bar = std::make_unique<ComposerLeftBar>(int(a.leftBarWidth), int(a.workHeight));
        ComposerLeftBar::Offer offer;
        offer.coverLayouts = offer.pageLayouts = offer.coverBackgrounds = true;
        offer.themes = offer.quotes = offer.designs = true;
        bar->refresh(ComposerLeftBar::entriesFor(offer), ComposerPanel::None, false);
        return bar;
    });
    madeThenDrawn(steps, [a] {
        return std::make_unique<ComposerPagingStrip>(int(a.centralWidth), int(a.footerHeight), int(a.rightBarWidth));
    });
    // The panel an editor opens on: the photos, with their sorting choices.
    madeThenDrawn(steps, [a] {
        auto photos =
            std::make_unique<PhotosPanel>(PanelArgs{int(a.leftPanelWidth), int(a.workHeight), int(a.headerBarHeight)});
        photos->refresh(KvPhotoList{}, KvPhotoComposerList{});
        return photos;
    });
    auto styling = std::make_shared<StylingPanels>();
    steps.push_back([styling, a] {
        styling->leftPanel = std::make_unique<QWidget>();
        styling->headerBar = std::make_unique<QWidget>();
        styling->headerBar->resize(int(a.centralWidth), int(a.headerBarHeight));
        styling->host = new ComposerStyleHost;
        styling->host->place(styling->leftPanel.get(), styling->headerBar.get(), int(a.leftPanelWidth),
                             int(a.workHeight));
    });
    // The bar over the page that goes with the photos panel.
    steps.push_back([styling] { styling->host->refresh(ComposerPanel::Photos, false); });
    steps.push_back([styling] {
        if (QWidget *bar = styling->host->headerBarView())
            drawOffScreen(*bar);
    });
    for (const ComposerPanel panel : ComposerStyleHost::kPanels) {
        steps.push_back([styling, panel] { styling->host->makePanel(panel); });
        steps.push_back([styling, panel] { drawOffScreen(*styling->host->makePanel(panel)); });
    }
    steps.push_back([styling] {
        styling->host = nullptr;
        styling->leftPanel.reset();
        styling->headerBar.reset();
    });
    madeThenDrawn(steps, [a] {
        auto canvas = std::make_unique<ComposerCanvas>();
        canvas->resize(int(a.pageAreaWidth), int(a.pageAreaHeight));
        return canvas;
    });
    // The photos' decoder readied on the threads that read them ahead, and
    // a caption in the texts' usual style drawn as the page draws it.
    steps.push_back([] { kvLaunch(ComposerImageStore::instance().readyDecoders(), "composerwarmup::readyDecoders"); });
    steps.push_back([] {
        KvTextComposer caption(QStringLiteral("Didascalia"));
        const QSizeF size(230, 30);
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ElementPainter::paintText(p, caption, size);
    });
    roomForPictures(steps);
    return steps;
}

bool s_done = false;

void runFrom(std::shared_ptr<std::vector<Step>> steps, size_t at, int afterMs)
{
    if (at >= steps->size()) {
        s_done = true;
        return;
    }
    QTimer::singleShot(afterMs, [steps, at] {
        (*steps)[at]();
        runFrom(steps, at + 1, kGapMs);
    });
}

} // namespace

bool isDone()
{
    return s_done && s_roomsPending == 0;
}

void start(QWidget *window, int afterMs)
{
    static bool started = false;
    if (started || !window)
        return;
    started = true;
    const double headerHeight = StaticClass::getHeightHeaderKV(window);
    const ComposerAreas areas = ComposerAreas::measure(window->width(), window->height() - headerHeight);
    runFrom(std::make_shared<std::vector<Step>>(pieces(areas)), 0, afterMs);
}

} // namespace composerwarmup
