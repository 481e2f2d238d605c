// The page editor's canvas: building and painting a page with 50 filtered
// photos and 20 texts (the first paint, then a repaint after one element
// changed, then one brightness slider tick with its undo snapshot), and
// opening a stored 100-page project against the local fake lab (time until
// its first page is shown, peak resident memory). And the undo snapshot that
// follows every edit, on a project of 100 pages and 1,000 elements: after an
// edit, when nothing changed, and beside it the plain decision (the whole
// project written, hashed, read back and compared list by list) as the anchor.

#include "FakeLab.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/models/LayoutOfPage.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/widgets/ComposerWarmUp.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "main/MainInit.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "services/EndpointCall.h"
#include "services/RestEndpoint.h"
#include "support/KvOpenStoredProject.h"
#include "utils/AppLocalStorage.h"
#include "utils/FilterModel.h"
#include "utils/KvFilter.h"
#include "widgets/Header/Header.h"
#include "widgets/Navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "BenchProject.h"
#include "BenchTimedApplication.h"
#include "BenchUtil.h"
#include "EditorBenchUtil.h"
#include "utils/KvIds.h"

namespace {

QTemporaryDir &files()
{
    static QTemporaryDir dir;
    return dir;
}

// Thumbnails as the photo import makes them (about 600 pixels on the long side).
QString thumbnail(int i)
{
    return benchThumbnail(files().path(), i);
}

void fiftyPhotosTwentyTexts()
{
    DragDropComposer::resetForTests();
    auto page = std::make_shared<ComposerPageModel>();
    page->index = 0;
    page->page_type = 1;
    page->width = 3600;
    page->height = 2400;
    DragDropComposer::listPagesComposer->push_back(page);
    const QList<FilterModel> filters = KvFilter::GetFilterList();
    for (int i = 0; i < 50; ++i) {
        auto e = std::make_shared<KvPhotoComposer>();
        e->GuIdInComposer = QStringLiteral("photo-%1").arg(i);
        e->kvPhoto.FullPath_TMB = thumbnail(i);
        e->kvPhoto.WidthPhoto_TMB = 600;
        e->kvPhoto.HeightPhoto_TMB = 400;
        e->kvPhoto.WidthPhoto_ORIG = 6000;
        e->kvPhoto.HeightPhoto_ORIG = 4000;
        e->kvPhoto.brightness = 0.05;
        e->filterModel = filters.at(1 + i % (filters.size() - 1));
        e->left = 20 + (i % 10) * 95;
        e->top = 20 + (i / 10) * 110;
        e->width = 150;
        e->height = 100;
        e->angle = (i % 7) * 0.1;
        e->zindex = i;
        e->kvEffectProperties = KvEffectProperties();
        e->kvEffectProperties->applyShadow = 1;
        e->kvEffectProperties->boxShadowColor = 0xFF000000;
        e->kvEffectProperties->boxShadowOpacity = 0.4;
        DragDropComposer::listPhotoComposerInPage->push_back(e);
    }
    for (int i = 0; i < 20; ++i) {
        auto t = std::make_shared<KvTextComposer>(QStringLiteral("Didascalia numero %1").arg(i));
        t->GuIdInComposer = QStringLiteral("text-%1").arg(i);
        t->left = 30 + (i % 4) * 240;
        t->top = 580 + (i / 4) * 22;
        t->width = 220;
        t->height = 22;
        t->textProperties->font_size = QStringLiteral("16");
        DragDropComposer::listTextComposerInPage->push_back(t);
    }
    DragDropComposer::resetTextPool();
}

ComposerCanvas::Context contextFor(const ComposerPageModel &page)
{
    ComposerCanvas::Context c;
    c.areaWidth = 1080;
    c.areaHeight = 690;
    c.fit = PageFit::compute(page, c.areaWidth, c.areaHeight, nullptr, nullptr);
    c.window = QSizeF(1440, 900);
    return c;
}

// What the view paints: the whole page area.
void paint(ComposerCanvas &canvas, QImage &target)
{
    QPainter p(&target);
    canvas.scene()->render(&p, QRectF(0, 0, target.width(), target.height()), canvas.sceneRect());
}

// Reading the page's 50 thumbnails on this thread, nothing else: whole
// (`drawnSize` false), or each at the size its photo is drawn at, by JPEG's
// own scaled decode (the smallest of 1/8, 1/4, 1/2 and the whole that still
// covers the photo's box). The second is the anchor of the cold paint.
double decodeThumbnailsMs(bool drawnSize)
{
    const auto &photos = *DragDropComposer::listPhotoComposerInPage;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 50; ++i) {
        QImageReader reader(thumbnail(i));
        reader.setAutoTransform(true);
        if (drawnSize) {
            const QSize stored = reader.size();
            const KvPhotoComposer &photo = *photos.at(size_t(i));
            for (int divisor = 8; divisor > 1; divisor /= 2) {
                const QSize scaled((stored.width() + divisor - 1) / divisor,
                                   (stored.height() + divisor - 1) / divisor);
                if (scaled.width() >= std::ceil(photo.width) && scaled.height() >= std::ceil(photo.height)) {
                    reader.setScaledSize(scaled);
                    break;
                }
            }
        }
        const QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Arguments: cold image store (1) or cached thumbnails (0); one busy process
// per core meanwhile (1) or not (0).
void BM_FirstPaint(benchmark::State &state)
{
    fiftyPhotosTwentyTexts();
    const bool cold = state.range(0) != 0;
    const BenchBusyCores busy(state.range(1) != 0);
    QImage target(1080, 690, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    std::vector<double> decodes;
    std::vector<double> wholeDecodes;
    QElapsedTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold)
            ComposerImageStore::instance().resetForTests();
        decodes.push_back(decodeThumbnailsMs(true));
        wholeDecodes.push_back(decodeThumbnailsMs(false));
        state.ResumeTiming();
        timer.start();
        ComposerCanvas canvas;
        canvas.setContext(contextFor(*DragDropComposer::listPagesComposer->at(0)));
        canvas.rebuildLowerLayer();
        canvas.rebuildFreeLayer(DragDropComposer::buildElementStack({}));
        paint(canvas, target);
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    benchReportSpread(state, "paint_ms", paints);
    benchReportSpread(state, "anchor_decode_50_at_drawn_size_ms", decodes);
    benchReportSpread(state, "decode_50_whole_ms", wholeDecodes);
    // Both medians come from the same iterations, so the same load. The
    // target: x_decode at most 2 for the cold store.
    state.counters["x_decode"] = benchMedian(decodes) > 0 ? benchMedian(paints) / benchMedian(decodes) : 0;
    state.counters["busy_processes"] = busy.count();
    state.counters["load_1min"] = benchLoad();
    state.SetLabel(std::string(cold ? "cold image store (decode + filter)" : "filtered thumbnails cached")
                   + ", cores " + benchPinnedCores());
}

void BM_RepaintAfterOneChange(benchmark::State &state)
{
    fiftyPhotosTwentyTexts();
    ComposerImageStore::instance().resetForTests();
    QImage target(1080, 690, QImage::Format_ARGB32_Premultiplied);
    ComposerCanvas canvas;
    canvas.setContext(contextFor(*DragDropComposer::listPagesComposer->at(0)));
    canvas.rebuildLowerLayer();
    canvas.rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    paint(canvas, target);
    const KvPhotoComposerPtr moved = DragDropComposer::listPhotoComposerInPage->at(17);
    int step = 0;
    for (auto _ : state) {
        // One element changes: moved, resized and re-filtered, as a panel does.
        ++step;
        moved->left += (step % 2) ? 3 : -3;
        moved->width = 150 + (step % 2) * 4;
        moved->kvPhoto.brightness = (step % 2) ? 0.1 : 0.05;
        canvas.rebuildFreeLayer(DragDropComposer::buildElementStack({}));
        paint(canvas, target);
    }
}

// One brightness slider tick of the properties panel on that page: the
// photo written, the element stack rebuilt on the next turn as the editor
// does, the page painted, and the undo snapshot.
void BM_BrightnessSliderTick(benchmark::State &state)
{
    fiftyPhotosTwentyTexts();
    ComposerImageStore::instance().resetForTests();
    QImage target(1080, 690, QImage::Format_ARGB32_Premultiplied);
    ComposerCanvas canvas;
    const ComposerCanvas::Context c = contextFor(*DragDropComposer::listPagesComposer->at(0));
    canvas.setContext(c);
    DragDropComposer::scalePageComposer = c.fit.scale;
    canvas.rebuildLowerLayer();
    canvas.rebuildFreeLayer(DragDropComposer::buildElementStack({}));
    paint(canvas, target);
    bool done = false;
    KvElementPropertiesController controller([&](const KvElementComposerPtr &element, ElementUpdate) {
        DragDropComposer::repaintElementsInPage(element, [&](const KvElementStack &stack, bool) {
            canvas.rebuildLowerLayer();
            canvas.rebuildFreeLayer(stack);
            StaticFunctionComposer::SaveProjectArgs args;
            args.undo = true;
            args.folderName = QStringLiteral("bench");
            args.photos = DragDropComposer::listKvPhoto;
            benchRun(StaticFunctionComposer::SaveProject(std::move(args)));
            done = true;
        });
    });
    const KvPhotoComposerPtr photo = DragDropComposer::listPhotoComposerInPage->at(25);
    DragDropComposer::selectedElementComposer = photo;
    controller.OnSelected(photo);
    double value = 0;
    for (auto _ : state) {
        done = false;
        value = value >= 9.5 ? -9.5 : value + 0.5; // a new value every tick
        controller.setBrightness(value);
        if (!benchWaitFor([&] { return done; }, 20000)) {
            state.SkipWithError("the page was not redrawn");
            break;
        }
        paint(canvas, target);
    }
    state.counters["snapshots"] = double(DragDropComposer::listUndoRedo.size());
}

// A stored project of 100 pages, three filled photo boxes and a caption each.
struct StoredProjectLab {
    QTemporaryDir docs;
    std::unique_ptr<FakeLab> lab;
    bool ok = false;

    StoredProjectLab()
    {
        FakeLab::Options options;
        options.checkTokens = false;
        lab = std::make_unique<FakeLab>(options);
        // The lab's threads run on the cores the benchmark was given, with
        // the system's default turns (the UI thread keeps its own).
        if (!lab->start())
            return;
        benchUseLab(QString::fromStdString(lab->baseUrl()), docs.path());

        ProjectComposerModel project;
        project.kvFolderProject = QStringLiteral("Project_100");
        project.projectName = QStringLiteral("Cento pagine");
        project.dataProject = QStringLiteral("14/12/2026");
        project.productVariation.idProduct = 1011;
        project.productVariation.cover = 1;
        project.productVariation.photoType = 3;
        project.product.description = QStringLiteral("Fotolibro Classico");
        for (int i = 0; i < 100; ++i) {
            auto page = std::make_shared<ComposerPageModel>();
            page->index = i;
            page->optional = 0;
            page->page_type = i ? 1 : 0;
            page->width = 3600;
            page->height = 2400;
            page->elements = std::make_shared<LayoutOfPage>();
            page->elements->photos = std::make_shared<ElmentDimensionList>();
            page->elements->texts = std::make_shared<ElmentDimensionList>();
            for (int b = 0; b < 3; ++b) {
                auto box = std::make_shared<ElmentDimension>();
                box->left = 100 + b * 1150;
                box->top = 100;
                box->width = 1100;
                box->height = 2000;
                box->GuIdInComposer = QStringLiteral("p%1-%2").arg(i).arg(b);
                page->elements->photos->push_back(box);
                auto e = std::make_shared<KvPhotoComposer>();
                e->GuIdInComposer = box->GuIdInComposer;
                e->inLayout = 1;
                e->indexPageContained = i;
                e->width = 1100;
                e->height = 2000;
                e->kvPhoto.Photo_Guid = box->GuIdInComposer;
                e->kvPhoto.FullPath_TMB = thumbnail((i * 3 + b) % 60);
                e->kvPhoto.WidthPhoto_TMB = 600;
                e->kvPhoto.HeightPhoto_TMB = 400;
                e->kvPhoto.WidthPhoto_ORIG = 6000;
                e->kvPhoto.HeightPhoto_ORIG = 4000;
                project.listPhotoComposerInPage->push_back(e);
            }
            auto caption = std::make_shared<ElmentDimension>();
            caption->left = 100;
            caption->top = 2150;
            caption->width = 3400;
            caption->height = 200;
            caption->GuIdInComposer = QStringLiteral("t%1").arg(i);
            page->elements->texts->push_back(caption);
            auto t = std::make_shared<KvTextComposer>(QStringLiteral("Pagina %1").arg(i));
            t->GuIdInComposer = caption->GuIdInComposer;
            t->inLayout = 1;
            t->indexPageContained = i;
            project.listTextComposerInPage->push_back(t);
            project.listPagesComposer->push_back(page);
            project.listFullPagesComposer->push_back(page);
        }
        benchRun(StaticFunctionComposer::setProjectStorage({project.toJson()}));
        ok = true;
    }
};

// Opens the stored 100-page project from the screen on top and waits until
// its first page is drawn on screen: the milliseconds from the open asked
// for, or a negative figure with `failure` set.
double openAndDraw(Navigator *navigator, std::string &failure)
{
    QElapsedTimer timer;
    timer.start();
    const bool opened = benchRun(kvOpenStoredProject(navigator->top(), QStringLiteral("Project_100")));
    auto *editor = qobject_cast<ComposerScreen *>(navigator->top());
    if (!opened || !editor) {
        failure = "the project did not open";
        return -1;
    }
    const bool shown = benchWaitFor(
        [&] {
            return editor->isInitialised() && !editor->isLoading() && editor->canvas() && editor->canvas()->isVisible()
                && !editor->canvas()->canvasItems().isEmpty();
        },
        20000);
    if (!shown) {
        failure = "the first page was not shown";
        return -1;
    }
    // Drawn on screen: one paint now, and the pieces it left for the next
    // turns drawn too (a paint makes pictures for a share of a frame at a
    // time).
    bool drawn = false;
    const QMetaObject::Connection whole =
        QObject::connect(editor->canvas(), &ComposerCanvas::pageDrawn, [&drawn] { drawn = true; });
    editor->canvas()->viewport()->repaint();
    const bool painted = benchWaitFor([&] { return drawn; }, 20000);
    QObject::disconnect(whole);
    if (!painted) {
        failure = "the first page was not drawn";
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_Open100PageProject(benchmark::State &state)
{
    StoredProjectLab lab;
    if (!lab.ok) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    BenchScreensWindow w;
    Navigator *navigator = w.navigator;
    std::vector<double> opens;
    std::vector<double> longest;
    for (auto _ : state) {
        ComposerImageStore::instance().resetForTests();
        timedApp()->startTiming();
        std::string failure;
        const double ms = openAndDraw(navigator, failure);
        if (ms < 0) {
            state.SkipWithError(failure.c_str());
            break;
        }
        opens.push_back(ms);
        timedApp()->stopTiming();
        longest.push_back(timedApp()->longestMs());
        state.PauseTiming();
        navigator->pop();
        benchWaitFor([] { return false; }, 5);
        // The application deletes a closed editor when its event loop next
        // turns; without one running here, it is deleted now, so no earlier
        // editor still answers the next one's changes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // From the open asked for to the first page painted; the target: at
    // most 100 ms.
    benchReportSpread(state, "open_ms", opens);
    benchReportSpread(state, "ui_longest_event_ms", longest);
    state.counters["VmHWM_MB"] = benchPeakMb();
    state.counters["load_1min"] = benchLoad();
    state.SetLabel("cores " + benchPinnedCores());
}

// The first editor of a process, which is the customer's first "Modifica":
// this program started afresh for every iteration as the application starts
// (its theme and fonts applied, a screen with the app header showing, the
// start's first request to the lab made through the client every request
// shares, and the application's start-up preparations made while that
// screen waits for the customer, `kFirstEditorIdleMs`), then the stored
// 100-page project opened and its first page drawn. Each iteration's figure
// is that first opening. Its anchor, in the same process right after it:
// the same project closed and opened again, `kLaterOpenings` times (the
// median), each after the same pause, the photos read afresh each time.
// The targets: the first opening at most 100 ms, and at most 1.3 times the
// later ones.
//
// The argument takes one part of the customer's case away, to show what it
// does for the first opening: 0 the customer's case, 1 without the start-up
// preparations, 2 without the start's request.
constexpr const char *kFirstEditorFlag = "--kv-first-editor-to=";
constexpr const char *kFirstEditorCaseFlag = "--kv-first-editor-case=";
constexpr int kFirstEditorIdleMs = 1500;
constexpr int kLaterOpenings = 3;

enum class FirstEditorCase { Customer = 0, NoPreparations = 1, NoStartRequest = 2 };

// The screen left, its editor deleted and the photos forgotten, as between
// two openings of BM_Open100PageProject, then the customer's pause.
void closeEditorAndPause(Navigator *navigator)
{
    navigator->pop();
    benchWaitFor([] { return false; }, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ComposerImageStore::instance().resetForTests();
    benchWaitFor([] { return false; }, 300);
}

// The child's side: the figures written to `out`; the exit status says
// whether they were taken.
int firstEditorChild(const QString &out, FirstEditorCase what)
{
    StoredProjectLab lab;
    if (!lab.ok)
        return 2;
    MainInit::applyTheme();
    BenchScreensWindow w;
    auto *beneath = new QWidget();
    auto *column = new QVBoxLayout(beneath);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new Header(Header::Args{}), 0, Qt::AlignTop);
    w.navigator->push(beneath);
    // The application asks the lab for its settings as it starts, through
    // the client the editor's requests go through too.
    if (what != FirstEditorCase::NoStartRequest) {
        try {
            benchRun(EndpointCall::doGetAppSetup());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "the start's request failed: %s\n", e.what());
            return 5;
        }
    }
    // The preparations run while the first screen waits for the customer:
    // each of their steps is an event the screen cannot answer during. They
    // begin half a second after the start; the screen's own first frames,
    // drawn meanwhile, are not theirs.
    if (what != FirstEditorCase::NoPreparations)
        composerwarmup::start(&w.window);
    benchWaitFor([] { return false; }, 300);
    timedApp()->startTiming();
    benchWaitFor([] { return false; }, kFirstEditorIdleMs - 300);
    // Under a profiler the preparations take longer than the customer's
    // pause: the opening is measured after them all the same.
    if (what != FirstEditorCase::NoPreparations)
        benchWaitFor([] { return composerwarmup::isDone(); }, 600000);
    timedApp()->stopTiming();
    const double warmUpLongestMs = timedApp()->longestMs();
    const double warmUpLongestCpuMs = timedApp()->longestCpuMs();
    std::string failure;
    timedApp()->startTiming();
    const double ms = openAndDraw(w.navigator, failure);
    timedApp()->stopTiming();
    const double longestMs = timedApp()->longestMs();
    // Timed as the first, each step of the UI thread too.
    std::vector<double> later;
    for (int i = 0; i < kLaterOpenings && ms >= 0; ++i) {
        closeEditorAndPause(w.navigator);
        timedApp()->startTiming();
        later.push_back(openAndDraw(w.navigator, failure));
        timedApp()->stopTiming();
        if (later.back() < 0)
            break;
    }
    if (ms < 0 || (!later.empty() && later.back() < 0)) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 3;
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return 4;
    file.write(QByteArray::number(ms) + ' ' + QByteArray::number(longestMs) + ' ' + QByteArray::number(warmUpLongestMs)
               + ' ' + QByteArray::number(warmUpLongestCpuMs) + ' ' + QByteArray::number(benchMedian(later)));
    return 0;
}

void BM_FirstEditorOfProcess(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("first-editor"));
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string what = std::to_string(state.range(0));
    std::vector<double> opens, later, ratios;
    std::vector<double> longest;
    std::vector<double> warmUpLongest, warmUpLongestCpu;
    for (auto _ : state) {
        QFile::remove(out);
        const BenchChild child =
            benchRunChild({self, kFirstEditorFlag + out.toStdString(), kFirstEditorCaseFlag + what});
        QFile file(out);
        if (!child.ran || !file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the fresh process did not open the project");
            break;
        }
        const QList<QByteArray> figures = file.readAll().split(' ');
        const double ms = figures.value(0).toDouble();
        opens.push_back(ms);
        longest.push_back(figures.value(1).toDouble());
        warmUpLongest.push_back(figures.value(2).toDouble());
        warmUpLongestCpu.push_back(figures.value(3).toDouble());
        later.push_back(figures.value(4).toDouble());
        ratios.push_back(later.back() > 0 ? ms / later.back() : 0);
        state.SetIterationTime(ms / 1000.0);
    }
    benchReportSpread(state, "first_open_ms", opens);
    // The anchor, in each process right after its first opening, and the
    // first opening in its times, process by process; the target: at most
    // 1.3.
    benchReportSpread(state, "later_open_ms", later);
    benchReportSpread(state, "first_per_later", ratios);
    benchReportSpread(state, "ui_longest_event_ms", longest);
    // The preparations' longest step while the first screen waits, and the
    // most processor time of the UI thread one step took; the target: at
    // most 8 ms.
    benchReportSpread(state, "warm_up_longest_step_ms", warmUpLongest);
    benchReportSpread(state, "warm_up_longest_step_cpu_ms", warmUpLongestCpu);
    state.counters["load_1min"] = benchLoad();
    static const char *cases[] = {"the customer's case", "without the preparations", "without the start's request"};
    state.SetLabel(std::string("a fresh process each, ") + cases[std::clamp<int64_t>(state.range(0), 0, 2)] + ", cores "
                   + benchPinnedCores());
}

// The editor's working document: the large project's lists.
KvPhotoListPtr installLargeProject()
{
    DragDropComposer::resetForTests();
    const ProjectComposerModel project = makeProject(100, 1000);
    DragDropComposer::installForTests(project);
    return project.kvPhotoList;
}

bool undoSnapshot(const KvPhotoListPtr &tray)
{
    StaticFunctionComposer::SaveProjectArgs args;
    args.undo = true;
    args.projectName = QStringLiteral("Vacanze al mare");
    args.folderName = QStringLiteral("2026121410305");
    args.photos = tray;
    args.wCopComposer = args.wPageComposer = 812.5;
    args.hCopComposer = args.hPageComposer = 406.25;
    return benchRun(StaticFunctionComposer::SaveProject(std::move(args)));
}

// The real path after an edit: one element moved, then the snapshot request.
void BM_UndoAfterEdit(benchmark::State &state)
{
    const KvPhotoListPtr tray = installLargeProject();
    undoSnapshot(tray);
    const KvPhotoComposerPtr moved = DragDropComposer::listPhotoComposerInPage->at(500);
    int step = 0;
    for (auto _ : state) {
        moved->left += (++step % 2) ? 3.0 : -2.0; // never back to a recorded value
        undoSnapshot(tray);
    }
    state.counters["snapshots"] = double(DragDropComposer::listUndoRedo.size());
    state.counters["VmHWM_MB"] = benchPeakMb();
}

// The same request when nothing changed since the last one.
void BM_UndoNothingChanged(benchmark::State &state)
{
    const KvPhotoListPtr tray = installLargeProject();
    undoSnapshot(tray);
    const size_t before = DragDropComposer::listUndoRedo.size();
    for (auto _ : state)
        undoSnapshot(tray);
    if (DragDropComposer::listUndoRedo.size() != before)
        state.SkipWithError("an unchanged project was pushed");
}

// Anchor: the plain decision at every request, after an edit.
void BM_UndoPlainDecision(benchmark::State &state)
{
    const KvPhotoListPtr tray = installLargeProject();
    ProjectComposerModel last;
    auto listsMd5 = [](const ProjectComposerModel &p) {
        auto md5Of = [](const auto &list) {
            Json out = Json::array();
            for (const auto &item : list)
                out.push_back(item->toJson());
            return KvIds::md5Hex(kvjson::dumpBytes(out));
        };
        return QStringList{md5Of(*p.listPagesComposer), md5Of(*p.listPhotoComposerInPage),
                           md5Of(*p.listKvClipartComposerInPage), md5Of(*p.listTextComposerInPage)};
    };
    const KvPhotoComposerPtr moved = DragDropComposer::listPhotoComposerInPage->at(500);
    int step = 0;
    for (auto _ : state) {
        moved->left += (++step % 2) ? 3.0 : -2.0;
        ProjectComposerModel project;
        project.kvPhotoList = tray;
        DragDropComposer::workingListsInto(project);
        const Json json = project.toJson();
        benchmark::DoNotOptimize(KvIds::md5Hex(kvjson::dumpBytes(json)));
        ProjectComposerModel snapshot = ProjectComposerModel::fromJson(json);
        benchmark::DoNotOptimize(listsMd5(snapshot) == listsMd5(last));
        last = std::move(snapshot);
    }
}

} // namespace

BENCHMARK(BM_FirstPaint)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(BM_RepaintAfterOneChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrightnessSliderTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoPlainDecision)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstEditorOfProcess)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_Open100PageProject)->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QString firstEditorOut;
    auto firstEditorCase = FirstEditorCase::Customer;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFirstEditorFlag, std::strlen(kFirstEditorFlag)) == 0)
            firstEditorOut = QString::fromLocal8Bit(argv[i] + std::strlen(kFirstEditorFlag));
        if (std::strncmp(argv[i], kFirstEditorCaseFlag, std::strlen(kFirstEditorCaseFlag)) == 0)
            firstEditorCase = FirstEditorCase(std::atoi(argv[i] + std::strlen(kFirstEditorCaseFlag)));
    }
    if (!firstEditorOut.isEmpty())
        return firstEditorChild(firstEditorOut, firstEditorCase);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
