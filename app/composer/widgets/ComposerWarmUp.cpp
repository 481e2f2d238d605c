#include "composer/widgets/ComposerWarmUp.h"

#include "composer/ComposerGeometry.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/stylePanels/ComposerStyleHost.h"
#include "composer/widgets/ComposerLeftBar.h"
#include "composer/widgets/ComposerPagingStrip.h"
#include "composer/widgets/ComposerToolbar.h"
#include "utils/StaticClass.h"

#include <QImage>
#include <QPointer>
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
    auto styling = std::make_shared<StylingPanels>();
    steps.push_back([styling, a] {
        styling->leftPanel = std::make_unique<QWidget>();
        styling->headerBar = std::make_unique<QWidget>();
        styling->host = new ComposerStyleHost;
        styling->host->place(styling->leftPanel.get(), styling->headerBar.get(), int(a.leftPanelWidth),
                             int(a.workHeight));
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
    return s_done;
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
