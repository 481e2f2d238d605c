// The colour filters.
//
// Kernel: a 24-megapixel image through every filter at each level the
// processor runs (the plain double loop of the formula, the byte tables,
// 256-bit and 512-bit registers), one thread and all threads; "x_plain" is
// the speed-up over the plain loop measured in this run, and the plain
// loop's "x_naive" its speed over a naive loop of the same formula compiled
// with the same flags (its anchor, "naive": about 1, within a few per cent,
// as the two loops do the same work).
//
// File to file: a 24-megapixel JPEG filtered into a new JPEG, in bands and
// decoded whole, beside `vips recomb` on one thread and `djpeg | cjpeg` on the
// same file (anchors; skipped when the programs are missing). peak_MB is the
// growth of this process's peak resident memory during the run; the anchors
// report their own peak.

#include "utils/KvColorKernel.h"
#include "utils/KvFilter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "BenchUtil.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 MP

struct Named {
    std::string name;
    KvFilter::Matrix m;
};

const std::vector<Named> &matrices()
{
    static const std::vector<Named> list = [] {
        std::vector<Named> l;
        for (const auto &f : KvFilter::GetFilterList())
            l.push_back({f.filterTag.toStdString(), KvFilter::toMatrix(KvFilter::GetFilterMatrix(f.filterTag))});
        l.push_back({"brightness_contrast", KvFilter::toMatrix(KvFilter::GetBrightnessContrastMatrix(0.1, 1.2))});
        return l;
    }();
    return list;
}

// Noise, so that no branch or cache pattern flatters the kernel.
QImage &photo()
{
    static QImage img = [] {
        QImage i(kWidth, kHeight, QImage::Format_RGB32);
        std::mt19937 rng(3);
        for (int y = 0; y < kHeight; ++y) {
            auto *line = reinterpret_cast<QRgb *>(i.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                line[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
        }
        return i;
    }();
    return img;
}

// -1: the plain loop; -2: the naive loop below; otherwise a
// KvColorKernel::Level.
constexpr int kPlain = -1;
constexpr int kNaive = -2;

const char *levelName(int level)
{
    if (level == kNaive)
        return "naive";
    return level == kPlain ? "plain" : KvColorKernel::name(static_cast<KvColorKernel::Level>(level));
}

// The anchor of the plain loop: the formula as anyone would first write it,
// compiled here with the benchmark's flags (those of the application): the
// image's sizes and rows taken once, one pixel read, its sums (the alpha
// one only for a picture that has alpha), truncated and clamped, written
// back. The plain loop must be as fast, or ratios against it flatter the
// kernels; and this loop must be no slower than such a loop written plainly
// (a call per pixel for the image's width, say), or it flatters the plain
// loop.
//
// The clamp is on the truncated sum, the same value for every sum a usable
// matrix gives: written on the double, the compiler keeps its two
// comparisons as jumps, and on the benchmark's noise this loop's time then
// follows how often a matrix clamps (up to three times as long for one
// that often does), not the work of the formula.
void naiveLoop(QImage &image, const KvFilter::Matrix &m)
{
    const bool hasAlpha = image.hasAlphaChannel();
    const int channels = hasAlpha ? 4 : 3;
    const int width = image.width();
    const int height = image.height();
    const qsizetype bytesPerLine = image.bytesPerLine();
    uchar *bits = image.bits();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * bytesPerLine);
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const double in[4] = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel)),
                                  hasAlpha ? double(qAlpha(pixel)) : 255.0};
            int out[4] = {0, 0, 0, 255};
            for (int c = 0; c < channels; ++c) {
                const double v = m[5 * c] * in[0] + m[5 * c + 1] * in[1] + m[5 * c + 2] * in[2]
                    + m[5 * c + 3] * in[3] + m[5 * c + 4];
                out[c] = std::clamp(int(v), 0, 255);
            }
            line[x] = qRgba(out[0], out[1], out[2], out[3]);
        }
    }
}

void BM_Kernel(benchmark::State &state)
{
    const size_t which = static_cast<size_t>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    const int threads = static_cast<int>(state.range(2));
    // Every pass starts from the same noise, restored untimed: filtered in
    // place over and over, the values drift towards 0 and 255 differently for
    // each filter and level, and the clamps' branches with them, so that two
    // rows would no longer time the same input.
    const QImage &noise = photo();
    QImage img = noise.copy();
    const KvFilter::Matrix &m = matrices()[which].m;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(img.bits(), noise.constBits(), size_t(noise.sizeInBytes()));
        state.ResumeTiming();
        bool ok = true;
        if (level == kNaive)
            naiveLoop(img, m);
        else
            ok = level == kPlain
                ? KvFilter::applyColorMatrixReference(img, m)
                : KvFilter::applyColorMatrixFilter(img, m, threads, static_cast<KvColorKernel::Level>(level));
        if (!ok)
            state.SkipWithError("kernel refused the matrix");
        benchmark::ClobberMemory();
    }
    const double pixels = double(kWidth) * kHeight;
    state.counters["MPix/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(matrices()[which].name + " " + levelName(level) + " " + std::to_string(threads) + " thread(s)");
}

// The plain loop runs first for each filter so the others can be compared
// with it; the reporter below prints the ratio.
void kernelArgs(benchmark::internal::Benchmark *b)
{
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < static_cast<int>(matrices().size()); ++i) {
        b->Args({i, kNaive, 1});
        b->Args({i, kPlain, 1});
        for (int level = 0; level <= static_cast<int>(KvColorKernel::best()); ++level) {
            b->Args({i, level, 1});
            b->Args({i, level, all});
        }
    }
}

// Adds "x_plain" (throughput over the plain loop of the same filter, one
// thread) to every kernel row, from the figures of this very run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> copy = runs;
        for (Run &run : copy) {
            auto rate = run.counters.find("MPix/s");
            if (rate == run.counters.end() || run.run_name.function_name != "BM_Kernel")
                continue;
            // The runner has already turned the rate counter into a rate.
            const double mpix = double(rate->second.value);
            // With repetitions, each aggregate (mean, median) is compared
            // with the same aggregate of the anchor; a spread has no ratio.
            if (run.aggregate_name == "stddev" || run.aggregate_name == "cv")
                continue;
            const std::string &label = run.report_label;
            const std::string filter = label.substr(0, label.find(' ')) + '/' + run.aggregate_name;
            if (label.find(" naive ") != std::string::npos) {
                m_naive[filter] = mpix;
                continue;
            }
            if (label.find(" plain ") != std::string::npos) {
                m_plain[filter] = mpix;
                // About 1: the plain loop is the naive one, written once in
                // the library.
                auto naive = m_naive.find(filter);
                if (naive != m_naive.end() && naive->second > 0)
                    run.counters["x_naive"] = benchmark::Counter(mpix / naive->second);
            }
            auto plain = m_plain.find(filter);
            if (plain != m_plain.end() && plain->second > 0)
                run.counters["x_plain"] = benchmark::Counter(mpix / plain->second);
        }
        ConsoleReporter::ReportRuns(copy);
    }

private:
    std::map<std::string, double> m_plain;
    std::map<std::string, double> m_naive;
};

// ---- file to file

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &sourceJpeg()
{
    static const QString path = [] {
        const QString p = workDir().filePath("photo24mp.jpg");
        QImage img(kWidth, kHeight, QImage::Format_RGB32);
        // Smooth gradients with grain: a JPEG of about the size of a real
        // 24 MP photo (pure noise would be several times larger).
        std::mt19937 rng(11);
        for (int y = 0; y < kHeight; ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const int grain = int(rng() % 25) - 12;
                line[x] = qRgb(std::clamp(x / 24 % 256 + grain, 0, 255), std::clamp(y / 16 % 256 + grain, 0, 255),
                               std::clamp((x + y) / 40 % 256 - grain, 0, 255));
            }
        }
        img.save(p, "JPEG", 92);
        return p;
    }();
    return path;
}

void BM_FileToFile(benchmark::State &state)
{
    const auto route = state.range(0) == 0 ? KvFilter::FileRoute::Best : KvFilter::FileRoute::WholeImage;
    const QString &source = sourceJpeg();
    const QString out = workDir().filePath("out");
    QDir().mkpath(out);
    const KvFilter::Matrix m = KvFilter::toMatrix(KvFilter::GetFilterMatrix("sepia"));
    benchResetPeak();
    const double before = benchPeakMb();
    for (auto _ : state) {
        const auto result = KvFilter::applyCustomFilterToFile(source, m, out, route);
        if (!result) {
            state.SkipWithError("filtering failed");
            break;
        }
        QFile::remove(*result);
    }
    state.counters["peak_MB"] = benchPeakMb() - before;
    state.counters["source_MB"] = double(QFile(source).size()) / (1024.0 * 1024.0);
    state.SetLabel(route == KvFilter::FileRoute::Best ? "bands" : "whole image");
}

// Runs a shell pipeline or program as the anchor, timing it by hand.
void runAnchor(benchmark::State &state, const std::vector<std::string> &argv, const std::vector<std::string> &env,
               const char *label)
{
    double peak = 0;
    for (auto _ : state) {
        const BenchChild child = benchRunChild(argv, env);
        if (!child.ran) {
            state.SkipWithError(
                (std::string(label) + " is not installed or failed (scripts/bench installs it)").c_str());
            return;
        }
        state.SetIterationTime(child.seconds);
        peak = std::max(peak, child.peakMb);
    }
    state.counters["peak_MB"] = peak;
    state.SetLabel(label);
}

void BM_AnchorVipsRecomb(benchmark::State &state)
{
    const QString &source = sourceJpeg();
    const QString matrix = workDir().filePath("sepia.mat");
    {
        const KvFilter::Matrix m = KvFilter::toMatrix(KvFilter::GetFilterMatrix("sepia"));
        QFile f(matrix);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("3 3\n%1 %2 %3\n%4 %5 %6\n%7 %8 %9\n")
                    .arg(m[0])
                    .arg(m[1])
                    .arg(m[2])
                    .arg(m[5])
                    .arg(m[6])
                    .arg(m[7])
                    .arg(m[10])
                    .arg(m[11])
                    .arg(m[12])
                    .toUtf8());
    }
    const std::string out = workDir().filePath("vips.jpg").toStdString() + "[Q=90]";
    runAnchor(state, {"vips", "recomb", source.toStdString(), out, matrix.toStdString()}, {"VIPS_CONCURRENCY=1"},
              "vips recomb, 1 thread");
}

void BM_AnchorDjpegCjpeg(benchmark::State &state)
{
    const std::string cmd = "djpeg -pnm '" + sourceJpeg().toStdString() + "' | cjpeg -quality 90 > '"
        + workDir().filePath("cjpeg.jpg").toStdString() + "'";
    runAnchor(state, {"sh", "-c", cmd}, {}, "djpeg | cjpeg");
}

// File benchmarks first, while the process is small, so peak_MB shows their
// own memory.
BENCHMARK(BM_FileToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AnchorVipsRecomb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_AnchorDjpegCjpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Kernel)->Apply(kernelArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
