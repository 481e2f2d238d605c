#pragma once

#include "composer/DragDropComposer.h"
#include "composer/PreviewRun.h"
#include "composer/models/KvElementComposer.h"

#include <QCoro/QCoroTask>

class ComposerCanvas;

// The narrow doors the editor opens to its parts. A part is made with the
// few of them it needs (and read-only references to the editor's arguments
// and measures), never with the editor itself; what it wants of another
// part it asks by signal, and the editor connects the two. A test makes a
// part with fakes of these doors alone.

// Drawing the current page again after a part changed the working document.
class ComposerPageDrawing {
public:
    // The callback the document's repaints end in: it draws the stack of
    // elements they built (later, from the event loop) and does nothing once
    // the editor is gone.
    virtual DragDropComposer::StackCallback stackDrawer() = 0;
    // Repaints the page's elements with `selected` kept selected.
    virtual void repaintKeepingSelection(const KvElementComposerPtr &selected, bool saveListUndoRedo,
                                         bool countsAsChange) = 0;
    // Draws the page again with its backgrounds and layout boxes.
    virtual void callBackStackElementsPage() = 0;
    // Draws the current page again, elements included, as the document
    // stands: no change to the project, no undo snapshot.
    virtual void redrawPage() = 0;
    // The next drawing rebuilds the backgrounds and layout boxes.
    virtual void markLowerLayerStale() = 0;
    // Draws the page from the document as it stands; `rebuildLower` with its
    // backgrounds and layout boxes.
    virtual void refreshCanvas(bool rebuildLower) = 0;
    // The page's canvas; none before the editor's first frame.
    virtual ComposerCanvas *canvas() const = 0;
    // A preview run draws the pages as printed: no box, no gestures.
    virtual PreviewRun previewMode() const = 0;

protected:
    ~ComposerPageDrawing() = default;
};

// The editor's running work: the tasks it counts until it is settled, and
// the rendering of the current page's texts that saving and clearing the
// selection wait for.
class ComposerTasks {
public:
    // Runs a task; the editor is settled while none runs.
    virtual void launch(QCoro::Task<> task, const char *what) = 0;
    // Renders the texts of the current page to their files.
    virtual QCoro::Task<> renderText() = 0;
    // Closed after a failed start or a format change: nothing more runs for it.
    virtual bool isClosed() const = 0;

protected:
    ~ComposerTasks() = default;
};
