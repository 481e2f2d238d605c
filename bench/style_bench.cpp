// The editor's styling side: opening the filters dialog on a 1,200-pixel
// thumbnail until its ten previews are shown (and the preview work alone),
// and one brightness slider tick on a page of 50 photos: the photo written,
// the page's element stack rebuilt and painted, and the undo snapshot.

#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/stylePanels/FiltersDialog.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "utils/KvFilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

namespace {

template <class F>
bool waitFor(F done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QTemporaryDir &files()
{
    static QTemporaryDir dir;
    return dir;
}

QString picture(const QString &name, QSize size, int hue)
{
    const QString path = files().filePath(name);
    if (QFile::exists(path))
        return path;
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(hue % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 240, 200));
    p.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.height() * 0.1, size.height() * 0.1);
    p.end();
    image.save(path, "JPG", 90);
    return path;
}

KvPhotoComposerPtr selectedPhotoWithThumbnail()
{
    DragDropComposer::resetForTests();
    auto photo = std::make_shared<KvPhotoComposer>();
    photo->GuIdInComposer = QStringLiteral("photo");
    photo->kvPhoto.FullPath_TMB = picture(QStringLiteral("tmb1200.jpg"), QSize(1200, 800), 20);
    DragDropComposer::selectedElementComposer = photo;
    return photo;
}

void BM_FiltersDialogOpen(benchmark::State &state)
{
    const KvPhotoComposerPtr photo = selectedPhotoWithThumbnail();
    QWidget window;
    window.resize(1440, 900);
    window.show();
    for (auto _ : state) {
        auto *dialog = new FiltersDialog(photo->kvPhoto.FullPath_TMB, &window);
        dialog->open();
        if (!waitFor([&] { return dialog->previewsReady(); }, 20000)) {
            state.SkipWithError("the previews did not come");
            break;
        }
        dialog->repaint();
        state.PauseTiming();
        dialog->reject();
        delete dialog;
        state.ResumeTiming();
    }
}

void BM_FilterPreviewsOnly(benchmark::State &state)
{
    const KvPhotoComposerPtr photo = selectedPhotoWithThumbnail();
    QStringList tags{QStringLiteral("NO")};
    for (const FilterModel &f : KvFilter::GetFilterList())
        tags << f.filterTag;
    for (auto _ : state) {
        FiltersDialog::Previews p = FiltersDialog::computePreviews(photo->kvPhoto.FullPath_TMB, tags, 140, QSize(504, 315));
        benchmark::DoNotOptimize(p);
    }
}

void fiftyPhotos()
{
    DragDropComposer::resetForTests();
    auto page = std::make_shared<ComposerPageModel>();
    page->index = 0;
    page->page_type = 1;
    page->width = 3600;
    page->height = 2400;
    DragDropComposer::listPagesComposer->push_back(page);
    for (int i = 0; i < 50; ++i) {
        auto e = std::make_shared<KvPhotoComposer>();
        e->GuIdInComposer = QStringLiteral("photo-%1").arg(i);
        e->kvPhoto.FullPath_TMB = picture(QStringLiteral("tmb%1.jpg").arg(i), QSize(600, 400), i * 37);
        e->kvPhoto.WidthPhoto_TMB = 600;
        e->kvPhoto.HeightPhoto_TMB = 400;
        e->kvPhoto.WidthPhoto_ORIG = 6000;
        e->kvPhoto.HeightPhoto_ORIG = 4000;
        e->left = 20 + (i % 10) * 95;
        e->top = 20 + (i / 10) * 110;
        e->width = 150;
        e->height = 100;
        e->zindex = i;
        DragDropComposer::listPhotoComposerInPage->push_back(e);
    }
}

void BM_BrightnessSliderTick(benchmark::State &state)
{
    fiftyPhotos();
    ComposerImageStore::instance().resetForTests();
    const ComposerPagePtr page = DragDropComposer::listPagesComposer->at(0);
    ComposerCanvas canvas;
    ComposerCanvas::Context c;
    c.areaWidth = 1080;
    c.areaHeight = 690;
    c.fit = PageFit::compute(*page, c.areaWidth, c.areaHeight, nullptr, nullptr);
    c.window = QSizeF(1440, 900);
    canvas.setContext(c);
    DragDropComposer::scalePageComposer = c.fit.scale;
    canvas.rebuildLowerLayer();
    canvas.rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    QImage target(1080, 690, QImage::Format_ARGB32_Premultiplied);

    // The editor's road for a change reported by a panel: the element stack
    // rebuilt on the next turn, the canvas updated, then the undo snapshot.
    bool done = false;
    const KvPhotoComposerPtr photo = DragDropComposer::listPhotoComposerInPage->at(25);
    KvElementPropertiesController controller([&](const KvElementComposerPtr &element, int) {
        DragDropComposer::repaintElementsInPage(element, [&](const KvElementStack &stack, bool) {
            canvas.rebuildLowerLayer();
            canvas.rebuildFreeLayer(stack);
            StaticFunctionComposer::SaveProjectArgs args;
            args.undo = true;
            args.folderName = QStringLiteral("bench");
            args.photos = DragDropComposer::listKvPhoto;
            benchRun(StaticFunctionComposer::SaveProject(std::move(args)));
            done = true;
        });
    });
    DragDropComposer::selectedElementComposer = photo;
    controller.OnSelected(photo);
    double value = 0;
    for (auto _ : state) {
        done = false;
        value = value >= 9.5 ? -9.5 : value + 0.5; // a new value each tick
        controller.setBrightness(value);
        if (!waitFor([&] { return done; }, 20000)) {
            state.SkipWithError("the page was not redrawn");
            break;
        }
        QPainter p(&target);
        canvas.scene()->render(&p, QRectF(0, 0, target.width(), target.height()), canvas.sceneRect());
    }
    state.counters["snapshots"] = double(DragDropComposer::listUndoRedo.size());
}

} // namespace

BENCHMARK(BM_FiltersDialogOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPreviewsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessSliderTick)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
