// A cart line's copy of a 100-page book's page previews (KvLineCopies::make:
// libzip packs the previews into one new file, synced once and renamed into
// place), beside its anchor measured in the same run, in alternating rounds:
// `cp -r` of the same preview folder, plus one fdatasync of the same bytes
// (copied as `cp` copies them into one file, then synced: the sync alone is
// timed). `cp -r` syncs nothing, and no copy that must be on the disk when it
// returns ends before the disk has taken its bytes.
// Time (medians and spread), bytes written against the previews, syncs per
// copy, and whether the archive is the one libzip writes plainly.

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

#include "support/KvSyncCount.h"

#include <algorithm>
#include <limits>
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

// The anchor's sync: every preview copied as `cp` copies it, into one file,
// then one fdatasync, alone timed (milliseconds).
double syncOfTheSameBytes(const QStringList &pages, const QString &target)
{
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    for (const QString &page : pages) {
        const int in = ::open(QFile::encodeName(page).constData(), O_RDONLY | O_CLOEXEC);
        while (::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0) > 0) {
        }
        ::close(in);
    }
    QElapsedTimer timer;
    timer.start();
    ::fdatasync(out);
    const qint64 sync = timer.nsecsElapsed();
    ::close(out);
    QFile::remove(target);
    return double(sync) / 1e6;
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
    std::vector<double> copyMs, anchorMs, cpMs, syncMs;
    qint64 copyBytes = 0;
    int fewestSyncs = std::numeric_limits<int>::max();
    int mostSyncs = 0;
    bool sameBytes = true;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QString archive;
            {
                const KvSyncCount syncs;
                QElapsedTimer timer;
                timer.start();
                archive = KvLineCopies::make(root, QStringLiteral("P"), QStringLiteral("line"));
                copyMs.push_back(double(timer.nsecsElapsed()) / 1e6);
                fewestSyncs = std::min(fewestSyncs, syncs.syncs());
                mostSyncs = std::max(mostSyncs, syncs.syncs());
            }
            const QString copy = QFileInfo(archive).path();
            copyBytes = bytesUnder(copy);
            QFile made(archive);
            sameBytes = sameBytes && made.open(QIODevice::ReadOnly) && made.readAll() == referenceBytes;
            made.close();
            QDir(copy).removeRecursively();

            const QString target = docs.filePath(QStringLiteral("anchor"));
            QElapsedTimer timer;
            timer.start();
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), preview, target});
            cpMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            QDir(target).removeRecursively();
            syncMs.push_back(syncOfTheSameBytes(pages, docs.filePath(QStringLiteral("synced"))));
            anchorMs.push_back(cpMs.back() + syncMs.back());
        }
    }
    const double ms = medianOf(copyMs);
    const double anchor = medianOf(anchorMs);
    state.counters["ms"] = ms;
    state.counters["ms_spread"] = spreadOf(copyMs);
    state.counters["anchor_ms"] = anchor;
    state.counters["anchor_spread"] = spreadOf(anchorMs);
    state.counters["anchor_cp_r_ms"] = medianOf(cpMs);
    state.counters["anchor_fdatasync_ms"] = medianOf(syncMs);
    // The target: at most 1.5.
    state.counters["x_anchor"] = anchor > 0 ? ms / anchor : 0;
    state.counters["MB_previews"] = double(previewBytes) / 1e6;
    state.counters["MB_written"] = double(copyBytes) / 1e6;
    // The target: at most 1.01.
    state.counters["x_previews_bytes"] = previewBytes > 0 ? double(copyBytes) / double(previewBytes) : 0;
    // The target: 1 and 1.
    state.counters["syncs_per_copy_fewest"] = fewestSyncs;
    state.counters["syncs_per_copy_most"] = mostSyncs;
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
