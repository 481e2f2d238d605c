// The filters dialog: opening it on a 1,200-pixel thumbnail until its ten
// previews are shown, and the preview work alone.

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/FiltersDialog.h"
#include "utils/KvFilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "BenchTimedApplication.h"
#include "BenchUtil.h"

namespace {

// The selected photo, with a 1,200 x 800 thumbnail.
KvPhotoComposerPtr selectedPhoto(const QTemporaryDir &dir)
{
    DragDropComposer::resetForTests();
    const QString path = dir.filePath(QStringLiteral("tmb1200.jpg"));
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(0x9C, 0xD4, 0xF0));
    sky.setColorAt(1, QColor(0x2E, 0x86, 0xAB));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(255, 240, 200));
    p.drawEllipse(QPointF(840, 240), 80, 80);
    p.end();
    image.save(path, "JPG", 90);
    auto photo = std::make_shared<KvPhotoComposer>();
    photo->GuIdInComposer = QStringLiteral("photo");
    photo->kvPhoto.FullPath_TMB = path;
    DragDropComposer::selectedElementComposer = photo;
    return photo;
}

// The time until the previews are shown, and the UI thread's share of it:
// the opening (building and showing the dialog, up to the first return to
// the event loop), the longest event after it, and all of its work together
// (the previews are made on a worker meanwhile).
void BM_FiltersDialogOpen(benchmark::State &state)
{
    QTemporaryDir dir;
    const KvPhotoComposerPtr photo = selectedPhoto(dir);
    QWidget window;
    window.resize(1440, 900);
    window.show();
    std::vector<double> opening, longest, busy;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        auto *dialog = new FiltersDialog(photo->kvPhoto.FullPath_TMB, &window);
        QEventLoop loop;
        QObject::connect(dialog, &FiltersDialog::previewsComputed, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        dialog->open();
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        timedApp()->startTiming();
        loop.exec();
        if (!dialog->previewsReady()) {
            timedApp()->stopTiming();
            state.SkipWithError("the previews did not come");
            delete dialog;
            break;
        }
        timer.start();
        dialog->repaint();
        const double repaintMs = double(timer.nsecsElapsed()) / 1e6;
        timedApp()->stopTiming();
        opening.push_back(openMs);
        longest.push_back(std::max(timedApp()->longestMs(), repaintMs));
        busy.push_back(openMs + timedApp()->busyMs() + repaintMs);
        state.PauseTiming();
        dialog->reject();
        delete dialog;
        state.ResumeTiming();
    }
    benchReportSpread(state, "ui_opening_ms", opening);
    benchReportSpread(state, "ui_longest_step_after_ms", longest);
    benchReportSpread(state, "ui_busy_ms", busy);
}

void BM_FilterPreviewsOnly(benchmark::State &state)
{
    QTemporaryDir dir;
    const KvPhotoComposerPtr photo = selectedPhoto(dir);
    QStringList tags{QStringLiteral("NO")};
    for (const FilterModel &f : KvFilter::GetFilterList())
        tags << f.filterTag;
    for (auto _ : state) {
        FiltersDialog::Previews p =
            FiltersDialog::computePreviews(photo->kvPhoto.FullPath_TMB, tags, 140, QSize(504, 315));
        benchmark::DoNotOptimize(p);
    }
}

} // namespace

BENCHMARK(BM_FiltersDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FilterPreviewsOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
