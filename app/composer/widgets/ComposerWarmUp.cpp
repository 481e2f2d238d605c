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

// Between two pieces: the customer's own events come first.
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

std::vector<std::function<void()>> pieces(const ComposerAreas &a)
{
    return {
        [a] {
            ComposerToolbar toolbar(int(a.toolbarHeight), a.leftBarWidth);
            toolbar.resize(int(a.screenWidth), int(a.toolbarHeight));
            drawOffScreen(toolbar);
        },
        [a] {
            ComposerLeftBar bar(int(a.leftBarWidth), int(a.workHeight));
            ComposerLeftBar::Offer offer;
            offer.coverLayouts = offer.pageLayouts = offer.coverBackgrounds = true;
            offer.themes = offer.quotes = offer.designs = true;
            bar.refresh(ComposerLeftBar::entriesFor(offer), ComposerPanel::None, false);
            drawOffScreen(bar);
            ComposerPagingStrip strip(int(a.centralWidth), int(a.footerHeight), int(a.rightBarWidth));
            drawOffScreen(strip);
        },
        [a] {
            QWidget leftPanel;
            QWidget headerBar;
            ComposerStyleHost host;
            host.place(&leftPanel, &headerBar, int(a.leftPanelWidth), int(a.workHeight));
            host.makePanels();
            for (int i = 0; i < host.count(); ++i)
                drawOffScreen(*host.widget(i));
        },
        [a] {
            ComposerCanvas canvas;
            canvas.resize(int(a.pageAreaWidth), int(a.pageAreaHeight));
            drawOffScreen(canvas);
        },
    };
}

bool s_done = false;

void runFrom(std::shared_ptr<std::vector<std::function<void()>>> steps, size_t at, int afterMs)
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
    runFrom(std::make_shared<std::vector<std::function<void()>>>(pieces(areas)), 0, afterMs);
}

} // namespace composerwarmup
