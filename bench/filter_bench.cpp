// The colour-matrix kernel on a 24-megapixel image, one thread and all
// threads, and filtering a 24-megapixel JPEG from file to file (time and
// peak resident memory).

#include "utils/KvFilter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 MP

struct Named {
    const char *name;
    KvFilter::Matrix m;
};

const std::vector<Named> &matrices()
{
    static const std::vector<Named> list = [] {
        std::vector<Named> l;
        l.push_back({"identity", KvFilter::toMatrix(KvFilter::GetFilterMatrix("NO"))});
        for (const auto &f : KvFilter::GetFilterList()) {
            static std::vector<std::string> names;
            names.push_back(f.filterTag.toStdString());
            l.push_back({nullptr, KvFilter::toMatrix(KvFilter::GetFilterMatrix(f.filterTag))});
        }
        l.push_back({"brightness_contrast", KvFilter::toMatrix(KvFilter::GetBrightnessContrastMatrix(0.1, 1.2))});
        return l;
    }();
    return list;
}

std::string matrixName(size_t i)
{
    if (matrices()[i].name)
        return matrices()[i].name;
    return KvFilter::GetFilterList()[static_cast<int>(i) - 1].filterTag.toStdString();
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

void BM_Kernel(benchmark::State &state)
{
    const size_t which = static_cast<size_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    QImage &img = photo();
    img.detach();
    for (auto _ : state) {
        // In place on the same image: the values drift, the work does not.
        if (!KvFilter::applyColorMatrixFilter(img, matrices()[which].m, threads))
            state.SkipWithError("kernel refused the matrix");
        benchmark::ClobberMemory();
    }
    const double pixels = double(kWidth) * kHeight;
    state.counters["MPix/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(matrixName(which) + (threads == 1 ? " 1 thread" : " all threads"));
}

void kernelArgs(benchmark::internal::Benchmark *b)
{
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < static_cast<int>(matrices().size()); ++i) {
        b->Args({i, 1});
        b->Args({i, all});
    }
}
BENCHMARK(BM_Kernel)->Apply(kernelArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

long vmHwmKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void resetPeak()
{
    // Writing 5 to clear_refs resets the peak resident size (Linux).
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_FileToFile(benchmark::State &state)
{
    static QTemporaryDir dir;
    static const QString source = [] {
        const QString path = dir.filePath("photo24mp.jpg");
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
        img.save(path, "JPEG", 92);
        return path;
    }();
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    const KvFilter::Matrix m = KvFilter::toMatrix(KvFilter::GetFilterMatrix("sepia"));
    resetPeak();
    const long before = vmHwmKb();
    for (auto _ : state) {
        const auto result = KvFilter::applyCustomFilterToFile(source, m, out);
        if (!result) {
            state.SkipWithError("filtering failed");
            break;
        }
        QFile::remove(*result);
    }
    state.counters["peak_MB"] = double(vmHwmKb()) / 1024.0;
    state.counters["start_MB"] = double(before) / 1024.0;
    state.counters["source_MB"] = double(QFile(source).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FileToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
