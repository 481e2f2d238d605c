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
// A catalogue page of 16 pictures against the fake lab as shipped (eight
// connections served, an idle kept one held five seconds), both caches empty
// before each page: `KvImageCache::load` for each, all at once, as a page's
// placeholders ask (BM_PicturePage), beside the Qt Network road it replaced
// (a QNetworkAccessManager, six connections per host, each picture decoded
// and stored on disk alike: BM_AnchorQtPicturePage); and the transport alone
// (`KvHttpPost`, BM_PicturesAlone) beside libcurl fetching the same files
// over six connections (BM_AnchorCurlPictures). Counters: the page's median,
// 90th percentile and slowest time in milliseconds; "x_qt_page" and
// "x_curl": the median over the anchor's.
//
//   network_bench [benchmark flags]

#include "FakeLab.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "platform/KvPlatform.h"
#include "platform/QtReachability.h"
#include "utils/KvHttpPost.h"
#include "utils/NetworkCallUtils.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <curl/curl.h>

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
// `prepare` runs before each request, outside the timed stretch.
template <class F, class P> std::vector<double> timeEachAfter(benchmark::State &state, P prepare, F request)
{
    std::vector<double> ms;
    // The first request of a row opens its connections; it is not the figure.
    prepare();
    request();
    for (auto _ : state) {
        prepare();
        const auto start = Clock::now();
        request();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = benchMedian(ms);
    state.counters["p90_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    return ms;
}

template <class F> void timeEach(benchmark::State &state, F request)
{
    timeEachAfter(
        state, [] {}, request);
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

// --- a catalogue page of pictures --------------------------------------------

constexpr int kPagePictures = 16;

FakeLab &pictureLab()
{
    static std::unique_ptr<FakeLab> lab;
    if (!lab) {
        lab = std::make_unique<FakeLab>();
        lab->start();
    }
    return *lab;
}

QStringList pageUrls()
{
    QStringList urls;
    const QString base = QString::fromStdString(pictureLab().baseUrl());
    for (int i = 0; i < kPagePictures; ++i)
        urls << base + QStringLiteral("/image/catalog/bench-page-%1.png").arg(i);
    return urls;
}

template <class F> void timePages(benchmark::State &state, const char *label, F page)
{
    const std::vector<double> ms = timeEachAfter(
        state,
        [] {
            QPixmapCache::clear();
            KvImageCache::disk().clear();
        },
        page);
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    pictureLab().clearRequests();
    state.SetLabel(label);
}

void BM_AnchorCurlPictures(benchmark::State &state)
{
    struct Fetch {
        std::unique_ptr<CURL, void (*)(CURL *)> easy{curl_easy_init(), curl_easy_cleanup};
        QByteArray url;
        std::string body;
    };
    auto write = +[](char *data, size_t size, size_t count, void *body) {
        static_cast<std::string *>(body)->append(data, size * count);
        return size * count;
    };
    std::unique_ptr<CURLM, void (*)(CURLM *)> multi(curl_multi_init(), [](CURLM *m) { curl_multi_cleanup(m); });
    curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    const QStringList urls = pageUrls();
    timePages(state, "curl", [&] {
        std::vector<Fetch> fetches(urls.size());
        for (int i = 0; i < urls.size(); ++i) {
            Fetch &f = fetches[size_t(i)];
            f.url = urls[i].toUtf8();
            curl_easy_setopt(f.easy.get(), CURLOPT_URL, f.url.constData());
            curl_easy_setopt(f.easy.get(), CURLOPT_WRITEFUNCTION, write);
            curl_easy_setopt(f.easy.get(), CURLOPT_WRITEDATA, &f.body);
            curl_multi_add_handle(multi.get(), f.easy.get());
        }
        int running = 1;
        while (running > 0) {
            curl_multi_perform(multi.get(), &running);
            if (running > 0)
                curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
        }
        for (Fetch &f : fetches) {
            curl_multi_remove_handle(multi.get(), f.easy.get());
            if (f.body.empty())
                state.SkipWithError("curl fetched nothing");
        }
    });
}

// The road the pictures took through Qt Network, each stored and kept as
// the page stores them.
void BM_AnchorQtPicturePage(benchmark::State &state)
{
    QNetworkAccessManager manager;
    QNetworkDiskCache &disk = KvImageCache::disk();
    const QStringList urls = pageUrls();
    timePages(state, "qt page", [&] {
        int left = int(urls.size());
        for (const QString &address : urls) {
            const QUrl url(address);
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            QNetworkReply *reply = manager.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, url] {
                const QByteArray bytes = reply->readAll();
                QPixmap picture;
                if (!picture.loadFromData(bytes))
                    state.SkipWithError("the Qt road got no picture");
                QNetworkCacheMetaData meta;
                meta.setUrl(url);
                meta.setSaveToDisk(true);
                meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
                if (QIODevice *device = disk.prepare(meta)) {
                    device->write(bytes);
                    disk.insert(device);
                }
                QPixmapCache::insert(QStringLiteral("qt:") + url.toString(), picture);
                --left;
                reply->deleteLater();
            });
        }
        benchSleepUntil([&] { return left == 0; }, 30000);
    });
}

void BM_PicturesAlone(benchmark::State &state)
{
    const QStringList urls = pageUrls();
    timePages(state, "pictures", [&] {
        std::vector<QCoro::Task<KvHttpPost::Result>> fetches;
        for (const QString &url : urls) {
            KvHttpPost::Request request;
            request.url = url;
            request.method = KvHttpPost::Method::Get;
            fetches.push_back(KvHttpPost::post(request));
        }
        for (auto &fetch : fetches)
            if (benchRun(std::move(fetch)).body.isEmpty())
                state.SkipWithError("a picture did not come");
    });
    NetworkCallUtils::closeConnections();
}

void BM_PicturePage(benchmark::State &state)
{
    KvSettings settings = KvSettings::current();
    settings.imageHost = QString::fromStdString(pictureLab().baseUrl());
    KvSettings::setCurrent(settings);
    const QStringList urls = pageUrls();
    timePages(state, "page", [&] {
        std::vector<QCoro::Task<std::optional<QPixmap>>> loads;
        for (const QString &url : urls)
            loads.push_back(KvImageCache::load(url));
        for (auto &load : loads)
            if (!benchRun(std::move(load)))
                state.SkipWithError("a picture did not load");
    });
    NetworkCallUtils::closeConnections();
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
            const double value = median->second.value;
            if (run.report_label == "qt")
                m_bare[args] = value;
            else if (run.report_label == "qt call")
                m_call[args] = value;
            else if (run.report_label == "curl")
                m_curl = value;
            else if (run.report_label == "qt page")
                m_qtPage = value;
            else if (run.report_label == "pictures" && m_curl > 0)
                run.counters["x_curl"] = benchmark::Counter(value / m_curl);
            else if (run.report_label == "page" && m_qtPage > 0 && m_curl > 0) {
                run.counters["x_qt_page"] = benchmark::Counter(value / m_qtPage);
                run.counters["x_curl"] = benchmark::Counter(value / m_curl);
            } else if (m_call[args] > 0 && m_bare[args] > 0) {
                run.counters["x_qt"] = benchmark::Counter(median->second.value / m_call[args]);
                run.counters["x_bare_qt"] = benchmark::Counter(median->second.value / m_bare[args]);
            }
        }
        ConsoleReporter::ReportRuns(copy);
    }

private:
    std::map<std::string, double> m_bare;
    std::map<std::string, double> m_call;
    double m_curl = 0;
    double m_qtPage = 0;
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

void pages(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
}

BENCHMARK(BM_AnchorCurlPictures)->Apply(pages);
BENCHMARK(BM_AnchorQtPicturePage)->Apply(pages);
BENCHMARK(BM_PicturesAlone)->Apply(pages);
BENCHMARK(BM_PicturePage)->Apply(pages);

} // namespace

int main(int argc, char **argv)
{
    // Pictures are decoded: a screen is needed, if only an offscreen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir cache;
    KvImageCache::setCacheDirectory(cache.path());
    KvPlatform::install(std::make_unique<QtReachability>());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
