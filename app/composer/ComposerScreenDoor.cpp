// The door of the working document: every editor opens here, and every
// road that puts a made project, a cart line or a new design into the
// document comes through here, after the editor that holds it let it go.

#include "composer/ComposerScreen.h"

#include "composer/DragDropComposer.h"
#include "utils/KvChanges.h"
#include "widgets/Navigator.h"

#include <QPointer>

namespace {

// The screen of the navigator that holds the working document, if any.
QWidget *documentHolder(Navigator *nav)
{
    if (nav)
        for (QWidget *screen : nav->screens())
            if (DragDropComposer::holdsDocument(screen))
                return screen;
    return nullptr;
}

// The same book goes on only where the document still is that book: an
// intake or a format change whose book was closed meanwhile opens a new one.
bool continuesTheDocument(const ComposerArgs &args)
{
    return args.document == ComposerArgs::Document::Continued && !args.folderProject.isEmpty()
           && DragDropComposer::currentFolderProject == args.folderProject;
}

} // namespace

void ComposerScreen::freeDocument(QWidget *from, std::function<void()> then)
{
    if (!then)
        return;
    Navigator *nav = Navigator::of(from);
    if (QWidget *holder = documentHolder(nav)) {
        const auto again = [nav = QPointer<Navigator>(nav), then] {
            if (nav)
                freeDocument(nav, then);
        };
        if (!Navigator::mayClose({holder}, ScreenCloseGuard::Toward::Elsewhere, again))
            return;
        nav->remove(holder);
    }
    DragDropComposer::clearAllData();
    then();
}

void ComposerScreen::open(QWidget *from, Args args)
{
    if (!Navigator::of(from))
        return;
    if (continuesTheDocument(args)) {
        // The new editor takes the document handed on (initState): the one
        // that held it closes without a question, as nothing of it is left.
        Navigator::of(from)->push(new ComposerScreen(std::move(args)));
        return;
    }
    freeDocument(from, [from = QPointer<QWidget>(from), args = std::move(args)]() mutable {
        Navigator *nav = Navigator::of(from);
        if (!nav)
            return;
        if (args.document == Args::Document::Made && args.madeProject) {
            DragDropComposer::installWorkingLists(*args.madeProject);
            const KvChanges::NotAnEdit opened;
            KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection);
        }
        // Installed: the document's lists are nobody else's.
        args.madeProject.reset();
        if (args.document == Args::Document::Continued) {
            // Its book is gone: this is a new one, and no line's.
            args.document = Args::Document::New;
            args.guidInPreOrder.reset();
        }
        nav->push(new ComposerScreen(std::move(args)));
    });
}
