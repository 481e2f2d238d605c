// The import of picked photos into a project folder: 20 JPEGs of 24 MP and
// 20 HEICs of 12 MP, milliseconds per photo and the peak memory of the run,
// next to the same work done by libjpeg-turbo's own tools on the same files
// (djpeg | cjpeg -quality 99 for the stored copy, djpeg -scale 1/4 for the
// thumbnail's decode). The pause between photos is the screen's, not the
// import's, so it takes no part here.
//
//   photo_import_bench [--photos=20] [benchmark flags]

#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/HeifConverter.h"
#include "platform/KvPlatform.h"
#include "services/KvPhotoImport.h"
#include "support/KvImageFixtures.h"
#include "utils/AppLocalStorage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

int g_photos = 20;
QTemporaryDir *g_dir = nullptr;
QStringList g_jpegs;
QStringList g_heics;

// A picture with detail everywhere, so that encoders work as on a photo.
QImage texture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(240, 170, 60));
    p.fillRect(image.rect(), g);
    for (int i = 0; i < 4000; ++i) {
        p.setPen(QPen(QColor::fromRgb(rng.generate()), 1 + rng.bounded(6)));
        p.drawEllipse(QPointF(rng.bounded(width), rng.bounded(height)), rng.bounded(60), rng.bounded(60));
    }
    p.end();
    // Fine grain, as a sensor gives it.
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

void prepare()
{
    if (g_dir)
        return;
    g_dir = new QTemporaryDir;
    const QString jpeg = g_dir->filePath("source.jpg");
    texture(6000, 4000, 7).save(jpeg, "jpeg", 92);
    kvfixtures::addExif(jpeg, QStringLiteral("2024:06:01 12:00:00"), 1);
    const QString heic = g_dir->filePath("source.heic");
    if (!kvfixtures::writeHeic(heic, 4000, 3000, qRgb(90, 140, 200)))
        QFile::remove(heic);
    QDir().mkpath(g_dir->filePath("picked"));
    for (int i = 0; i < g_photos; ++i) {
        const QString j = g_dir->filePath(QStringLiteral("picked/IMG_%1.JPG").arg(1000 + i));
        QFile::copy(jpeg, j);
        g_jpegs << j;
        if (QFile::exists(heic)) {
            const QString h = g_dir->filePath(QStringLiteral("picked/IMG_%1.HEIC").arg(2000 + i));
            QFile::copy(heic, h);
            g_heics << h;
        }
    }
#if defined(__GLIBC__)
    // What the fixtures' encoders freed is not the import's to carry.
    malloc_trim(0);
#endif
}

// CPU seconds (user and system) of this process or of its finished children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Peak resident memory restarts from what the process holds now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void importAll(benchmark::State &state, const QStringList &files)
{
    prepare();
    if (files.isEmpty()) {
        state.SkipWithError("no files to import (this libheif cannot encode HEVC)");
        return;
    }
    double totalMs = 0;
    double cpu = 0;
    double peak = 0;
    double start = 0;
    double growth = 0;
    for (auto _ : state) {
        const QString folder = runTask(AppLocalStorage::createFolderProject());
        resetPeak();
        const double before = benchResidentMb();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : files) {
            const auto result = runTask(KvPhotoImport::importFile(file, folder));
            if (result.kind != KvPhotoImport::FileResult::Kind::Imported)
                state.SkipWithError("a photo was not imported");
        }
        totalMs += double(timer.elapsed());
        cpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
        peak = std::max(peak, benchPeakMb());
        if (benchPeakMb() - before >= growth) {
            growth = benchPeakMb() - before;
            start = before;
        }
        QDir(folder).removeRecursively();
    }
    state.counters["ms_per_photo"] = totalMs / double(state.iterations()) / double(files.size());
    state.counters["cpu_ms_per_photo"] = cpu * 1000 / double(state.iterations()) / double(files.size());
    state.counters["peak_mb"] = peak;
    state.counters["rss_start_mb"] = start;
    state.counters["peak_growth_mb"] = growth;
}

void BM_ImportJpeg24MP(benchmark::State &state)
{
    importAll(state, g_jpegs);
}

void BM_ImportHeic12MP(benchmark::State &state)
{
    importAll(state, g_heics);
}

// The same work by libjpeg-turbo's tools: the pair the JPEG import is held to.
void BM_DjpegCjpegAnchor(benchmark::State &state)
{
    prepare();
    if (QStandardPaths::findExecutable("djpeg").isEmpty() || QStandardPaths::findExecutable("cjpeg").isEmpty()) {
        state.SkipWithError("djpeg/cjpeg not installed (libjpeg-turbo-progs)");
        return;
    }
    const QString out = g_dir->filePath("anchor.jpg");
    double totalMs = 0;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : g_jpegs) {
            const QByteArray in = QFile::encodeName(file);
            const QByteArray command = "djpeg '" + in + "' | cjpeg -quality 99 > '" + QFile::encodeName(out)
                + "' && djpeg -scale 1/4 '" + in + "' > /dev/null";
            if (std::system(command.constData()) != 0)
                state.SkipWithError("djpeg | cjpeg failed");
        }
        totalMs += double(timer.elapsed());
    }
    state.counters["ms_per_photo"] = totalMs / double(state.iterations()) / double(g_jpegs.size());
    state.counters["cpu_ms_per_photo"] =
        (cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) * 1000 / double(state.iterations()) / double(g_jpegs.size());
}

BENCHMARK(BM_DjpegCjpegAnchor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportHeic12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--photos=", 9) == 0)
            g_photos = std::max(1, std::atoi(argv[i] + 9));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    QApplication app(count, args.data());
    QImageReader::setAllocationLimit(1024);
    QTemporaryDir documents;
    KvSettings settings = KvSettings::current();
    settings.documentsFolder = documents.path();
    settings.waitScale = 0;
    KvSettings::setCurrent(settings);
    KvPlatform::install(std::make_unique<HeifConverter>());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
