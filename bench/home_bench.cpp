/*
 * Times the opening of the home screen and samples the memory it holds, with a local server
 * answering in place of the backend. Both benchmarks build a Session, which resets the
 * process-wide singletons, points the settings at the lab and a temporary folder, stores the
 * projects, and only then shows a window with a Navigator. The benchmarks push the home route and
 * turn the event loop through waitFor until a predicate over the screen holds. As the singletons
 * are shared by the whole process, only one Session may live at a time.
 */
#include "catalogs/KvStaticCatalogs.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "generik_widget/KvModelImages.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "screens/Home/Home.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"
#include "utils/NetworkCallUtils.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/MainMenu/MainMenu.h"
#include "widgets/Navigator.h"
#include "widgets/Project/HomePoject.h"
#include "widgets/Store/HomeStore.h"

#include <FakeLab.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <fstream>

#include "BenchUtil.h"

// The home screen against the local fake lab: the time from its creation to
// its first full paint (4 recent projects, 60 store tiles with their
// pictures), and the resident memory after opening "/home" 100 times.
// Fixed waits are scaled to 0. BM_HomeFirstFullPaint's argument is the
// number of photos in each of the stored projects: 0 for 4 projects without
// photos, else 50 projects of that many photos (a large list, what the row
// of recent projects reads); projects_ms is the time until that row shows.

namespace {

// Runs the event loop until `done` holds or `ms` have passed.
template <class F> bool waitFor(F done, int ms)
{
    // The predicate is tested before the clock, so a condition that already holds returns true
    // even with ms at 0. One slow event handler can overrun the limit, since the time is checked
    // only between calls to processEvents.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A top level whose first real tab holds 60 sub-categories with pictures.
FakeLab::Json catalogueWith60Tiles(const std::string &base)
{
    FakeLab::Json home = {
        {"id", 0}, {"description", "Home"}, {"image_url", "~/assets/icons/menu/home.png"}, {"tag", "GO_HOME"}};
    FakeLab::Json tiles = FakeLab::Json::array();
    // Each tile has its own picture address, so no tile can be served by the picture of another.
    for (int i = 0; i < 60; ++i)
        tiles.push_back({{"id", 1000 + i},
                         {"description", "Prodotto " + std::to_string(i)},
                         {"sub_description", "Descrizione breve"},
                         {"image_url", base + "/image/bench/tile" + std::to_string(i) + ".png"}});
    FakeLab::Json books = {{"id", 10},
                           {"description", "Fotolibri"},
                           {"image_url", "~assets/icons/menu/fotolibri.png"},
                           {"categories", tiles}};
    return {{"code", 200}, {"message", "OK"}, {"categories", FakeLab::Json::array({books, home})}};
}

// The fixture of one run. docs is declared before window, so the folder outlives the widgets that
// may still use files in it; nav is a plain pointer because the window owns it as its Qt parent.
struct Session {
    QTemporaryDir docs;
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;

    explicit Session(FakeLab &lab, int photosPerProject = 0)
    {
        KvSettings::resetForTests();
        KvSettings settings = KvSettings::current();
        settings.backendRoot = QString::fromStdString(lab.baseUrl());
        settings.imageHost = settings.backendRoot;
        settings.webSiteHost = settings.backendRoot;
        settings.documentsFolder = docs.path();
        settings.waitScale = 0;
        KvSettings::setCurrent(settings);
        ConstantsKv::resetForTests();
        ConstantsKv::isFirstStart = false;
        ConstantsKv::updateChecked = true;
        KvKeyValueStore::resetForTests();
        DragDropComposer::resetForTests();
        KvPlatform::resetForTests();
        KvPlatform::install(std::make_unique<FakeReachability>());
        KvPlatform::install(std::make_unique<FakeCredentialStore>());
        RestEndpoint::resetForTests();
        NetworkCallUtils::resetForTests();
        KvStaticCatalogs::resetForTests();
        StaticBreadCrumpManager::resetForTests();
        KvImageCache::resetForTests();
        // The cache lies inside the temporary folder of this Session, so pictures saved by an
        // earlier iteration are not found again.
        KvImageCache::setCacheDirectory(docs.filePath(QStringLiteral("cache")));

        const QString root = benchRun(AppLocalStorage::createFolderRoot());
        std::vector<Json> projects;
        // With 200 photos per project this makes 50 * 200 = 10,000 photos, each stored both in the
        // photo list and as an element of the page.
        const int projectCount = photosPerProject > 0 ? 50 : 4;
        for (int i = 0; i < projectCount; ++i) {
            ProjectComposerModel project;
            project.projectName = QStringLiteral("Progetto %1").arg(i);
            project.kvFolderProject = QStringLiteral("2026121410%1").arg(i);
            // The remainder keeps the day between 1 and 28: project 27 gets 28, project 28 starts
            // again at 1.
            project.dataProject = QStringLiteral("%1/12/2026").arg(1 + i % 28);
            for (int k = 0; k < photosPerProject; ++k) {
                const QString name = root + project.kvFolderProject + QStringLiteral("/IMG_%1").arg(k);
                KvPhoto photo(name, name + QStringLiteral(".jpg"), 6000, 4000, name + QStringLiteral("_TMB.jpg"), 400,
                              300);
                project.kvPhotoList->push_back(std::make_shared<KvPhoto>(photo));
                auto element = std::make_shared<KvPhotoComposer>(photo);
                element->GuIdInComposer = QStringLiteral("e-%1-%2").arg(i).arg(k);
                project.listPhotoComposerInPage->push_back(element);
            }
            projects.push_back(project.toJson());
        }
        benchRun(StaticFunctionComposer::setProjectStorage(std::move(projects)));
        benchRun(AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json("bench-access-token")));

        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        Navigator::setRoot(nav);
        // The benchmarks static_cast what pushNamed returns to Home without a check, which holds
        // only while this route builds a Home.
        nav->setRoutes({{KvRoutes::home, [] { return new Home(); }}});
        layout->addWidget(nav);
        KvWindowMetrics::setMainWindow(window.get());
        window->show();
    }
    ~Session()
    {
        // The window goes first, while the folder and singletons still exist. Objects it left to
        // deleteLater are then deleted by hand, because processEvents does not deliver
        // DeferredDelete events when no event loop is running.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KvWindowMetrics::resetForTests();
    }
};

// Everything the first screen shows has arrived: content, tabs, projects and
// every tile's picture.
bool fullyLoaded(Home *home)
{
    // The pointers are tested here before the lines below follow them. A screen in error counts as
    // not loaded, so the caller finds out only when its wait runs out.
    if (home->isLoading() || home->hasError() || !home->mainMenu() || !home->projects())
        return false;
    if (home->projects()->isLoading() || home->mainMenu()->model()->busy())
        return false;
    StoreTilesModel *tiles = home->store()->model();
    // Must match the number of tiles in catalogueWith60Tiles. Without this test an empty model
    // would pass the loop below, which would have no row to check.
    if (tiles->rowCount() != 60)
        return false;
    for (int row = 0; row < tiles->rowCount(); ++row)
        if (!tiles->images()->image(tiles->index(row).data(StoreTilesModel::ImageUrlRole).toString()))
            return false;
    return tiles->images()->pending() == 0;
}

void BM_HomeFirstFullPaint(benchmark::State &state)
{
    FakeLab::Options options;
    options.checkTokens = false;
    FakeLab lab(options);
    if (!lab.start()) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    // The tile addresses start with the lab's own base URL, so the pictures come from the lab as
    // well as the catalogue.
    lab.script("get_categories", FakeLab::Script::reply(catalogueWith60Tiles(lab.baseUrl())));
    std::vector<double> projectsMs;
    for (auto _ : state) {
        state.PauseTiming();
        Session session(lab, int(state.range(0)));
        // As in a new run: the list's file is read again, as the start-up
        // does before the home screen.
        KvKeyValueStore::resetForTests();
        (void)benchRun(StaticFunctionComposer::countStoredProjects());
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        auto *home = static_cast<Home *>(session.nav->pushNamed(KvRoutes::home));
        bool rowShown = false;
        if (!waitFor(
                [&] {
                    // The predicate runs many times per iteration; the flag lets only the first
                    // sighting of the row through, so projectsMs gets one value per iteration. For
                    // example, 2,500,000 ns is stored as 2.5 ms.
                    if (!rowShown && home->projects() && !home->projects()->isLoading()) {
                        rowShown = true;
                        projectsMs.push_back(double(clock.nsecsElapsed()) / 1e6);
                    }
                    return fullyLoaded(home);
                },
                20000)) {
            state.SkipWithError("the home screen did not load");
            break;
        }
        // Renders the whole widget at once, so that the paint falls inside the timed part instead
        // of waiting for a later paint event.
        home->grab();
    }
    benchReportSpread(state, "projects_ms", projectsMs);
}
BENCHMARK(BM_HomeFirstFullPaint)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HomeOpenedAgainAndAgain(benchmark::State &state)
{
    FakeLab::Options options;
    options.checkTokens = false;
    FakeLab lab(options);
    if (!lab.start()) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    for (auto _ : state) {
        Session session(lab);
        auto *home = static_cast<Home *>(session.nav->pushNamed(KvRoutes::home));
        // No catalogue is scripted here, so fullyLoaded, which insists on 60 tiles, is not used;
        // the content and the projects row are enough.
        waitFor([&] { return !home->isLoading() && home->projects() && !home->projects()->isLoading(); }, 10000);
        const double start = benchResidentMb();
        double afterTen = 0;
        for (int i = 0; i < 100; ++i) {
            // home is replaced on each round, and the lambda below captures it by reference, so
            // the wait looks at the new screen and not at one that may be gone.
            home = static_cast<Home *>(KvNavigate::goHome(session.nav->top()));
            waitFor([&] { return !home->isLoading() && home->projects() && !home->projects()->isLoading(); }, 10000);
            // Without this, screens released through deleteLater would pile up during the loop and
            // count as memory growth.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (i == 9)
                afterTen = benchResidentMb();
        }
        // A predicate that never holds makes this a plain 50 ms of event handling, letting late
        // work finish before the last reading.
        waitFor([] { return false; }, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["screens_on_stack"] = session.nav->depth();
        state.counters["VmRSS_after_1_MB"] = start;
        state.counters["VmRSS_after_10_MB"] = afterTen;
        state.counters["VmRSS_after_100_MB"] = benchResidentMb();
    }
}
// The counters are assigned, not summed, so a second iteration would overwrite the figures of the
// first.
BENCHMARK(BM_HomeOpenedAgainAndAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before it. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
