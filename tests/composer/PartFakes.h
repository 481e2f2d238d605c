#pragma once

// Fakes of the narrow doors the editor opens to its parts, so that a part
// can be made and driven without an editor.

#include "composer/ComposerArgs.h"
#include "composer/ComposerGeometry.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "utils/KvAsync.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <chrono>

#include <vector>

namespace partstest {

// Runs the tasks at once, as the editor does, and counts what was asked.
class FakeTasks : public ComposerTasks {
public:
    int launched = 0;
    int textRenders = 0;
    int running = 0;
    bool closed = false;
    // While held, the texts are rendered only once the test lets them go.
    QTimer textGate;

    void launch(QCoro::Task<> task, const char *what) override
    {
        ++launched;
        ++running;
        kvLaunch(
            [](QCoro::Task<> task, int *running) -> QCoro::Task<> {
                co_await std::move(task);
                --*running;
            }(std::move(task), &running),
            what);
    }
    QCoro::Task<> renderText() override
    {
        ++textRenders;
        if (textGate.isActive())
            co_await textGate;
    }
    bool isClosed() const override { return closed; }
    void holdTexts()
    {
        textGate.setSingleShot(true);
        textGate.start(std::chrono::hours(1));
    }
    void releaseTexts() { textGate.start(0); }
    // Every launched task ended.
    bool idle() const { return running == 0; }
};

// Records the drawings a part asks for; the stacks it hands over are
// counted as they arrive from the event loop.
class FakeDrawing : public ComposerPageDrawing {
public:
    struct Repaint {
        KvElementComposerPtr selected;
        bool saveUndo;
        bool countsAsChange;
    };
    std::vector<Repaint> repaints;
    int stacksDrawn = 0;
    int pageDrawings = 0;
    int staleMarks = 0;
    int canvasRefreshes = 0;
    PreviewRun preview = PreviewRun::None;

    DragDropComposer::StackCallback stackDrawer() override
    {
        return [this](const KvElementStack &, bool) { ++stacksDrawn; };
    }
    void repaintKeepingSelection(const KvElementComposerPtr &selected, bool saveUndo, bool countsAsChange) override
    {
        repaints.push_back({selected, saveUndo, countsAsChange});
    }
    void callBackStackElementsPage() override { ++pageDrawings; }
    void redrawPage() override { ++pageDrawings; }
    void markLowerLayerStale() override { ++staleMarks; }
    void refreshCanvas(bool) override { ++canvasRefreshes; }
    ComposerCanvas *canvas() const override { return nullptr; }
    PreviewRun previewMode() const override { return preview; }
};

// The visible top-level dialog of that object name, if any.
inline QDialog *shownDialog(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == objectName && d->isVisible())
            return d;
    return nullptr;
}

} // namespace partstest
