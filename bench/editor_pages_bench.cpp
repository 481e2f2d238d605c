// The editor's page previews and saving: the preview run of a stored
// 100-page book with three texts a page and a thumbnail of its own for every
// photo, asked for from inside an event as a click does, quiet and with one
// busy process per core, up to the overview showing its
// pictures (waits scaled to zero, so the time is all work beyond the pauses:
// time, the processor time of the UI thread and of the whole process, the
// longest step of the UI thread, peak resident memory, the
// archive's bytes against the same pages stored as before with their alpha
// channel), packing its previews into the preview archive (time against the
// bytes of the PNG files), the same run eight times in one process (resident
// memory and peak after each), saving the open project from the editor while
// 50 projects are stored, and leaving the editor by its toolbar's Home 100
// times (screens on the stack, resident memory).

#include "FakeLab.h"
#include "composer/ComposerPreviews.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/MultipleView.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/models/LayoutOfPage.h"
#include "composer/parts/ComposerSaving.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "services/RestEndpoint.h"
#include "support/KvOpenStoredProject.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "widgets/KvNavigate.h"
#include "widgets/Navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <numeric>

#include <time.h>

#include "BenchTimedApplication.h"
#include "EditorBenchUtil.h"

namespace {

// Processor time of the calling thread or of the whole process, in ms.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A photo book of `pages` pages: three filled photo boxes and `texts` free
// captions a page. `thumbnails` files are shared among the photos in turn;
// 0 gives every photo a thumbnail of its own, as an imported book has.
ProjectComposerModel book(const QString &folder, const QString &photos, int pages, int texts, bool autoSave = false,
                          int thumbnails = 0)
{
    const int files = thumbnails > 0 ? thumbnails : pages * 3;
    ProjectComposerModel project;
    if (autoSave)
        project.autoSave = true;
    project.kvFolderProject = folder;
    project.projectName = folder;
    project.dataProject = QStringLiteral("14/12/2026");
    project.productVariation.idProduct = 1011;
    project.productVariation.cover = 1;
    project.productVariation.photoType = 3;
    project.product.description = QStringLiteral("Fotolibro Classico");
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_shared<ComposerPageModel>();
        page->index = i;
        page->optional = 0;
        page->page_type = i ? 1 : 0;
        page->width = 3600;
        page->height = 2400;
        page->elements = std::make_shared<LayoutOfPage>();
        page->elements->photos = std::make_shared<ElmentDimensionList>();
        for (int b = 0; b < 3; ++b) {
            auto box = std::make_shared<ElmentDimension>();
            box->left = 100 + b * 1150;
            box->top = 100;
            box->width = 1100;
            box->height = 1800;
            box->GuIdInComposer = QStringLiteral("%1-p%2-%3").arg(folder).arg(i).arg(b);
            page->elements->photos->push_back(box);
            auto e = std::make_shared<KvPhotoComposer>();
            e->GuIdInComposer = box->GuIdInComposer;
            e->inLayout = 1;
            e->indexPageContained = i;
            e->width = 1100;
            e->height = 1800;
            e->kvPhoto.Photo_Guid = box->GuIdInComposer;
            e->kvPhoto.FullPath_TMB = benchThumbnail(photos, (i * 3 + b) % files);
            e->kvPhoto.WidthPhoto_TMB = 600;
            e->kvPhoto.HeightPhoto_TMB = 400;
            e->kvPhoto.WidthPhoto_ORIG = 6000;
            e->kvPhoto.HeightPhoto_ORIG = 4000;
            project.listPhotoComposerInPage->push_back(e);
        }
        for (int t = 0; t < texts; ++t) {
            auto text = std::make_shared<KvTextComposer>(QStringLiteral("Didascalia %1 della pagina %2").arg(t).arg(i));
            text->GuIdInComposer = QStringLiteral("%1-t%2-%3")
                                       .arg(folder)
                                       .arg(i)
                                       .arg(t)
                                       .toLower()
                                       .replace(QLatin1Char('_'), QLatin1Char('-'));
            text->indexPageContained = i;
            text->left = 40 + t * 250;
            text->top = 560;
            text->width = 230;
            text->height = 30;
            project.listTextComposerInPage->push_back(text);
        }
        project.listPagesComposer->push_back(page);
        project.listFullPagesComposer->push_back(page);
    }
    return project;
}

struct EditorLab {
    QTemporaryDir docs;
    QTemporaryDir photos;
    std::unique_ptr<FakeLab> lab;
    bool ok = false;

    // The first project's photos have their own thumbnails; the others share
    // 30 (fifty stored books of their own would take minutes to make).
    explicit EditorLab(int storedProjects, int pagesEach, int firstPages = 100, bool autoSave = false)
    {
        FakeLab::Options options;
        options.checkTokens = false;
        lab = std::make_unique<FakeLab>(options);
        // The lab's threads run on the cores the benchmark was given, with
        // the system's default turns (the UI thread keeps its own).
        if (!lab->start())
            return;
        benchUseLab(QString::fromStdString(lab->baseUrl()), docs.path());
        DragDropComposer::resetForTests();
        benchRun(AppLocalStorage::createFolderRoot());
        std::vector<Json> stored;
        for (int i = 0; i < storedProjects; ++i) {
            const QString folder = QStringLiteral("Project%1").arg(i);
            QDir().mkpath(ConstantsKv::PathDocumentsStorage + folder);
            stored.push_back(book(folder, photos.path(), i == 0 ? firstPages : pagesEach, 3, autoSave, i == 0 ? 0 : 30).toJson());
        }
        benchRun(StaticFunctionComposer::setProjectStorage(std::move(stored)));
        ok = true;
    }
};

struct EditorWindow : BenchScreensWindow {
    ComposerScreen *open(const QString &folder)
    {
        if (!benchRun(kvOpenStoredProject(navigator->top(), folder)))
            return nullptr;
        auto *editor = qobject_cast<ComposerScreen *>(navigator->top());
        // Open as a customer sees it before the next tap: its first undo
        // snapshot (the whole book digested once, in a turn of its own after
        // the page shows) taken too, or a busy machine would count it in the
        // work timed next.
        if (!editor
            || !benchWaitFor(
                [&] {
                    return editor->isInitialised() && !editor->isLoading() && editor->isSettled()
                        && !DragDropComposer::listUndoRedo.empty();
                },
                30000))
            return nullptr;
        return editor;
    }
};

// The run ends with the overview showing its pictures.
bool overviewShown(EditorWindow &w)
{
    return benchSleepUntil(
        [&] {
            auto *overview = qobject_cast<MultipleView *>(w.navigator->top());
            return overview && !overview->isLoading();
        },
        600000);
}

// Back from the overview to the editor, and from the editor to the screen
// beneath; false when the editor stayed. A screen taken off the navigator is
// deleted by the event loop; this loop is no event loop's own, so the
// deletions are asked for: a screen left alive would be counted as memory of
// every later run. The run gave the book's texts their pictures, a change
// of the document: it is taken as saved, as the customer leaving after
// saving does. Otherwise the editor asks before it goes and stays open,
// and its question, left over the window, is painted again with every
// later run's screens.
bool closeOverviewAndEditor(EditorWindow &w, QPointer<ComposerScreen> editor)
{
    w.navigator->pop();
    benchWaitFor([&] { return w.navigator->top() == editor && editor->isSettled(); }, 10000);
    DragDropComposer::isProjectSaved = true;
    w.navigator->pop();
    const bool closed = benchWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !editor;
        },
        10000);
    DragDropComposer::clearForTests();
    return closed;
}

qint64 pngBytes(const QString &folder)
{
    qint64 total = 0;
    for (const QString &path : composerpreviews::pagePreviews(folder))
        total += QFileInfo(path).size();
    return total;
}

// Argument: one busy process per core this benchmark is pinned to (1) or
// none (0). The targets beside them: the run keeps at least 0.8 of the cores
// the fair-share anchor keeps in the same rounds (cores_kept_per_anchor), at
// most 2 UI events over 16 ms in 5 runs at a load up to 8, and no UI step
// over 100 ms.
void BM_PreviewRun100Pages(benchmark::State &state)
{
    EditorLab lab(1, 100);
    if (!lab.ok) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    EditorWindow w;
    const BenchBusyCores busy(state.range(0) != 0);
    const double startMb = benchPeakMb();
    double archiveMs = 0;
    qint64 bytes = 0;
    qint64 bytesWithAlpha = 0;
    qint64 textPixels = 0;
    std::vector<double> longest;
    std::vector<double> runMs;
    int overFrame = 0;
    std::vector<double> eventsOver, framesOver, longestFrame;
    std::vector<double> uiCpu, allCpu, uiWaited;
    double anchorPageMs = 0;
    double anchorTextMs = 0;
    std::vector<double> anchorMs, anchorCores;
    for (auto _ : state) {
        ComposerScreen *editor = w.open(QStringLiteral("Project0"));
        if (!editor) {
            state.SkipWithError("the project did not open");
            break;
        }
        timedApp()->startTiming();
        QElapsedTimer runTimer;
        runTimer.start();
        const double uiCpuAtStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double allCpuAtStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const qint64 uiWaitedAtStart = benchThreadWaitedNs();
        benchAsAClick(editor, [editor] { kvLaunch(editor->goToMultipleView(false), "preview run"); });
        const bool done = overviewShown(w);
        timedApp()->stopTiming();
        uiCpu.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - uiCpuAtStart);
        uiWaited.push_back(double(benchThreadWaitedNs() - uiWaitedAtStart) / 1e6);
        allCpu.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - allCpuAtStart);
        if (!done) {
            state.SkipWithError("the preview run did not end");
            break;
        }
        state.PauseTiming();
        runMs.push_back(double(runTimer.nsecsElapsed()) / 1e6);
        longest.push_back(timedApp()->longestMs());
        overFrame = std::max(overFrame, timedApp()->overFrame());
        eventsOver.push_back(timedApp()->overFrame());
        framesOver.push_back(timedApp()->framesOver16Ms());
        longestFrame.push_back(timedApp()->longestFrameMs());
        const QString folder =
            composerpreviews::previewFolder(ConstantsKv::PathDocumentsStorage, QStringLiteral("Project0"));
        bytes = pngBytes(folder);
        // The anchor: the same pages as the encoder stored them before, with
        // their alpha channel, at zlib's default level.
        // Their encoding on this thread is the step the UI thread took for
        // each page before.
        bytesWithAlpha = 0;
        for (const QString &path : composerpreviews::pagePreviews(folder)) {
            const QImage page = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            QElapsedTimer encodeTimer;
            encodeTimer.start();
            page.save(&buffer, "png");
            anchorPageMs = std::max(anchorPageMs, double(encodeTimer.nsecsElapsed()) / 1e6);
            bytesWithAlpha += encoded.size();
        }
        textPixels = 0;
        for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("text_*.png")}, QDir::Files)) {
            const QSize size = QImageReader(info.absoluteFilePath()).size();
            textPixels += qint64(size.width()) * size.height();
        }
        // A caption of the book (230 x 30) drawn and encoded at eight times
        // its size on this thread, as every text was before.
        {
            QElapsedTimer textTimer;
            textTimer.start();
            QImage caption(QSize(230 * 8, 30 * 8), QImage::Format_ARGB32_Premultiplied);
            caption.setDevicePixelRatio(8);
            caption.fill(Qt::transparent);
            QPainter p(&caption);
            p.setFont(QFont(QStringLiteral("Open Sans")));
            p.drawText(QRectF(0, 0, 230, 30), Qt::AlignCenter, QStringLiteral("Didascalia 1 della pagina 1"));
            p.end();
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            caption.save(&buffer, "png");
            anchorTextMs = std::max(anchorTextMs, double(textTimer.nsecsElapsed()) / 1e6);
        }
        QElapsedTimer timer;
        timer.start();
        composerpreviews::packArchive(
            folder, composerpreviews::archivePath(ConstantsKv::PathDocumentsStorage, QStringLiteral("Project0")));
        archiveMs = double(timer.nsecsElapsed()) / 1e6;
        const BenchAnchorRun anchor = benchArithmeticAnchor();
        anchorMs.push_back(anchor.ms);
        anchorCores.push_back(anchor.coresKept);
        if (!closeOverviewAndEditor(w, editor)) {
            state.SkipWithError("the editor stayed open");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["pages"] = 100;
    benchReportSpread(state, "ui_thread_cpu_ms", uiCpu);
    benchReportSpread(state, "process_cpu_ms", allCpu);
    // Cores the run kept busy (the process's processor time over the run's
    // wall time). Beside the busy programs, each a scheduling group of its
    // own, the kernel gives our group its fair share however many threads
    // we run: two thirds of a core in all, against the nearly two cores of
    // the quiet run.
    std::vector<double> coresUsed;
    for (size_t i = 0; i < allCpu.size() && i < runMs.size(); ++i)
        coresUsed.push_back(runMs[i] > 0 ? allCpu[i] / runMs[i] : 0);
    benchReportSpread(state, "process_cores_used", coresUsed);
    // How long the UI thread was ready to run but waited for a core.
    benchReportSpread(state, "ui_thread_waited_ms", uiWaited);
    state.counters["VmHWM_MB"] = benchPeakMb();
    state.counters["VmHWM_growth_MB"] = benchPeakMb() - startMb;
    state.counters["png_MB"] = double(bytes) / 1e6;
    state.counters["png_MB_as_before"] = double(bytesWithAlpha) / 1e6;
    state.counters["png_bytes_to_before"] = bytesWithAlpha > 0 ? double(bytes) / double(bytesWithAlpha) : 0;
    state.counters["text_Mpixels"] = double(textPixels) / 1e6;
    // The run from its start to the overview, every iteration: the work
    // beyond the pauses, which are scaled to zero.
    benchReportSpread(state, "run_ms", runMs);
    // The fair-share anchor, in the same conditions after every run: its
    // time, the cores it kept (counted as the run's are), the run's time in
    // its times, and the run's cores over its cores, round by round. The
    // target beside the busy programs: the run keeps at least 0.8 of what
    // the anchor keeps.
    benchReportSpread(state, "anchor_arithmetic_ms", anchorMs);
    benchReportSpread(state, "anchor_cores_kept", anchorCores);
    std::vector<double> perAnchor, coresPerAnchor;
    for (size_t i = 0; i < anchorMs.size() && i < runMs.size(); ++i) {
        perAnchor.push_back(anchorMs[i] > 0 ? runMs[i] / anchorMs[i] : 0);
        if (i < coresUsed.size())
            coresPerAnchor.push_back(anchorCores[i] > 0 ? coresUsed[i] / anchorCores[i] : 0);
    }
    benchReportSpread(state, "run_per_anchor", perAnchor);
    benchReportSpread(state, "cores_kept_per_anchor", coresPerAnchor);
    benchReportSpread(state, "ui_longest_step_ms", longest);
    state.counters["ui_steps_over_16ms_max"] = overFrame;
    // Per run, and over the 5 runs (see the targets above).
    benchReportSpread(state, "ui_events_over_16ms", eventsOver);
    state.counters["ui_events_over_16ms_total"] = std::accumulate(eventsOver.begin(), eventsOver.end(), 0.0);
    benchReportSpread(state, "frames_over_16ms", framesOver);
    state.counters["frames_over_16ms_total"] = std::accumulate(framesOver.begin(), framesOver.end(), 0.0);
    benchReportSpread(state, "longest_frame_ms", longestFrame);
    state.counters["busy_processes"] = busy.count();
    state.counters["load_1min"] = benchLoad();
    state.SetLabel("cores " + benchPinnedCores() + (busy.count() ? ", one busy process on each: " + busy.cores() : ""));
    state.counters["anchor_page_encode_on_ui_ms_max"] = anchorPageMs;
    state.counters["anchor_text_at_8x_on_ui_ms_max"] = anchorTextMs;
    state.counters["archive_ms"] = archiveMs;
    state.counters["archive_MB_per_s"] = archiveMs > 0 ? double(bytes) / 1e6 / (archiveMs / 1000.0) : 0;
}

// Paging through the stored 100-page book (three photos and three texts a
// page, every photo its own thumbnail) with its autosave on: 40 page changes,
// each asked for from inside an event as a click does and waited for until the new
// page is drawn and the autosave it started has ended. Every UI-thread event
// and every frame (one paint to the next) is timed; the figures are per 40
// changes, one set per iteration. Argument: one busy process per core this
// benchmark is pinned to (1) or none (0).
void BM_PageChanges100PageBook(benchmark::State &state)
{
    const bool busyCores = state.range(0) != 0;
    EditorLab lab(1, 100, 100, true);
    if (!lab.ok) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    EditorWindow w;
    ComposerScreen *editor = w.open(QStringLiteral("Project0"));
    if (!editor || !editor->saving()->autoSave()) {
        state.SkipWithError("the project did not open with its autosave on");
        return;
    }
    const BenchBusyCores busy(busyCores);
    std::vector<double> eventsOver, framesOver, longestEvent, longestFrame, changeMs;
    qint64 page = 0;
    for (auto _ : state) {
        timedApp()->startTiming();
        std::vector<double> changes;
        for (int i = 0; i < 40; ++i) {
            page = page >= 98 ? 1 : page + 1;
            QElapsedTimer timer;
            timer.start();
            benchAsAClick(editor, [editor, page] { editor->goToPage(page); });
            const bool drawn = benchSleepUntil(
                [&] {
                    return DragDropComposer::indexCurrentPage == page && editor->isSettled() && editor->canvas()
                        && !editor->canvas()->canvasItems().isEmpty();
                },
                30000);
            if (!drawn) {
                state.SkipWithError("the page change did not end");
                return;
            }
            changes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        timedApp()->stopTiming();
        eventsOver.push_back(timedApp()->overFrame());
        framesOver.push_back(timedApp()->framesOver16Ms());
        longestEvent.push_back(timedApp()->longestMs());
        longestFrame.push_back(timedApp()->longestFrameMs());
        changeMs.push_back(benchMedian(changes));
    }
    benchReportSpread(state, "ui_events_over_16ms_per_40", eventsOver);
    benchReportSpread(state, "frames_over_16ms_per_40", framesOver);
    benchReportSpread(state, "ui_longest_event_ms", longestEvent);
    benchReportSpread(state, "longest_frame_ms", longestFrame);
    benchReportSpread(state, "change_to_saved_ms", changeMs);
    state.counters["busy_processes"] = busy.count();
    state.counters["load_1min"] = benchLoad();
    state.SetLabel("cores " + benchPinnedCores() + (busyCores ? ", one busy process on each: " + busy.cores() : ""));
}

// Preview runs one after another in one process, each from a freshly opened
// editor to its overview and back: the resident memory and the peak after
// each run. A leak grows with every run; caches and allocator arenas fill
// during the first runs and then stay. Each run's time and the UI thread's
// longest step are kept too: work or screens left behind by one run make
// every later run slower and stop the screen longer.
void BM_PreviewRunAgainAndAgain(benchmark::State &state)
{
    const int pages = int(state.range(0));
    EditorLab lab(1, pages, pages);
    if (!lab.ok) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    EditorWindow w;
    std::vector<double> resident;
    std::vector<double> peak;
    std::vector<double> runMs, longest, eventsOver;
    for (auto _ : state) {
        QPointer<ComposerScreen> editor = w.open(QStringLiteral("Project0"));
        if (!editor) {
            state.SkipWithError("the project did not open");
            break;
        }
        timedApp()->startTiming();
        QElapsedTimer runTimer;
        runTimer.start();
        benchAsAClick(editor, [editor] { kvLaunch(editor->goToMultipleView(false), "preview run"); });
        const bool done = overviewShown(w);
        timedApp()->stopTiming();
        runMs.push_back(double(runTimer.nsecsElapsed()) / 1e6);
        longest.push_back(timedApp()->longestMs());
        eventsOver.push_back(timedApp()->overFrame());
        if (!done) {
            state.SkipWithError("the preview run did not end");
            break;
        }
        if (!closeOverviewAndEditor(w, editor)) {
            state.SkipWithError("the editor stayed open");
            break;
        }
        benchWaitFor([] { return false; }, 200);
        resident.push_back(benchResidentMb());
        peak.push_back(benchPeakMb());
    }
    state.counters["pages"] = pages;
    benchReportSpread(state, "run_ms", runMs);
    benchReportSpread(state, "ui_longest_step_ms", longest);
    state.counters["ui_events_over_16ms_total"] = std::accumulate(eventsOver.begin(), eventsOver.end(), 0.0);
    state.counters["load_1min"] = benchLoad();
    for (size_t i = 0; i < resident.size(); ++i) {
        state.counters["VmRSS_after_run_" + std::to_string(i + 1) + "_MB"] = resident[i];
        state.counters["VmHWM_after_run_" + std::to_string(i + 1) + "_MB"] = peak[i];
    }
}

void BM_SaveWith50StoredProjects(benchmark::State &state)
{
    EditorLab lab(50, 24);
    if (!lab.ok) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    EditorWindow w;
    ComposerScreen *editor = w.open(QStringLiteral("Project7"));
    if (!editor) {
        state.SkipWithError("the project did not open");
        return;
    }
    const qint64 storeBytes =
        QFileInfo(KvSettings::current().documentsPath() + QStringLiteral("/kelvora_project_list")).size();
    for (auto _ : state) {
        const bool saved = benchRun(editor->saving()->saveProject(false));
        if (!saved) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["stored_projects"] = 50;
    state.counters["store_MB"] = double(storeBytes) / 1e6;
    state.counters["VmHWM_MB"] = benchPeakMb();
}

// Opening a stored project and going home from the editor's toolbar, 100
// times: each editor closes with the screens beneath the new home, so the
// stack stays one screen deep and the resident memory flat.
void BM_EditorHomeAgainAndAgain(benchmark::State &state)
{
    EditorLab lab(1, 4);
    if (!lab.ok) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    EditorWindow w;
    w.navigator->setRoutes({{KvRoutes::home, [] { return new QWidget(); }}});
    double afterOne = 0;
    double afterTen = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            QPointer<ComposerScreen> editor = w.open(QStringLiteral("Project0"));
            QAbstractButton *home = nullptr;
            if (editor)
                for (QAbstractButton *b : editor->findChildren<QAbstractButton *>())
                    if (b->toolTip() == QLatin1String("Home"))
                        home = b;
            if (!home) {
                state.SkipWithError("the editor did not open with its Home");
                return;
            }
            DragDropComposer::isProjectSaved = true;
            home->click();
            const bool closed = benchWaitFor(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return !editor;
                },
                10000);
            if (!closed) {
                state.SkipWithError("the editor stayed open beneath the home");
                return;
            }
            DragDropComposer::clearForTests();
            if (i == 0)
                afterOne = benchResidentMb();
            if (i == 9)
                afterTen = benchResidentMb();
        }
    }
    state.counters["screens_on_stack"] = w.navigator->depth();
    state.counters["VmRSS_after_1_MB"] = afterOne;
    state.counters["VmRSS_after_10_MB"] = afterTen;
    state.counters["VmRSS_after_100_MB"] = benchResidentMb();
}

} // namespace

BENCHMARK(BM_PageChanges100PageBook)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreviewRun100Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreviewRunAgainAndAgain)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SaveWith50StoredProjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorHomeAgainAndAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The application is torn down without having run: its preview workers
    // end first, as they do when it quits.
    composerpreviews::endWorkers();
    return 0;
}
