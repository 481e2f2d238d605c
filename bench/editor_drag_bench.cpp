// Dragging a photo with the transformable box on a page holding 50 photos:
// 100 pointer steps, each with the frame it causes, and the undo snapshot
// taken when the button is released. Alone, and with three photos moving
// along (each step then redraws the whole group); on a quiet machine and
// with one busy process per core.

#include "FakeLab.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/parts/ComposerSelection.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "plugin/kv_box_transform_view/TransformableBox.h"
#include "services/RestEndpoint.h"
#include "support/KvOpenStoredProject.h"
#include "utils/AppLocalStorage.h"
#include "widgets/Navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <benchmark/benchmark.h>

#include "BenchUtil.h"

namespace {

// Watches the object it is installed on and counts the paint events on their way to it. Its filter
// answers false for every event, so the watched widget still receives them and paints as usual.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The fake lab, a documents folder, and a stored project whose one page
// holds 50 free photos with shadows.
struct DragSetup {
    // Declared before the lab, so it is destroyed after it. The thumbnails and the image cache
    // live in this folder, which is why the setup has to outlive the window that shows them.
    QTemporaryDir docs;
    std::unique_ptr<FakeLab> lab;
    // Stays false when the constructor returns early; only its last line sets it, so callers test
    // it before using anything else here.
    bool ok = false;

    // Writes one flat-coloured JPEG and returns its path. The hue steps by 37 degrees, so 0 to 9
    // give ten different colours (0 up to 333); calling again with the same number rewrites the
    // same file.
    QString thumbnail(int i)
    {
        const QString path = docs.filePath(QStringLiteral("t%1.jpg").arg(i));
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
        image.save(path, "JPG", 90);
        return path;
    }

    // The lab starts first because its base URL goes into the settings. The project is stored
    // last, once settings, platform fakes and the access token are in place.
    DragSetup()
    {
        FakeLab::Options options;
        options.checkTokens = false;
        lab = std::make_unique<FakeLab>(options);
        // The lab's threads run on the cores the benchmark was given, with
        // the system's default turns (the UI thread keeps its own).
        if (!lab->start())
            return;
        KvSettings s = KvSettings::current();
        s.backendRoot = QString::fromStdString(lab->baseUrl());
        s.imageHost = s.backendRoot;
        s.documentsFolder = docs.path();
        s.waitScale = 0;
        KvSettings::setCurrent(s);
        KvPlatform::install(std::make_unique<FakeReachability>());
        KvPlatform::install(std::make_unique<FakeCredentialStore>());
        RestEndpoint::resetForTests();
        KvKeyValueStore::resetForTests();
        ConstantsKv::resetForTests();
        KvImageCache::setCacheDirectory(docs.filePath(QStringLiteral("cache")));
        benchRun(AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json("bench-access-token")));

        ProjectComposerModel project;
        // dragBenchmark opens the project by this same text, so the two have to change together.
        project.kvFolderProject = QStringLiteral("Project_drag");
        project.dataProject = QStringLiteral("14/12/2026");
        project.productVariation.idProduct = 1011;
        project.productVariation.photoType = 3;
        auto page = std::make_shared<ComposerPageModel>();
        page->index = 0;
        page->optional = 0;
        page->page_type = 1;
        page->width = 3600;
        page->height = 2400;
        page->elements = std::make_shared<LayoutOfPage>();
        // Both lists receive the same shared page object, not two copies: a change made through
        // one is seen through the other.
        project.listPagesComposer->push_back(page);
        project.listFullPagesComposer->push_back(page);
        for (int i = 0; i < 50; ++i) {
            auto e = std::make_shared<KvPhotoComposer>();
            e->GuIdInComposer = QStringLiteral("photo-%1").arg(i);
            e->kvPhoto.Photo_Guid = e->GuIdInComposer;
            // Fifty photos share ten thumbnail files; photos 5, 15, 25, 35 and 45 all show t5.jpg.
            e->kvPhoto.FullPath_TMB = thumbnail(i % 10);
            e->kvPhoto.WidthPhoto_TMB = 600;
            e->kvPhoto.HeightPhoto_TMB = 400;
            e->kvPhoto.WidthPhoto_ORIG = 6000;
            e->kvPhoto.HeightPhoto_ORIG = 4000;
            // Ten columns by five rows: photo 25 lands in column 5, row 2, at left 420, top 220.
            // At 120 wide and 80 apart, neighbours in a row overlap by 40, while rows keep a gap
            // of 20.
            e->left = 20 + (i % 10) * 80;
            e->top = 20 + (i / 10) * 100;
            e->width = 120;
            e->height = 80;
            e->zindex = i;
            // Assigned before the two lines below, which write through it.
            e->kvEffectProperties = KvEffectProperties();
            e->kvEffectProperties->applyShadow = 1;
            e->kvEffectProperties->boxShadowColor = 0xFF000000;
            project.listPhotoComposerInPage->push_back(e);
        }
        benchRun(StaticFunctionComposer::setProjectStorage({project.toJson()}));
        ok = true;
    }
};

// Opens the stored project, selects photo 25 and times drags of its box. Each stage that cannot go
// on marks the benchmark as skipped and returns before the timed loop begins.
void dragBenchmark(benchmark::State &state, int followers, bool busyCores)
{
    DragSetup setup;
    if (!setup.ok) {
        state.SkipWithError("the fake lab did not start");
        return;
    }
    QWidget window;
    window.resize(1440, 900);
    auto *layout = new QVBoxLayout(&window);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    // A plain screen at the bottom of the stack, from which the editor is opened and which remains
    // after the final pop.
    navigator->push(new QWidget());
    window.show();
    benchRun(kvOpenStoredProject(navigator->top(), QStringLiteral("Project_drag")));
    auto *editor = qobject_cast<ComposerScreen *>(navigator->top());
    // The cast gives null when the top screen is not the editor; testing that first keeps the wait
    // from calling through a null pointer.
    if (!editor
        || !benchWaitFor([&] { return editor->isInitialised() && !editor->isLoading() && editor->isSettled(); },
                         20000)) {
        state.SkipWithError("the editor did not open");
        return;
    }
    benchWaitFor([] { return ComposerImageStore::instance().pendingLoads() == 0; }, 5000);
    const KvPhotoComposerPtr dragged = DragDropComposer::listPhotoComposerInPage->at(25);
    // Marks photos from the front of the list: three followers are photos 0, 1 and 2, so the
    // dragged photo 25 is not among them.
    for (int i = 0; i < followers; ++i)
        DragDropComposer::listPhotoComposerInPage->at(size_t(i))->isMultiSelected = 1;
    editor->selection()->callBackOnTapElementInPage(dragged, false);
    benchWaitFor([&] { return editor->isSettled(); }, 5000);
    // The condition is never true, so this is a fixed pause that lasts the whole timeout.
    benchWaitFor([] { return false; }, 50);
    ComposerCanvas *canvas = editor->canvas();
    QWidget *viewport = canvas->viewport();
    TransformableBox *box = canvas->transformBox();
    if (!box || !box->isVisible()) {
        state.SkipWithError("no transformable box");
        return;
    }
    // Delivers one mouse event at a scene position. sendEvent returns only after the handlers have
    // run, so their work falls inside the caller's timing. As Qt expects, a move names no button
    // of its own and carries the held one in the buttons mask.
    auto send = [&](QEvent::Type type, QPointF scene, Qt::MouseButtons buttons) {
        const QPoint local = canvas->mapFromScene(scene);
        QMouseEvent event(type, local, viewport->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };

    // The window's next frame now, painting what the step made dirty.
    PaintCounter paints;
    viewport->installEventFilter(&paints);
    // Sends the update request straight to the native window instead of waiting for the platform
    // to schedule it. The window must have been shown already, or it has no handle.
    auto frame = [&] {
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window.windowHandle(), &update);
    };
    // Sums the render counts of the canvas items and of the box's content, when that is a canvas
    // item too. The counts are running totals, so the caller subtracts a first reading.
    auto renders = [&] {
        int n = 0;
        for (ComposerCanvasItem *item : canvas->canvasItems())
            n += item->renderCount();
        if (auto *content = dynamic_cast<ComposerCanvasItem *>(box->contentItem()))
            n += content->renderCount();
        return n;
    };
    const int rendersBefore = renders();
    double stepsMs = 0, worstStepMs = 0, snapshotMs = 0;
    int drags = 0;
    int overFrame = 0;
    // Started once the editor is open: the load falls on the drags alone.
    const BenchBusyCores busy(busyCores);
    QElapsedTimer timer;
    for (auto _ : state) {
        // Back and forth, so every drag leaves a page that differs from the last snapshot.
        const double direction = (drags % 2 == 0) ? 1.0 : -1.0;
        // Read again for each drag, because the previous one left the box 100 across and 50 down
        // from where it was, or brought it back.
        const QPointF start = box->contentArea()->mapToScene(box->contentArea()->boundingRect().center());
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // Each position is measured from the start, not from the previous step: step 40 of a
        // forward drag is at +40, +20.
        for (int i = 1; i <= 100; ++i) {
            timer.start();
            send(QEvent::MouseMove, start + QPointF(direction * i, direction * i * 0.5), Qt::LeftButton);
            // The frame: the posted work of the step, then the repaint of
            // what it made dirty.
            QCoreApplication::processEvents();
            // Comes after the posted events, which may themselves mark areas dirty; the other way
            // round, their repaint would fall into the next step.
            frame();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            stepsMs += ms;
            worstStepMs = std::max(worstStepMs, ms);
            if (ms > 16.0)
                ++overFrame;
        }
        // Both are read before the release so the wait can notice either one changing: a snapshot
        // that moves the index but leaves the list the same length still ends it.
        const size_t before = DragDropComposer::listUndoRedo.size();
        const qint64 indexBefore = DragDropComposer::indexUndoRedo;
        timer.start();
        send(QEvent::MouseButtonRelease, start + QPointF(direction * 100, direction * 50), Qt::NoButton);
        benchWaitFor(
            [&] {
                return editor->isSettled()
                    && (DragDropComposer::listUndoRedo.size() != before
                        || DragDropComposer::indexUndoRedo != indexBefore);
            },
            5000);
        QCoreApplication::processEvents();
        frame();
        snapshotMs += double(timer.nsecsElapsed()) / 1e6;
        ++drags;
    }
    // A total over all drags: ten drags make 1000 steps, so 4000 renders would be four a step.
    // Read before the pop below, since the canvas and box belong to the editor.
    state.counters["renders"] = renders() - rendersBefore;
    state.counters["paints"] = paints.count;
    state.counters["step_ms"] = stepsMs / (100.0 * drags);
    state.counters["worst_step_ms"] = worstStepMs;
    state.counters["steps_over_16ms"] = overFrame;
    state.counters["busy_processes"] = busy.count();
    state.counters["release_and_snapshot_ms"] = snapshotMs / drags;
    // Spreads each release over its 100 steps: a release of 50 ms adds 0.5 ms to the step average.
    state.counters["step_incl_snapshot_ms"] = (stepsMs + snapshotMs) / (100.0 * drags);
    state.SetLabel(std::string(followers ? "3 photos moving along" : "one photo")
                   + (busyCores ? ", one busy process per core" : ""));
    navigator->pop();
}

void BM_DragOnPageWith50Photos(benchmark::State &state)
{
    dragBenchmark(state, int(state.range(0)), state.range(1) != 0);
}

} // namespace

// Arguments: photos moving along; one busy process per core (1) or not (0).
BENCHMARK(BM_DragOnPageWith50Photos)
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
