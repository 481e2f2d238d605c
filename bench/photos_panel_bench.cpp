// The editor's photo tray: one refresh of the photos panel (use counts,
// filter, order and group labels, the grid model, and a repaint of the rows
// on show) with 100, 1,000 and 5,000 photos and 500 placed photo elements, in
// insertion order and in date order with its group labels.

#include "composer/DragDropComposer.h"
#include "composer/panels/PhotoTray.h"
#include "composer/panels/PhotosPanel.h"
#include "composer/panels/PhotosPanelController.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

namespace {

QTemporaryDir &files()
{
    static QTemporaryDir dir;
    return dir;
}

// Thumbnails as the import makes them; the first rows get real files, the
// rest name files that are never on show.
KvPhotoList tray(int count)
{
    KvPhotoList out;
    out.reserve(size_t(count));
    static const QString months[] = {QStringLiteral("Gennaio 2023"), QStringLiteral("Marzo 2023"),
                                     QStringLiteral("Luglio 2024")};
    for (int i = 0; i < count; ++i) {
        const QString tmb = files().filePath(QStringLiteral("tmb%1.jpg").arg(i));
        if (i < 48 && !QFile::exists(tmb)) {
            QImage image(600, 400, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
            image.save(tmb, "JPG", 85);
        }
        auto p =
            std::make_shared<KvPhoto>(QStringLiteral("guid-%1").arg(i),
                                      files().filePath(QStringLiteral("orig%1.jpg").arg(i)), 6000, 4000, tmb, 600, 400);
        const int month = i % 3;
        if (i % 7 != 0) {
            p->dateByExif = QStringLiteral("%1/%2/%3")
                                .arg(1 + i % 28)
                                .arg(month == 0       ? 1
                                         : month == 1 ? 3
                                                      : 7)
                                .arg(month == 2 ? 2024 : 2023);
            p->tagSortOption_Date = months[month];
        } else {
            p->tagSortOption_Date = QStringLiteral("senza data");
        }
        p->V_O_Q = QStringLiteral("O");
        out.push_back(p);
    }
    return out;
}

void BM_PhotosPanelRefresh(benchmark::State &state)
{
    const int count = int(state.range(0));
    const qint64 order = state.range(1);
    DragDropComposer::resetForTests();
    PhotosPanelController::chooseOrder(order);
    const KvPhotoList photos = tray(count);
    KvPhotoComposerList elements;
    for (int i = 0; i < 500; ++i)
        elements.push_back(std::make_shared<KvPhotoComposer>(*photos[size_t(i % count)]));

    PhotosPanel panel({200, 800, 50});
    panel.show();
    panel.refresh(photos, elements);
    QCoreApplication::processEvents();
    panel.grid()->viewport()->repaint();

    int step = 0;
    for (auto _ : state) {
        // One change between refreshes: a placed photo now holds another one.
        elements[size_t(step % 500)]->kvPhoto.Photo_Guid = photos[size_t((step * 13) % count)]->Photo_Guid;
        ++step;
        panel.refresh(photos, elements);
        panel.grid()->viewport()->repaint();
    }
    state.counters["rows"] = double(panel.controller().gridRows().size());
    state.counters["VmHWM_MB"] = benchPeakMb();
}

} // namespace

BENCHMARK(BM_PhotosPanelRefresh)
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->ArgNames({"photos", "order"})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
