// Uploads one generated file to the in-process fake lab through the real
// multipart client: throughput, and the process's peak resident memory, which
// must stay flat whatever the file size (the file is streamed, never loaded).
//
//   upload_bench [--size_mb=200] [benchmark flags]

#include "FakeLab.h"
#include "config/KvSettings.h"
#include "services/EndpointCall.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

qint64 g_sizeMb = 200;

double vmKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::stod(line.substr(n + 1));
    return 0;
}


void BM_UploadFile(benchmark::State &state)
{
    QTemporaryDir dir;
    FakeLab::Options options;
    options.checkTokens = false;
    options.uploadDir = dir.filePath(QStringLiteral("lab")).toStdString();
    FakeLab lab(options);
    if (!lab.start()) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    KvSettings settings = KvSettings::current();
    settings.backendRoot = QString::fromStdString(lab.baseUrl());
    settings.documentsFolder = dir.path();
    settings.waitScale = 0;
    KvSettings::setCurrent(settings);
    RestEndpoint::resetForTests();
    benchRun([]() -> QCoro::Task<int> {
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json("bench-access-token"));
        co_return 0;
    }());

    // The file is written in 1 MB chunks, so making it costs no memory either.
    const QString path = dir.filePath(QStringLiteral("upload.bin"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, '\0');
        for (qint64 i = 0; i < g_sizeMb; ++i) {
            for (int j = 0; j < chunk.size(); j += 4096)
                chunk[j] = char(i + j);
            f.write(chunk);
        }
    }
    const qint64 bytes = g_sizeMb << 20;
    const double before = vmKb("VmHWM");
    for (auto _ : state) {
        const std::optional<qint64> id = benchRun(EndpointCall::doUploadImage({}, path, true, 40));
        if (!id || *id <= 0)
            state.SkipWithError("the upload was refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["file_MB"] = double(g_sizeMb);
    state.counters["peak_rss_before_MB"] = before / 1024.0;
    state.counters["peak_rss_after_MB"] = vmKb("VmHWM") / 1024.0;
    lab.stop();
}

BENCHMARK(BM_UploadFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--size_mb=", 10) == 0)
            g_sizeMb = std::max<qint64>(1, std::atoll(argv[i] + 10));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    QCoreApplication app(count, args.data());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
