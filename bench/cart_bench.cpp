#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/upload/KvUploadRun.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "BenchUtil.h"

// The cart store: one merge (read the stored cart, place the line, write the
// cart) against a cart of 5 photo books of 100 pages with 400 photos each
// and a prints line, and a prints order joined into a prints line of
// growing size (the time per photo must stay flat).
//
// BM_MergeIntoHeldCart / BM_AnchorWriteStoreOnce: a prints order joined into
// the cart of the running application (read once, then held), beside the
// atomic write of the same store bytes once. BM_UploadMarks: the upload's
// results for the photos of that cart's prints line, stored one photo at a
// time as the upload does; "written_bytes" is what the process wrote
// meanwhile (/proc/self/io).
//
// BM_JoinHeldCart/0 (an edited book) and /1 (a new prints order of 50
// photos): each iteration joins a different order into the held cart of 5
// books and 2,000 prints, and beside each join (off the clock) the store's
// bytes as they stand are written once, atomically, as the anchor. The
// counter "x_anchor" is the joins' time over the anchors' time, iteration by
// iteration in the same run: the target is at most 1.5.
//
// BM_WholeCartChange: one change that hands every line of the cart to the
// caller (the prints format change does), on carts of 2,005 and 12,005
// lines of 2 photos each, both in the same iteration, each beside its
// anchor (the store's bytes written once, atomically). Linear when
// "ms_per_MB" is the same for both: the target is the larger cart's at most
// 1.2 times the smaller's ("x_per_MB", median of the repetitions); above
// it the program ends with status 1.

namespace {

KvPhotoPtr benchPhoto(const QString &id, qint64 copies)
{
    auto p =
        std::make_shared<KvPhoto>(id, QStringLiteral("/docs/photos/IMG_") + id + QStringLiteral(".jpg"), 6000, 4000,
                                  QStringLiteral("/docs/photos/IMG_") + id + QStringLiteral("_TMB.jpg"), 300, 200);
    p->n_copy = copies;
    p->AreaCrop = KvAreaCrop(0.1, 0.05, 0.8, 0.7);
    return p;
}

ModelItemPreOrderPtr book(int n)
{
    ProductVariationsModel variant;
    variant.idProduct = 1011;
    variant.photoType = 3;
    variant.cover = 1;
    ProductDetailsModel product;
    product.description = QStringLiteral("Fotolibro");
    auto project = std::make_shared<ProjectComposerModel>();
    project->kvFolderProject = QStringLiteral("2026121410%1").arg(n);
    project->projectName = QStringLiteral("Libro %1").arg(n);
    for (int page = 0; page < 100; ++page) {
        auto p = std::make_shared<ComposerPageModel>();
        p->index = page;
        p->page_type = page == 0 ? 0 : 1;
        p->width = 2480;
        p->height = 3508;
        project->listFullPagesComposer->push_back(p);
        project->listPagesComposer->push_back(p);
    }
    auto line = ModelItemPreOrder::make({.kvFullVersion = QStringLiteral("1.0"),
                                         .product = product,
                                         .variant = variant,
                                         .pages = 99,
                                         .composerCopies = 1,
                                         .project = project,
                                         .guidInPreOrder = QStringLiteral("book-%1").arg(n)});
    for (int i = 0; i < 400; ++i) {
        const KvPhotoPtr photo = benchPhoto(QStringLiteral("b%1_%2").arg(n).arg(i), 1);
        auto element = std::make_shared<KvPhotoComposer>(*photo);
        element->indexPageContained = i / 4;
        element->width = 800;
        element->height = 600;
        project->listPhotoComposerInPage->push_back(element);
        project->kvPhotoList->push_back(photo);
        line->kv_photos->push_back(photo);
    }
    return line;
}

ModelItemPreOrderPtr prints(int photos, int offset, const std::optional<QString> &id)
{
    ProductVariationsModel variant;
    variant.idProduct = 2011;
    variant.photoType = 1;
    variant.pageWidth = 152;
    variant.pageHeight = 102;
    auto line = ModelItemPreOrder::make({.kvFullVersion = QStringLiteral("1.0"), .variant = variant, .guidInPreOrder = id});
    for (int i = 0; i < photos; ++i)
        line->kv_photos->push_back(benchPhoto(QStringLiteral("p%1").arg(offset + i), 2));
    return line;
}

struct Docs {
    QTemporaryDir dir;
    Docs()
    {
        KvSettings::resetForTests();
        KvSettings s = KvSettings::current();
        s.documentsFolder = dir.path();
        KvSettings::setCurrent(s);
        ConstantsKv::resetForTests();
        AppLocalStorage::resetForTests();
        KvCartService::resetForTests();
    }
    double storeMb() const { return double(QFile(dir.filePath(AppLocalStorage::storage)).size()) / 1024.0 / 1024.0; }
};

void storeCart(int printsPhotos)
{
    KvCartRules::Cart cart;
    for (int n = 0; n < 5; ++n)
        cart.push_back(book(n));
    cart.push_back(prints(printsPhotos, 0, QStringLiteral("prints")));
    benchRun(AppLocalStorage::setListPreOrders(cart));
}

// An edited photo book comes back from the editor and replaces itself.
void BM_MergeEditedBook(benchmark::State &state)
{
    Docs docs;
    storeCart(2000);
    const ModelItemPreOrderPtr edited = book(3);
    for (auto _ : state) {
        const KvCartService::Outcome outcome = benchRun(KvCartService::instance().merge(edited));
        if (!outcome.stored)
            state.SkipWithError("not stored");
    }
    state.counters["bytes_written"] = docs.storeMb() * 1024.0 * 1024.0;
    state.counters["VmHWM_MB"] = benchPeakMb();
}
BENCHMARK(BM_MergeEditedBook)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A prints order of the same format, half of its photos already in the
// line, joined into a prints line of `range(0)` photos beside the books.
void BM_MergePrintsOrder(benchmark::State &state)
{
    Docs docs;
    const int size = int(state.range(0));
    storeCart(size);
    const ModelItemPreOrderPtr order = prints(size, size / 2, std::nullopt);
    for (auto _ : state) {
        state.PauseTiming();
        storeCart(size); // each join starts from the same cart
        state.ResumeTiming();
        benchRun(KvCartService::instance().merge(order));
    }
    state.counters["photos_after"] = double(KvCartService::instance().lines().back()->kv_photos->size());
    state.counters["bytes_written"] = docs.storeMb() * 1024.0 * 1024.0;
    state.counters["VmHWM_MB"] = benchPeakMb();
}
BENCHMARK(BM_MergePrintsOrder)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// Bytes this process has handed to write() so far (/proc/self/io "wchar").
qint64 cartBenchWrittenBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

// A prints order of the same format (half of its photos already in the
// line) joined into the held cart of 5 books and 2,000 prints: each join
// after the first leaves the cart as it found it.
void BM_MergeIntoHeldCart(benchmark::State &state)
{
    Docs docs;
    storeCart(2000);
    benchRun(KvCartService::instance().reload());
    const ModelItemPreOrderPtr order = prints(2000, 1000, std::nullopt);
    benchRun(KvCartService::instance().merge(order));
    for (auto _ : state) {
        if (!benchRun(KvCartService::instance().merge(order)).stored)
            state.SkipWithError("not stored");
    }
    state.counters["store_MB"] = docs.storeMb();
}
BENCHMARK(BM_MergeIntoHeldCart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The anchor: the same store's bytes written once, atomically.
void BM_AnchorWriteStoreOnce(benchmark::State &state)
{
    Docs docs;
    storeCart(2000);
    benchRun(KvCartService::instance().reload());
    benchRun(KvCartService::instance().merge(prints(2000, 1000, std::nullopt)));
    QFile stored(docs.dir.filePath(AppLocalStorage::storage));
    if (!stored.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no store");
        return;
    }
    const QByteArray bytes = stored.readAll();
    const QString target = docs.dir.filePath(QStringLiteral("anchor_store"));
    for (auto _ : state)
        if (!KvFiles::writeAtomic(target, bytes))
            state.SkipWithError("not written");
    state.counters["store_MB"] = double(bytes.size()) / 1024.0 / 1024.0;
}
BENCHMARK(BM_AnchorWriteStoreOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Milliseconds since `start`.
double cartBenchMsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The store's bytes as they stand, written once atomically beside it: the
// anchor of the joins. Its time in milliseconds; negative when it failed.
double cartBenchAnchorMs(const Docs &docs)
{
    QFile stored(docs.dir.filePath(AppLocalStorage::storage));
    if (!stored.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = stored.readAll();
    const auto start = std::chrono::steady_clock::now();
    if (!KvFiles::writeAtomic(docs.dir.filePath(QStringLiteral("anchor_store")), bytes))
        return -1;
    return cartBenchMsSince(start);
}

// Book 3 as the editor gives it back after edit number `n`: its name, one
// element's place and one photo's crop changed, so that no two joins store
// the same bytes.
ModelItemPreOrderPtr editedBook(int n)
{
    ModelItemPreOrderPtr line = book(3);
    auto &project = *line->project_composer_model;
    project.projectName = QStringLiteral("Libro 3, modifica %1").arg(n);
    KvPhotoComposer &element = *(*project.listPhotoComposerInPage)[size_t(n % 400)];
    element.left = 10.0 + n;
    element.kvPhoto.AreaCrop = KvAreaCrop(0.1 + 0.0001 * n, 0.05, 0.8, 0.7);
    return line;
}

// Edited books (range(0) 0) or new prints orders of 50 photos of the prints
// line's format (range(0) 1), a different one each iteration, joined into
// the held cart; see the header comment for "x_anchor".
void BM_JoinHeldCart(benchmark::State &state)
{
    const bool books = state.range(0) == 0;
    state.SetLabel(books ? "edited 100-page book" : "new 50-photo prints order");
    Docs docs;
    storeCart(2000);
    benchRun(KvCartService::instance().reload());
    std::vector<double> joinMs;
    std::vector<double> anchorMs;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ModelItemPreOrderPtr order = books ? editedBook(n) : prints(50, 100000 + 50 * n, std::nullopt);
        ++n;
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        const KvCartService::Outcome joined = benchRun(KvCartService::instance().merge(order));
        state.PauseTiming();
        joinMs.push_back(cartBenchMsSince(start));
        if (!joined.stored)
            state.SkipWithError("not stored");
        anchorMs.push_back(cartBenchAnchorMs(docs));
        if (!books) {
            // The prints line goes back to its 2,000 photos, so that every
            // join meets the same store.
            const auto trim = [](ModelItemPreOrder &line) { line.kv_photos->resize(2000); };
            benchRun(KvCartService::instance().updateLine(QStringLiteral("prints"), trim));
        }
        state.ResumeTiming();
    }
    double joins = 0;
    double anchors = 0;
    for (size_t i = 0; i < joinMs.size(); ++i) {
        joins += joinMs[i];
        anchors += anchorMs[i];
    }
    state.counters["join_ms"] = joins / double(joinMs.size());
    state.counters["anchor_ms"] = anchors / double(anchorMs.size());
    state.counters["x_anchor"] = anchors > 0 ? joins / anchors : 0;
    state.counters["store_MB"] = docs.storeMb();
}
BENCHMARK(BM_JoinHeldCart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// `lines` prints lines of 2 photos, each of its own format.
void storeTwoPhotoLines(int lines)
{
    KvCartRules::Cart cart;
    for (int i = 0; i < lines; ++i) {
        auto line = prints(2, 2 * i, QStringLiteral("line-%1").arg(i));
        line->product_variation.idProduct = 5000 + i;
        cart.push_back(line);
    }
    benchRun(AppLocalStorage::setListPreOrders(cart));
}

// The prints format change of the first line of the held cart, as the
// format dialog makes it: the line is handed every line of the cart and
// replaces one. Each call switches between two formats; false when the
// change was not stored.
struct FormatChange {
    qint64 from = 5000;
    bool operator()()
    {
        const qint64 to = from == 5000 ? 4999 : 5000;
        std::function<bool(KvCartRules::Cart &)> change = [from = from, to](KvCartRules::Cart &cart) {
            for (ModelItemPreOrderPtr &line : cart) {
                if (!line || line->product_variation.idProduct.value_or(0) != from)
                    continue;
                ModelItemPreOrderPtr replaced = KvCartRules::copyOf(*line);
                replaced->product_variation.idProduct = to;
                for (const KvPhotoPtr &photo : *replaced->kv_photos) {
                    photo->AreaCrop.reset();
                    photo->photo_id = 0;
                }
                line = replaced;
                return true;
            }
            return false;
        };
        from = to;
        return benchRun(KvCartService::instance().change(std::move(change))).stored;
    }
};

// The whole-cart change on a cart of `lines` lines: `changes` timed
// changes, and beside each (off the clock) the anchor, the store's bytes
// written once atomically; the figures are added to `figures`.
struct WholeCartFigures {
    std::vector<double> changeMs;
    std::vector<double> anchorMs;
    double storeMb = 0;
    bool failed = false;
    double changeMsPerMb() const { return benchMedian(changeMs) / storeMb; }
    double anchorMsPerMb() const { return benchMedian(anchorMs) / storeMb; }
};

void wholeCartChanges(int lines, int changes, WholeCartFigures &figures)
{
    Docs docs;
    storeTwoPhotoLines(lines);
    benchRun(KvCartService::instance().reload());
    FormatChange formatChange;
    // The first change after a read also learns the held photos' texts:
    // done before the clock runs, so that each timed change is like the next.
    figures.failed = figures.failed || !formatChange();
    for (int i = 0; i < changes && !figures.failed; ++i) {
        const auto start = std::chrono::steady_clock::now();
        figures.failed = !formatChange();
        figures.changeMs.push_back(cartBenchMsSince(start));
        const double anchor = cartBenchAnchorMs(docs);
        figures.failed = figures.failed || anchor < 0;
        figures.anchorMs.push_back(anchor);
    }
    figures.storeMb = docs.storeMb();
}

// The larger cart's ms per store MB over the smaller's, one figure per
// repetition: main() fails the run when their median is above 1.2.
std::vector<double> &wholeCartRatios()
{
    static std::vector<double> ratios;
    return ratios;
}

// Both carts in one iteration, each beside its anchor. The change is linear
// when "ms_per_MB" is about the same at both sizes: the target is
// "x_per_MB" (the larger cart's over the smaller's) at most 1.2, as the
// median of the repetitions (one repetition on a busy machine may stray).
void BM_WholeCartChange(benchmark::State &state)
{
    WholeCartFigures small;
    WholeCartFigures large;
    for (auto _ : state) {
        // The smaller cart before and after the larger one, so that both
        // meet the process as it is after a large cart too.
        wholeCartChanges(2005, 6, small);
        wholeCartChanges(12005, 5, large);
        wholeCartChanges(2005, 6, small);
    }
    if (small.failed || large.failed) {
        state.SkipWithError("not stored");
        wholeCartRatios().push_back(std::numeric_limits<double>::infinity());
        return;
    }
    const double ratio = large.changeMsPerMb() / small.changeMsPerMb();
    wholeCartRatios().push_back(ratio);
    state.counters["ms_per_MB_2005"] = small.changeMsPerMb();
    state.counters["ms_per_MB_12005"] = large.changeMsPerMb();
    state.counters["x_per_MB"] = ratio;
    state.counters["ms_2005"] = benchMedian(small.changeMs);
    state.counters["ms_12005"] = benchMedian(large.changeMs);
    state.counters["store_MB_12005"] = large.storeMb;
    state.counters["anchor_ms_per_MB_2005"] = small.anchorMsPerMb();
    state.counters["anchor_ms_per_MB_12005"] = large.anchorMsPerMb();
    state.counters["x_anchor_2005"] = benchMedian(small.changeMs) / benchMedian(small.anchorMs);
    state.counters["x_anchor_12005"] = benchMedian(large.changeMs) / benchMedian(large.anchorMs);
}
BENCHMARK(BM_WholeCartChange)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The upload's results for `range(0)` prints of a prints line of
// `range(1)` photos, one photo after the other, each handed over as the
// upload run does (only the marks that changed since the last hand-over).
// "ms_per_photo" must stay flat in the length of the line.
void BM_UploadMarks(benchmark::State &state)
{
    const int photos = int(state.range(0));
    const int lineLength = int(state.range(1));
    double written = 0;
    double storeMb = 0;
    double wallMs = 0;
    double firstMs = 0;
    double scanMs = 0;
    for (auto _ : state) {
        scanMs = 0;
        state.PauseTiming();
        Docs docs;
        storeCart(lineLength);
        benchRun(KvCartService::instance().reload());
        const ModelItemPreOrderPtr line = KvCartRules::copyOf(*KvCartService::instance().lines().back());
        KvUploadMarks handedOver;
        handedOver.remember(*line);
        storeMb = docs.storeMb();
        const qint64 before = cartBenchWrittenBytes();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < photos; ++i) {
            (*line->kv_photos)[size_t(i)]->photo_id = 1000 + i;
            const auto scanStart = std::chrono::steady_clock::now();
            KvCartService::UploadState marks = handedOver.changes(*line);
            scanMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - scanStart).count();
            if (!benchRun(KvCartService::instance().setUploadState(QStringLiteral("prints"), std::move(marks))).stored)
                state.SkipWithError("not stored");
            if (i == 0)
                firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        written = double(cartBenchWrittenBytes() - before);
        state.ResumeTiming();
    }
    state.counters["written_bytes"] = written;
    state.counters["store_MB"] = storeMb;
    state.counters["photos"] = photos;
    state.counters["ms_per_photo"] = wallMs / double(photos);
    // The first result also indexes the line; the others cost what is left.
    state.counters["first_ms"] = firstMs;
    state.counters["ms_per_later_photo"] = (wallMs - firstMs) / double(photos - 1);
    // Of which the run's look for what changed since the last hand-over.
    state.counters["ms_per_photo_finding_changes"] = scanMs / double(photos);
}
BENCHMARK(BM_UploadMarks)
    ->Args({300, 2000})
    ->Args({1000, 2000})
    ->Args({300, 8000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The join alone, without the store: the matching of photos by identifier.
void BM_JoinPrintsOnly(benchmark::State &state)
{
    const int size = int(state.range(0));
    const KvCartRules::Cart cart = {prints(size, 0, QStringLiteral("prints"))};
    for (auto _ : state) {
        state.PauseTiming();
        KvCartRules::Cart copy = cart;
        ModelItemPreOrderPtr order = prints(size, size / 2, std::nullopt);
        state.ResumeTiming();
        benchmark::DoNotOptimize(KvCartRules::merge(std::move(copy), order, [] { return QStringLiteral("x"); }));
    }
    // Flat across sizes when the matching is linear.
    state.counters["ns_per_photo"] =
        benchmark::Counter(double(size), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JoinPrintsOnly)->RangeMultiplier(4)->Range(2000, 128000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    KvDelay::setScale(0);
    KvPlatform::resetForTests();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!wholeCartRatios().empty()) {
        const double ratio = benchMedian(wholeCartRatios());
        if (ratio > 1.2) {
            std::fprintf(stderr, "BM_WholeCartChange: not linear, the median x_per_MB is %.2f (at most 1.2)\n", ratio);
            return 1;
        }
    }
    return 0;
}
