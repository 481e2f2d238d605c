// A cart line's copy of a 100-page book's page previews (KvLineCopies::make:
// the previews read once into the line's archive, written once, one sync),
// beside its anchor measured in the same run: `cp -r` of the same preview
// folder. Time and bytes written, medians of alternating rounds; the archive
// is checked to hold the bytes the project's previews pack into. A second
// figure packs the same archive plainly and syncs it once written: what
// the copy's writer, which hands its file to the disk as it grows, saves.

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
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPages = 100;
// 8.64 MB of previews, as the customer's 100-page book.
constexpr qint64 kPageBytes = 86'400;
constexpr int kRounds = 7;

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

    std::vector<double> copyMs, anchorMs, plainMs;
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

            const QString plain = docs.filePath(QStringLiteral("plain.xps"));
            timer.restart();
            composerpreviews::packArchive(preview, plain);
            const int fd = ::open(QFile::encodeName(plain).constData(), O_RDONLY | O_CLOEXEC);
            ::fdatasync(fd);
            ::close(fd);
            plainMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            QFile::remove(plain);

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
    state.counters["ms"] = ms;
    state.counters["anchor_cp_r_ms"] = anchor;
    state.counters["plain_then_sync_ms"] = medianOf(plainMs);
    state.counters["x_anchor"] = anchor > 0 ? ms / anchor : 0;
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
