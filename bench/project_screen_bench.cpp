#include "composer/DragDropComposer.h"
#include "composer/KvProjectSummaries.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "screens/ProjectScreen.h"
#include "screens/widgets/project/ItemProjectScreen.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvDataLog.h"
#include "utils/KvFiles.h"
#include "widgets/BreadCrumpKv.h"
#include "widgets/KvNavigate.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <malloc.h>

// The saved projects screen over 50 stored projects of 200 photos each (tray
// and photo elements): the time from opening the screen to its first paint
// with the cards, then to the shown cards' thumbnails and to the whole
// projects behind the cards, and the process's peak resident memory. With
// the argument 0 the cards index beside the list is removed first (the first
// opening after a version that did not write it); with 2 one project was
// saved again before (the index as that save left it), with 3 likewise but
// with the index from before the save (what a save that leaves the index
// alone leaves: that project is read before the cards show).
//
// BM_AnchorReadWholeList: the whole list read into projects on the UI
// thread, one after the other (what the screen waited for before its first
// card).

namespace {

constexpr int kProjects = 50;
constexpr int kPhotos = 200;

struct Session {
    QTemporaryDir docs;
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;

    Session()
    {
        KvSettings::resetForTests();
        KvSettings settings = KvSettings::current();
        settings.documentsFolder = docs.path();
        settings.waitScale = 0;
        KvSettings::setCurrent(settings);
        ConstantsKv::resetForTests();
        ConstantsKv::isFirstStart = false;
        KvKeyValueStore::resetForTests();
        DragDropComposer::resetForTests();
        KvPlatform::resetForTests();
        KvPlatform::install(std::make_unique<FakeCredentialStore>());
        StaticBreadCrumpManager::resetForTests();
        KvDataLog::setSinkForTests([](qint64, const QString &, const QString &) {});

        const QString root = benchRun(AppLocalStorage::createFolderRoot());
        // Photos of a camera's size on disk are not needed: the screen reads
        // only each project's first thumbnail and tests three originals.
        QImage thumb(400, 300, QImage::Format_RGB32);
        std::vector<Json> projects;
        for (int i = 0; i < kProjects; ++i) {
            ProjectComposerModel project;
            project.projectName = QStringLiteral("Progetto numero %1").arg(i);
            project.kvFolderProject = QStringLiteral("2026121410%1").arg(i, 2, 10, QLatin1Char('0'));
            project.dataProject = QStringLiteral("%1/11/2026").arg(1 + i % 28);
            project.product.description = QStringLiteral("Fotolibro con copertina rigida 30x30");
            const QString dir = root + project.kvFolderProject + QStringLiteral("/");
            QDir().mkpath(dir);
            thumb.fill(QColor::fromHsv((i * 7) % 360, 160, 200));
            thumb.save(dir + QStringLiteral("IMG_0_TMB.jpg"), "JPG", 90);
            for (int k = 0; k < kPhotos; ++k) {
                const QString name = QStringLiteral("IMG_%1").arg(k);
                KvPhoto photo(name, dir + name + QStringLiteral(".jpg"), 6000, 4000,
                              dir + name + QStringLiteral("_TMB.jpg"), 400, 300);
                photo.dateByExif = QStringLiteral("2026:11:01 10:00:00");
                project.kvPhotoList->push_back(std::make_shared<KvPhoto>(photo));
                auto element = std::make_shared<KvPhotoComposer>(photo);
                element->GuIdInComposer = QStringLiteral("e-%1-%2").arg(i).arg(k);
                project.listPhotoComposerInPage->push_back(element);
                if (k < 3)
                    thumb.save(photo.FullPath_ORIG, "JPG", 90);
            }
            projects.push_back(project.toJson());
        }
        benchRun(StaticFunctionComposer::setProjectStorage(std::move(projects)));

        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        Navigator::setRoot(nav);
        nav->setRoutes({{KvRoutes::home, [] { return new QWidget; }}});
        nav->push(new QWidget);
        layout->addWidget(nav);
        KvWindowMetrics::setMainWindow(window.get());
        window->show();
        QCoreApplication::processEvents();
    }
    ~Session()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KvWindowMetrics::resetForTests();
    }
};

// Resets the process's peak resident memory to what it holds now, so the
// peak read later is the screen's, not the set-up's.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Saves the newest project again under a new name, as the editor does;
// with `staleIndex` the cards index is put back as it was before the save.
bool saveOneAgain(Session &session, bool staleIndex)
{
    QFile index(session.docs.filePath(KvProjectSummaries::indexFile));
    if (!index.open(QIODevice::ReadOnly))
        return false;
    const QByteArray before = index.readAll();
    index.close();
    const QString folder = QStringLiteral("2026121410%1").arg(27, 2, 10, QLatin1Char('0'));
    const std::optional<ProjectComposerModel> project = benchRun(StaticFunctionComposer::LoadProject(folder));
    if (!project)
        return false;
    DragDropComposer::installForTests(*project);
    StaticFunctionComposer::SaveProjectArgs args;
    args.projectName = project->projectName + QStringLiteral(" (salvato)");
    args.folderName = folder;
    args.photos = project->kvPhotoList;
    args.choices = project->choices();
    if (!benchRun(StaticFunctionComposer::SaveProject(std::move(args))))
        return false;
    DragDropComposer::resetForTests();
    return !staleIndex || KvFiles::writeAtomic(index.fileName(), before);
}

// The shown cards have their pictures.
bool picturesShown(ProjectScreen *screen)
{
    ProjectCardsModel *model = screen->model();
    QListView *grid = screen->grid();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        if (!grid->viewport()->rect().intersects(grid->visualRect(index)))
            continue;
        if (ProjectCardsModel::Thumbnail(index.data(ProjectCardsModel::ThumbnailStateRole).toInt())
            == ProjectCardsModel::Thumbnail::Loading)
            return false;
    }
    return model->pendingDecodes() == 0;
}

void BM_ProjectScreenFirstPaint(benchmark::State &state)
{
    std::vector<double> peakBefore;
    std::vector<double> firstPaintMs;
    std::vector<double> picturesMs;
    std::vector<double> wholeMs;
    std::vector<double> peak;
    for (auto _ : state) {
        state.PauseTiming();
        Session session;
        if (state.range(0) == 0)
            QFile::remove(session.docs.filePath(KvProjectSummaries::indexFile));
        if (state.range(0) >= 2 && !saveOneAgain(session, state.range(0) == 3)) {
            state.SkipWithError("the project was not saved");
            break;
        }
        // As in a new run: the list's file is read again, not its texts in memory.
        KvKeyValueStore::resetForTests();
        (void)benchRun(StaticFunctionComposer::countStoredProjects());
        resetPeak();
        peakBefore.push_back(benchPeakMb());
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        auto *screen = new ProjectScreen();
        session.nav->push(screen);
        if (!benchWaitFor([&] { return !screen->isLoading(); }, 60000) || screen->model()->rowCount() != kProjects) {
            state.SkipWithError("the projects did not load");
            break;
        }
        screen->grid()->viewport()->repaint();
        firstPaintMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!benchWaitFor([&] { return picturesShown(screen); }, 60000)) {
            state.SkipWithError("the pictures did not arrive");
            break;
        }
        screen->grid()->viewport()->repaint();
        picturesMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!benchWaitFor([&] { return screen->projectList().size() == size_t(kProjects); }, 60000)) {
            state.SkipWithError("the projects were not read");
            break;
        }
        wholeMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        peak.push_back(benchPeakMb());
    }
    // Every iteration counts: the median with the best and the worst.
    benchReportSpread(state, "first_paint_ms", firstPaintMs);
    benchReportSpread(state, "pictures_ms", picturesMs);
    benchReportSpread(state, "whole_projects_ms", wholeMs);
    benchReportSpread(state, "VmHWM_MB", peak);
    benchReportSpread(state, "VmRSS_before_MB", peakBefore);
}
BENCHMARK(BM_ProjectScreenFirstPaint)->Arg(1)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AnchorReadWholeList(benchmark::State &state)
{
    Session session;
    std::vector<double> readMs;
    for (auto _ : state) {
        const auto texts =
            KvKeyValueStore::open(AppLocalStorage::projectListStore)->itemTexts(QStringLiteral("project_list"));
        QElapsedTimer clock;
        clock.start();
        std::vector<ProjectComposerModel> projects;
        for (const QByteArray &text : *texts)
            projects.push_back(
                ProjectComposerModel::fromJson(kvjson::parse(std::string_view(text.constData(), size_t(text.size())))));
        benchmark::DoNotOptimize(projects);
        readMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    benchReportSpread(state, "read_ms", readMs);
}
BENCHMARK(BM_AnchorReadWholeList)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
