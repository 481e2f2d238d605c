// A cart line's copy of a 100-page book's page previews (KvLineCopies::make:
// the previews read once into the line's archive, written once, one sync),
// beside its anchors measured in the same run, in alternating rounds:
// - `cp -r` of the same preview folder, which syncs nothing;
// - the same bytes copied as `cp` copies them (in the kernel, no archive)
//   into one file, then synced once: the least any copy that must be on the
//   disk when it returns can cost here. Its sync is timed apart, to show
//   how much of a copy's time this disk's one sync is.
// Time and bytes written, medians and spread; the archive is checked to
// hold the bytes the project's previews pack into.

#include "composer/ComposerPreviews.h"
#include "composer/KvLineCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPages = 100;
// 8.64 MB of previews, as the customer's 100-page book.
constexpr qint64 kPageBytes = 86'400;
constexpr int kRounds = 9;

qint64 bytesUnder(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double spreadOf(const std::vector<double> &values)
{
    if (values.empty())
        return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

// The sync-once anchor: every preview copied as `cp` copies it, into one
// file, then one fdatasync. The milliseconds of the whole, and of the sync.
std::pair<double, double> copyThenSyncOnce(const QStringList &pages, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    for (const QString &page : pages) {
        const int in = ::open(QFile::encodeName(page).constData(), O_RDONLY | O_CLOEXEC);
        while (::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0) > 0) {
        }
        ::close(in);
    }
    const qint64 written = timer.nsecsElapsed();
    ::fdatasync(out);
    ::close(out);
    const qint64 all = timer.nsecsElapsed();
    QFile::remove(target);
    return {double(all) / 1e6, double(all - written) / 1e6};
}

void BM_LineCopyBesideCpR(benchmark::State &state)
{
    // On the disk the documents folder lies on, not in memory: the sync
    // costs what it costs the customer.
    QTemporaryDir docs(QDir::currentPath() + QStringLiteral("/line_copy_bench_XXXXXX"));
    const QString root = docs.path() + QLatin1Char('/');
    const QString preview = composerpreviews::previewFolder(root, QStringLiteral("P"));
    QDir().mkpath(preview);
    // Stored pictures do not compress: random bytes stand for them.
    QByteArray page(kPageBytes, Qt::Uninitialized);
    for (int i = 0; i < kPages; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(page.data()), page.size() / 4);
        QFile f(preview + QStringLiteral("pag_%1_x.png").arg(i, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size()) {
            state.SkipWithError("previews not written");
            return;
        }
    }
    const qint64 previewBytes = bytesUnder(preview);
    const QString reference = docs.filePath(QStringLiteral("reference.xps"));
    composerpreviews::packArchive(preview, reference);
    QFile referenceFile(reference);
    referenceFile.open(QIODevice::ReadOnly);
    const QByteArray referenceBytes = referenceFile.readAll();

    const QStringList pages = composerpreviews::pagePreviews(preview);
    std::vector<double> copyMs, anchorMs, syncedMs, syncMs;
    qint64 copyBytes = 0, anchorBytes = 0;
    bool sameBytes = true;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            const QString archive = KvLineCopies::make(root, QStringLiteral("P"), QStringLiteral("line"));
            copyMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            const QString copy = QFileInfo(archive).path();
            copyBytes = bytesUnder(copy);
            QFile made(archive);
            sameBytes = sameBytes && made.open(QIODevice::ReadOnly) && made.readAll() == referenceBytes;
            made.close();
            QDir(copy).removeRecursively();

            const auto [synced, sync] = copyThenSyncOnce(pages, docs.filePath(QStringLiteral("synced")));
            syncedMs.push_back(synced);
            syncMs.push_back(sync);

            const QString target = docs.filePath(QStringLiteral("anchor"));
            timer.restart();
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), preview, target});
            anchorMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            anchorBytes = bytesUnder(target);
            QDir(target).removeRecursively();
        }
    }
    const double ms = medianOf(copyMs);
    const double anchor = medianOf(anchorMs);
    const double synced = medianOf(syncedMs);
    state.counters["ms"] = ms;
    state.counters["ms_spread"] = spreadOf(copyMs);
    state.counters["anchor_cp_r_ms"] = anchor;
    state.counters["anchor_cp_r_spread"] = spreadOf(anchorMs);
    state.counters["x_anchor"] = anchor > 0 ? ms / anchor : 0;
    state.counters["anchor_cp_sync_ms"] = synced;
    state.counters["anchor_cp_sync_spread"] = spreadOf(syncedMs);
    state.counters["anchor_cp_sync_fdatasync_ms"] = medianOf(syncMs);
    state.counters["x_anchor_cp_sync"] = synced > 0 ? ms / synced : 0;
    // The one sync alone, against `cp -r`. No copy ends before the disk has
    // taken its bytes: above 1.5, none that syncs stays within 1.5x `cp -r`
    // on this disk; above 0.5, none that syncs only once all is written.
    state.counters["fdatasync_x_anchor"] = anchor > 0 ? medianOf(syncMs) / anchor : 0;
    state.counters["MB_previews"] = double(previewBytes) / 1e6;
    state.counters["MB_written"] = double(copyBytes) / 1e6;
    state.counters["anchor_MB_written"] = double(anchorBytes) / 1e6;
    state.counters["x_anchor_bytes"] = anchorBytes > 0 ? double(copyBytes) / double(anchorBytes) : 0;
    state.counters["same_archive_bytes"] = sameBytes ? 1 : 0;
}
BENCHMARK(BM_LineCopyBesideCpR)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
