#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>
#include <unistd.h>

// Project store: a save against a large project list, and the export and
// import of a project folder of photos (its size in megabytes is the
// argument; --export_mb=N on the command line replaces the default 64).
//   build/bin/project_store_bench --export_mb=1024

namespace {

qint64 g_exportMb = 64;

void useDocuments(const QString &path)
{
    KvSettings::resetForTests();
    KvSettings s = KvSettings::current();
    s.documentsFolder = path;
    KvSettings::setCurrent(s);
    ConstantsKv::resetForTests();
    KvKeyValueStore::resetForTests();
    DragDropComposer::resetForTests();
}

ComposerPageList makePages(int count, const QString &folder)
{
    ComposerPageList pages;
    for (int i = 0; i < count; ++i) {
        auto page = std::make_shared<ComposerPageModel>();
        page->index = i;
        page->page_type = i == 0 ? 0 : 1;
        page->width = 2480;
        page->height = 3508;
        page->elements = std::make_shared<LayoutOfPage>();
        page->elements->element_background = folder + QStringLiteral("/bg.jpg");
        page->elements->photos = std::make_shared<ElmentDimensionList>();
        for (int b = 0; b < 3; ++b) {
            auto box = std::make_shared<ElmentDimension>();
            box->top = 100 * b;
            box->left = 50;
            box->width = 800;
            box->height = 600;
            box->GuIdInComposer = QStringLiteral("e%1_%2").arg(i).arg(b);
            page->elements->photos->push_back(box);
        }
        pages.push_back(page);
    }
    return pages;
}

void fillEditor(int pages, const QString &folder)
{
    *DragDropComposer::listPagesComposer = makePages(pages, folder);
    *DragDropComposer::listFullPagesComposer = makePages(pages, folder);
    DragDropComposer::listPhotoComposerInPage->clear();
    for (int i = 0; i < pages; ++i)
        for (int b = 0; b < 3; ++b) {
            KvPhoto photo(QStringLiteral("g%1_%2").arg(i).arg(b),
                          folder + QStringLiteral("/IMG_%1_%2.jpg").arg(i).arg(b), 6000, 4000,
                          folder + QStringLiteral("/IMG_%1_%2_tmb.jpg").arg(i).arg(b), 300, 200);
            auto e = std::make_shared<KvPhotoComposer>(photo);
            e->GuIdInComposer = QStringLiteral("e%1_%2").arg(i).arg(b);
            e->indexPageContained = i;
            e->inLayout = 1;
            e->width = 800;
            e->height = 600;
            DragDropComposer::listPhotoComposerInPage->push_back(e);
        }
}

QCoro::Task<bool> save(const QString &folder, bool undo = false)
{
    StaticFunctionComposer::SaveProjectArgs args;
    args.undo = undo;
    args.projectName = QStringLiteral("Bench");
    args.folderName = folder;
    args.photos = std::make_shared<KvPhotoList>();
    args.wCopComposer = 500.0;
    args.hCopComposer = 350.0;
    args.wPageComposer = 500.0;
    args.hPageComposer = 350.0;
    return StaticFunctionComposer::SaveProject(std::move(args));
}

// Writes `bytes` to a new file beside `target`, flushes it to the disk and
// renames it over `target`: what any atomic save of those bytes costs.
bool writeFsyncRename(const QByteArray &bytes, const QString &target)
{
    const std::string tmp = (target + QStringLiteral(".anchor")).toStdString();
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok && ::rename(tmp.c_str(), target.toStdString().c_str()) == 0;
}

// Saving one project while the list holds 50 projects of 40 pages each,
// beside the anchor: the same bytes written, flushed and renamed in the same
// run. x_anchor is the save's time over the anchor's; peak_MB is how far the
// process's peak memory rose above what was alive before the saves (base_MB,
// the stored list included), list_MB the size of the list, x_list their ratio.
void BM_SaveProjectInLargeList(benchmark::State &state)
{
    QTemporaryDir docs;
    useDocuments(docs.path());
    for (int p = 0; p < 50; ++p) {
        fillEditor(40, QStringLiteral("/docs/P%1").arg(p));
        benchRun(save(QStringLiteral("P%1").arg(p)));
    }
    fillEditor(40, QStringLiteral("/docs/P7"));
    benchRun(save(QStringLiteral("P7"))); // every stored text read once, as after any earlier save
    const QString storePath = docs.filePath(QStringLiteral("kelvora_project_list"));
    // Freed memory goes back to the system first, so the baseline is what is
    // alive (the store's list among it) and the peak shows what a save adds.
    malloc_trim(0);
    benchResetPeak();
    const double before = benchResidentMb();
    double saveSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!benchRun(save(QStringLiteral("P7"))))
            state.SkipWithError("the save failed");
        saveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double peak = benchPeakMb() - before;
    QFile store(storePath);
    store.open(QIODevice::ReadOnly);
    const QByteArray bytes = store.readAll();
    store.close();
    std::vector<double> anchor;
    for (int i = 0; i < 15; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!writeFsyncRename(bytes, docs.filePath(QStringLiteral("anchor_copy"))))
            state.SkipWithError("the anchor could not write");
        anchor.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(anchor.begin(), anchor.end());
    const double anchorMs = anchor[anchor.size() / 2] * 1000.0;
    const double saveMs = saveSeconds * 1000.0 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double listMb = double(bytes.size()) / 1024.0 / 1024.0;
    state.counters["list_MB"] = listMb;
    state.counters["anchor_ms"] = anchorMs;
    state.counters["x_anchor"] = saveMs / anchorMs;
    state.counters["peak_MB"] = peak;
    state.counters["base_MB"] = before;
    state.counters["x_list"] = peak / listMb;
}
BENCHMARK(BM_SaveProjectInLargeList)->Unit(benchmark::kMillisecond)->UseRealTime();

// An undo snapshot of a 40-page project.
void BM_UndoSnapshot(benchmark::State &state)
{
    QTemporaryDir docs;
    useDocuments(docs.path());
    fillEditor(40, QStringLiteral("/docs/P1"));
    int n = 0;
    for (auto _ : state) {
        DragDropComposer::listPhotoComposerInPage->at(0)->top = ++n; // a real edit each time
        benchRun(save(QStringLiteral("P1"), true));
    }
    state.counters["VmHWM_MB"] = benchPeakMb();
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

// Export then import of a project folder holding `export_mb` megabytes of
// photos in 8 MB files. Peak memory must not grow with the folder.
void BM_ExportImportFolder(benchmark::State &state)
{
    QTemporaryDir docs;
    QTemporaryDir out;
    useDocuments(docs.path());
    const QString root = benchRun(AppLocalStorage::createFolderRoot());
    const QString folder = root + QStringLiteral("P1");
    QDir().mkpath(folder + QStringLiteral("/preview"));
    const qint64 fileMb = 8;
    const qint64 files = std::max<qint64>(1, state.range(0) / fileMb);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 f = 0; f < files; ++f) {
        QFile photo(folder + QStringLiteral("/IMG_%1.jpg").arg(f));
        photo.open(QIODevice::WriteOnly);
        for (qint64 m = 0; m < fileMb; ++m) {
            // Random bytes, as compressed photos are: deflate gains nothing.
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            photo.write(chunk);
        }
    }
    fillEditor(4, folder);
    benchRun(save(QStringLiteral("P1")));
    const auto project = benchRun(StaticFunctionComposer::LoadProject(QStringLiteral("P1")));
    auto dialogs = std::make_unique<FakeFileDialogs>();
    FakeFileDialogs *fake = dialogs.get();
    KvPlatform::install(std::move(dialogs));
    const double before = benchPeakMb();
    for (auto _ : state) {
        const QString archive = out.filePath(QStringLiteral("bench.kvs"));
        fake->saveAnswers << archive;
        const QString exported = benchRun(StaticFunctionComposer::ExportProject(QStringLiteral("bench"), *project));
        if (!exported.startsWith(QLatin1Char('#')))
            state.SkipWithError("export failed");
        fake->openAnswers << archive;
        const QString imported = benchRun(StaticFunctionComposer::ImportProject());
        if (!imported.isEmpty())
            state.SkipWithError("import failed");
    }
    state.counters["folder_MB"] = double(files * fileMb);
    state.counters["VmHWM_before_MB"] = before;
    state.counters["VmHWM_MB"] = benchPeakMb();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--export_mb=", 12) == 0)
            g_exportMb = std::max<qint64>(8, std::atoll(argv[i] + 12));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    QCoreApplication app(count, args.data());
    KvDelay::setScale(0);
    KvPlatform::resetForTests();
    benchmark::RegisterBenchmark("BM_ExportImportFolder", BM_ExportImportFolder)
        ->Arg(g_exportMb)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
