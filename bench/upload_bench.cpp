// Uploads one generated file through the real multipart client.
//
// BM_UploadToLab: into the in-process fake lab, which hashes and stores it.
// BM_AnchorCurl / BM_UploadDiscard: curl and then the client into a server
// that reads the body in large blocks and drops it, so the figures measure
// the clients; "x_curl" is the client's throughput over curl's in this run.
// peak_growth_MB is how much this process's peak resident memory grew
// during the uploads: it must stay flat whatever the file size (the file is
// streamed, never loaded).
//
//   upload_bench [--size_mb=200] [benchmark flags]

#include "DiscardServer.h"
#include "FakeLab.h"
#include "config/KvSettings.h"
#include "services/EndpointCall.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvIds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <cstring>
#include <map>
#include <string>

namespace {

qint64 g_sizeMb = 200;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The file is written in 1 MB chunks, so making it costs no memory either.
const QString &uploadFile()
{
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("upload.bin"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, '\0');
        for (qint64 i = 0; i < g_sizeMb; ++i) {
            for (int j = 0; j < chunk.size(); j += 4096)
                chunk[j] = char(i + j);
            f.write(chunk);
        }
        return p;
    }();
    return path;
}

void pointAt(const std::string &baseUrl)
{
    KvSettings settings = KvSettings::current();
    settings.backendRoot = QString::fromStdString(baseUrl);
    settings.documentsFolder = workDir().path();
    settings.waitScale = 0;
    KvSettings::setCurrent(settings);
    RestEndpoint::resetForTests();
    benchRun([]() -> QCoro::Task<int> {
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json("bench-access-token"));
        co_return 0;
    }());
}

void upload(benchmark::State &state)
{
    const QString &path = uploadFile();
    // The digest as the import or the filter would have left it.
    KvIds::md5OfFile(path);
    benchResetPeak();
    const double before = benchPeakMb();
    for (auto _ : state) {
        const std::optional<qint64> id = benchRun(EndpointCall::doUploadImage({}, path, true, 40));
        if (!id || *id <= 0)
            state.SkipWithError("the upload was refused");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (g_sizeMb << 20));
    state.counters["file_MB"] = double(g_sizeMb);
    state.counters["peak_growth_MB"] = benchPeakMb() - before;
}

void BM_UploadToLab(benchmark::State &state)
{
    FakeLab::Options options;
    options.checkTokens = false;
    options.uploadDir = workDir().filePath(QStringLiteral("lab")).toStdString();
    FakeLab lab(options);
    if (!lab.start()) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    pointAt(lab.baseUrl());
    upload(state);
    lab.stop();
}

DiscardServer &discard()
{
    static DiscardServer server;
    return server;
}

void BM_AnchorCurl(benchmark::State &state)
{
    const std::string url = discard().baseUrl() + "/api/uploads";
    const std::string file = "file=@" + uploadFile().toStdString() + ";type=application/octet-stream";
    for (auto _ : state) {
        const BenchChild child =
            benchRunChild({"curl",           "-s", "-S",           "-o", "/dev/null", "-H", "Expect:", "-F",
                           "access_token=a", "-F", "token_user=u", "-F", "type=0",    "-F", "MD5=0",   "-F",
                           "filter_name=",   "-F", "type_send=40", "-F", file,        url});
        if (!child.ran) {
            state.SkipWithError("curl is not installed or failed (scripts/bench installs it)");
            return;
        }
        state.SetIterationTime(child.seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (g_sizeMb << 20));
    state.SetLabel("curl");
}

void BM_UploadDiscard(benchmark::State &state)
{
    if (!discard().isListening()) {
        state.SkipWithError("the discard server did not start");
        return;
    }
    pointAt(discard().baseUrl());
    upload(state);
    state.SetLabel("client");
}

// Adds "x_curl" to the client's row: its throughput over curl's, both
// measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> copy = runs;
        for (Run &run : copy) {
            if (run.iterations == 0 || run.real_accumulated_time <= 0)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            if (run.report_label == "curl")
                m_curlSeconds = seconds;
            else if (run.report_label == "client" && m_curlSeconds > 0)
                run.counters["x_curl"] = benchmark::Counter(m_curlSeconds / seconds);
        }
        ConsoleReporter::ReportRuns(copy);
    }

private:
    double m_curlSeconds = 0;
};

BENCHMARK(BM_UploadToLab)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AnchorCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_UploadDiscard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
