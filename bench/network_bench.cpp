// A JSON request against the fake lab, the whole call the screens make
// (`NetworkCallUtils::postCall`: the reachability check with the real
// platform service, the request, the reply's parse), beside its anchors,
// measured in the same run: the call as it was made before the requests
// moved to libcurl (the same check, the same POST through a
// QNetworkAccessManager, its reply decoded and parsed), and the bare Qt POST
// alone.
//
// Arguments: /nodelay (1: the lab sends each piece of an answer at once, as
// production servers do; 0: it leaves them to Nagle's rule) /reply_kB (0: a
// small reply; 20: a reply of 20 kB). Each request is timed alone; the
// counters give its median and 90th percentile in milliseconds, and the
// client's rows "x_qt": its median over the Qt call's with the same
// arguments ("x_bare_qt": over the bare Qt POST's). BM_HttpPostAlone is the
// transport without the rest of the call.
//
//   network_bench [benchmark flags]

#include "FakeLab.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "platform/QtReachability.h"
#include "utils/KvHttpPost.h"
#include "utils/NetworkCallUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoro/QCoroNetworkReply>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

FakeLab &labFor(bool noDelay)
{
    static std::map<bool, std::unique_ptr<FakeLab>> labs;
    auto &lab = labs[noDelay];
    if (!lab) {
        FakeLab::Options options;
        options.checkTokens = false;
        options.tcpNoDelay = noDelay;
        lab = std::make_unique<FakeLab>(options);
        lab->start();
        FakeLab::Json small = {{"code", 0}, {"message", "ok"}};
        FakeLab::Json large = {{"code", 0}, {"message", std::string(20 * 1024, 'x')}};
        lab->script("bench_small", FakeLab::Script::reply(small));
        lab->script("bench_large", FakeLab::Script::reply(large));
    }
    return *lab;
}

QString urlFor(const benchmark::State &state)
{
    FakeLab &lab = labFor(state.range(0) != 0);
    const char *endpoint = state.range(1) == 0 ? "bench_small" : "bench_large";
    return QString::fromStdString(lab.baseUrl()) + QStringLiteral("/api/") + QString::fromLatin1(endpoint);
}

void pointAt(const benchmark::State &state)
{
    FakeLab &lab = labFor(state.range(0) != 0);
    KvSettings settings = KvSettings::current();
    settings.backendRoot = QString::fromStdString(lab.baseUrl());
    settings.reachabilityProbeHost = QStringLiteral("localhost");
    KvSettings::setCurrent(settings);
}

Json requestBody()
{
    Json body = Json::object();
    body["access_token"] = "bench-access-token";
    body["id_category"] = 12;
    return body;
}

// Times each iteration alone and reports the median and the 90th percentile.
template <class F> void timeEach(benchmark::State &state, F request)
{
    std::vector<double> ms;
    // The first request of a row opens its connection; it is not the figure.
    request();
    for (auto _ : state) {
        const auto start = Clock::now();
        request();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = benchMedian(ms);
    state.counters["p90_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    labFor(state.range(0) != 0).clearRequests();
}

void BM_AnchorQtPost(benchmark::State &state)
{
    const QUrl url(urlFor(state));
    const QByteArray body = kvjson::dumpBytes(requestBody());
    QNetworkAccessManager manager;
    timeEach(state, [&] {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = manager.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty())
            state.SkipWithError("the Qt request failed");
        delete reply;
    });
    state.SetLabel("qt");
}

// The call as the screens made it through Qt's network manager.
void BM_AnchorQtCall(benchmark::State &state)
{
    pointAt(state);
    const QUrl url(urlFor(state));
    QNetworkAccessManager manager;
    auto call = [&]() -> QCoro::Task<bool> {
        const std::optional<bool> connected = co_await NetworkCallUtils::isInternetConnected();
        if (connected != true)
            co_return false;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = manager.post(request, kvjson::dumpBytes(requestBody()));
        co_await reply;
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        const Json parsed = kvjson::parse(QString::fromUtf8(bytes).toUtf8());
        co_return parsed.is_object();
    };
    timeEach(state, [&] {
        if (!benchRun(call()))
            state.SkipWithError("the Qt call failed");
    });
    state.SetLabel("qt call");
}

void BM_PostCall(benchmark::State &state)
{
    pointAt(state);
    const QString url = urlFor(state);
    timeEach(state, [&] {
        const std::optional<Json> reply = benchRun(NetworkCallUtils::postCall(requestBody(), url));
        if (!reply)
            state.SkipWithError("the request failed");
    });
    NetworkCallUtils::closeConnections();
    state.SetLabel("postCall");
}

// The transport alone, without the reachability check and the parse: where
// the whole call's time goes.
void BM_HttpPostAlone(benchmark::State &state)
{
    KvHttpPost::Request request;
    request.url = urlFor(state);
    request.body = kvjson::dumpBytes(requestBody());
    request.contentType = "application/json";
    timeEach(state, [&] {
        const KvHttpPost::Result result = benchRun(KvHttpPost::post(request));
        if (result.failed || result.httpStatus != 200)
            state.SkipWithError("the request failed");
    });
    NetworkCallUtils::closeConnections();
    state.SetLabel("post");
}

// Adds "x_qt" to the client's rows: its median over the anchor's median
// with the same arguments, both measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> copy = runs;
        for (Run &run : copy) {
            const auto median = run.counters.find("median_ms");
            if (median == run.counters.end())
                continue;
            const std::string args = run.run_name.args;
            if (run.report_label == "qt")
                m_bare[args] = median->second.value;
            else if (run.report_label == "qt call")
                m_call[args] = median->second.value;
            else if (m_call[args] > 0 && m_bare[args] > 0) {
                run.counters["x_qt"] = benchmark::Counter(median->second.value / m_call[args]);
                run.counters["x_bare_qt"] = benchmark::Counter(median->second.value / m_bare[args]);
            }
        }
        ConsoleReporter::ReportRuns(copy);
    }

private:
    std::map<std::string, double> m_bare;
    std::map<std::string, double> m_call;
};

void arguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"nodelay", "reply_kB"});
    for (int noDelay : {1, 0})
        for (int kb : {0, 20})
            b->Args({noDelay, kb});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
}

BENCHMARK(BM_AnchorQtPost)->Apply(arguments);
BENCHMARK(BM_AnchorQtCall)->Apply(arguments);
BENCHMARK(BM_PostCall)->Apply(arguments);
BENCHMARK(BM_HttpPostAlone)->Apply(arguments);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    KvPlatform::install(std::make_unique<QtReachability>());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
