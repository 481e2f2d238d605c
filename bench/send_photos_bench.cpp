// The whole upload run of a cart against the in-process fake lab: a line of
// photos and a line holding one large preview archive, each photo checked by
// MD5 and sent, its id written back into the stored cart, then the hand-over.
// Next to it, curl -F sends the same files to the same lab, one process per
// file, and then all of them from one process over one connection, as the
// yardsticks of throughput. Also reported: the process's peak
// memory (flat whatever the file size: files are streamed) and the bytes
// written to the store for each photo (the cart is stored after every photo).
//
//   send_photos_bench [--photos=300] [--photo_mb=2] [--archive_mb=500] [benchmark flags]

#include "FakeLab.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/upload/KvUploadRun.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/StaticClass.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <cstring>

namespace {

qint64 g_photos = 300;
qint64 g_photoMb = 2;
qint64 g_archiveMb = 500;

// Written in 1 MB chunks, each file with bytes of its own.
void writeFile(const QString &path, qint64 mb, int seed)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk(1 << 20, '\0');
    for (qint64 i = 0; i < mb; ++i) {
        for (int j = 0; j < chunk.size(); j += 1024)
            chunk[j] = char(seed * 131 + i * 7 + j);
        f.write(chunk);
    }
}

ProductDetailsModel product(const QString &description)
{
    ProductDetailsModel p;
    p.description = description;
    p.id = 1;
    return p;
}

ProductVariationsModel variant(qint64 id, qint64 photoType)
{
    ProductVariationsModel v;
    v.idProduct = id;
    v.photoType = photoType;
    return v;
}

void BM_SendCart(benchmark::State &state)
{
    QTemporaryDir dir;
    FakeLab::Options options;
    options.checkTokens = false;
    options.uploadDir = dir.filePath(QStringLiteral("lab")).toStdString();
    // The lab runs in this process: its log keeps no file heads, so that
    // the peak memory is the client's.
    options.fileHeadBytes = 0;
    FakeLab lab(options);
    if (!lab.start()) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    KvSettings settings = KvSettings::current();
    settings.backendRoot = QString::fromStdString(lab.baseUrl());
    settings.webSiteHost = settings.backendRoot;
    settings.documentsFolder = dir.filePath(QStringLiteral("docs"));
    QDir().mkpath(settings.documentsFolder);
    settings.waitScale = 0;
    KvSettings::setCurrent(settings);
    RestEndpoint::resetForTests();
    ConstantsKv::userIsLogged = true;
    benchRun([]() -> QCoro::Task<int> {
        co_await AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json("bench-access-token"));
        co_return 0;
    }());

    QStringList files;
    qint64 bytes = 0;
    auto photos =
        ModelItemPreOrder::make({.kvFullVersion = QStringLiteral("1"),
                                 .product = product(QStringLiteral("Foto")),
                                 .variant = variant(11, 2),
                                 .composerCopies = 1,
                                 .guidInPreOrder = QStringLiteral("L1")});
    for (qint64 i = 0; i < g_photos; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        writeFile(path, g_photoMb, int(i));
        photos->kv_photos->push_back(std::make_shared<KvPhoto>(QStringLiteral("g%1").arg(i), path, 0, 0, path, 0, 0));
        files << path;
        bytes += g_photoMb << 20;
    }
    auto book = ModelItemPreOrder::make({.kvFullVersion = QStringLiteral("1"),
                                         .product = product(QStringLiteral("Libro")),
                                         .variant = variant(12, 3),
                                         .composerCopies = 1,
                                         .guidInPreOrder = QStringLiteral("L2")});
    const QString archive = dir.filePath(QStringLiteral("preview.xps"));
    writeFile(archive, g_archiveMb, 9999);
    book->kv_photos->push_back(std::make_shared<KvPhoto>(QStringLiteral("xps"), archive, 0, 0, archive, 0, 0));
    files << archive;
    bytes += g_archiveMb << 20;

    const double peakBefore = benchPeakMb();
    double runSeconds = 0;
    qint64 storeBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lab.stop();
        FakeLab fresh(options); // a lab that holds none of the files yet
        if (!fresh.start()) {
            state.SkipWithError("the fake lab did not start");
            return;
        }
        settings.backendRoot = QString::fromStdString(fresh.baseUrl());
        settings.webSiteHost = settings.backendRoot;
        KvSettings::setCurrent(settings);
        RestEndpoint::resetForTests();
        KvCartService::resetForTests();
        benchRun(AppLocalStorage::setListPreOrders({KvCartRules::copyOf(*photos), KvCartRules::copyOf(*book)}));
        benchRun(KvCartService::instance().reload());
        storeBytes = QFileInfo(settings.documentsFolder + QStringLiteral("/") + AppLocalStorage::storage).size();
        KvCartRules::Cart copies;
        for (const auto &l : KvCartService::instance().lines())
            copies.push_back(KvCartRules::copyOf(*l));
        KvUploadRun run(benchRun(StaticClass::exportChildsOfParent(copies)));
        run.initProgressBar();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        benchRun(run.sendPhoto());
        runSeconds = timer.nsecsElapsed() / 1e9;
        if (!run.cartDone())
            state.SkipWithError("the run did not reach the hand-over");

        // curl, the same files to the same lab.
        state.PauseTiming();
        QElapsedTimer curlTimer;
        curlTimer.start();
        const QString url = QString::fromStdString(fresh.baseUrl()) + QStringLiteral("/api/uploads");
        for (const QString &file : files) {
            const int rc = QProcess::execute(QStringLiteral("curl"),
                                             {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                              QStringLiteral("-F"), QStringLiteral("type_send=40"),
                                              QStringLiteral("-F"), QStringLiteral("file=@") + file, url});
            if (rc != 0) {
                state.SkipWithError("curl failed");
                break;
            }
        }
        const double curlSeconds = curlTimer.nsecsElapsed() / 1e9;

        // curl once more, all files from one process over one connection
        // (--next): no process start per file, the stricter yardstick.
        QStringList batch;
        for (const QString &file : files) {
            if (!batch.isEmpty())
                batch << QStringLiteral("--next");
            batch << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("-F")
                  << QStringLiteral("type_send=40") << QStringLiteral("-F") << QStringLiteral("file=@") + file << url;
        }
        QElapsedTimer batchTimer;
        batchTimer.start();
        if (QProcess::execute(QStringLiteral("curl"), batch) != 0)
            state.SkipWithError("curl --next failed");
        const double batchSeconds = batchTimer.nsecsElapsed() / 1e9;
        state.counters["run_MBps"] = double(bytes) / 1048576.0 / runSeconds;
        state.counters["curl_MBps"] = double(bytes) / 1048576.0 / curlSeconds;
        state.counters["ratio_to_curl"] = curlSeconds / runSeconds;
        state.counters["curl_one_process_MBps"] = double(bytes) / 1048576.0 / batchSeconds;
        state.counters["ratio_to_curl_one_process"] = batchSeconds / runSeconds;
        fresh.stop();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["photos"] = double(g_photos);
    state.counters["archive_MB"] = double(g_archiveMb);
    state.counters["peak_rss_before_MB"] = peakBefore;
    state.counters["peak_rss_after_MB"] = benchPeakMb();
    state.counters["store_bytes_per_photo"] = double(storeBytes);
}

BENCHMARK(BM_SendCart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--photos=", 9) == 0)
            g_photos = std::max<qint64>(1, std::atoll(argv[i] + 9));
        else if (std::strncmp(argv[i], "--photo_mb=", 11) == 0)
            g_photoMb = std::max<qint64>(1, std::atoll(argv[i] + 11));
        else if (std::strncmp(argv[i], "--archive_mb=", 13) == 0)
            g_archiveMb = std::max<qint64>(1, std::atoll(argv[i] + 13));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    QApplication app(count, args.data());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
