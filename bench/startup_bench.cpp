#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/models/ProjectComposerModel.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "main/MainInit.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "services/RestEndpoint.h"
#include "utils/AppLocalStorage.h"

#include <FakeLab.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

#include <memory>
#include <optional>

// The start sequence against the local fake lab, from the top-level view's
// set-up to the end of its first-start work, with 10, 100 and 500 saved
// projects (each with its folder). Fixed waits are scaled to 0.

namespace {

void BM_StartSequence(benchmark::State &state)
{
    const int projectCount = int(state.range(0));
    FakeLab::Options options;
    options.checkTokens = false;
    FakeLab lab(options);
    if (!lab.start()) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    const double before = benchPeakMb();
    // The previous start's window and documents folder (its 500 project
    // folders) are taken away untimed, at the top of the next pass or after
    // the last: their deletion is no part of a start.
    std::unique_ptr<MainInit> view;
    std::optional<QTemporaryDir> docs;
    for (auto _ : state) {
        state.PauseTiming();
        view.reset();
        docs.emplace();
        KvSettings::resetForTests();
        KvSettings settings = KvSettings::current();
        settings.backendRoot = QString::fromStdString(lab.baseUrl());
        settings.documentsFolder = docs->path();
        settings.waitScale = 0;
        KvSettings::setCurrent(settings);
        ConstantsKv::resetForTests();
        KvKeyValueStore::resetForTests();
        DragDropComposer::resetForTests();
        KvPlatform::resetForTests();
        RestEndpoint::resetForTests();

        const QString root = benchRun(AppLocalStorage::createFolderRoot());
        std::vector<Json> projects;
        projects.reserve(size_t(projectCount));
        for (int i = 0; i < projectCount; ++i) {
            ProjectComposerModel project;
            project.projectName = QStringLiteral("Progetto %1").arg(i);
            project.kvFolderProject = QStringLiteral("2026121410%1").arg(i);
            project.dataProject = QStringLiteral("14/12/2026");
            QDir(root).mkpath(project.kvFolderProject + QStringLiteral("/preview"));
            projects.push_back(project.toJson());
        }
        benchRun(StaticFunctionComposer::setProjectStorage(std::move(projects)));
        benchRun(AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json("bench-access-token")));
        KvKeyValueStore::resetForTests(); // read the stores from disk, as a launch does
        state.ResumeTiming();

        view = std::make_unique<MainInit>();
        bool completed = false;
        QObject::connect(view.get(), &MainInit::startSequenceFinished, [&](bool ok) { completed = ok; });
        benchRun(view->initMain());
        if (!completed) {
            state.SkipWithError("the start sequence did not complete");
            break;
        }
    }
    view.reset();
    docs.reset();
    state.counters["VmHWM_MB"] = benchPeakMb();
    state.counters["VmHWM_growth_MB"] = benchPeakMb() - before;
}
BENCHMARK(BM_StartSequence)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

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
