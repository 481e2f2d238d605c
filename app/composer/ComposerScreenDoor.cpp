// The door of the working document: every editor opens here, and every
// road that puts a made project, a cart line or a new design into the
// document comes through here, after the editor that holds it let it go.

#include "composer/ComposerScreen.h"

#include "composer/ComposerHandOver.h"
#include "composer/DragDropComposer.h"
#include "utils/KvChanges.h"
#include "utils/StaticClass.h"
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

// The same book goes on only where the editor it continues still holds the
// document: the book is that editor's, whatever its folder is called. An
// intake or a format change whose editor closed meanwhile opens a new book.
ComposerScreen *continuedEditor(const ComposerArgs &args)
{
    if (args.document != ComposerArgs::Document::Continued)
        return nullptr;
    auto *editor = qobject_cast<ComposerScreen *>(args.continuedFrom.data());
    return editor && !editor->isClosed() && DragDropComposer::holdsDocument(editor) ? editor : nullptr;
}

} // namespace

void ComposerScreen::takeTheDocument(DragDropComposer::Taking how)
{
    DragDropComposer::takeDocument(
        this,
        [self = QPointer<ComposerScreen>(this)](DragDropComposer::Taking lost) {
            if (self)
                self->documentLost(lost);
        },
        how);
    m_editsWhenTaken = DragDropComposer::documentEdits;
}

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

void ComposerScreen::open(QWidget *from, Args args, std::optional<DragDropComposer::DocumentCopy> asItWas)
{
    if (!Navigator::of(from))
        return;
    if (ComposerScreen *holder = continuedEditor(args)) {
        // The new editor takes the document handed on once it stands: the
        // one that held it then closes without a question, as nothing of it
        // is left. Until then it keeps the document, beneath, and the work
        // as it was aside, taken before the new editor sets itself up on it.
        if (!asItWas) {
            asItWas = DragDropComposer::copyOfDocument();
            // Photos the editor's own intake brought are in the tray now,
            // not in the store.
            if (args.photosBefore)
                asItWas->photoCount = *args.photosBefore;
        }
        auto *successor = new ComposerScreen(std::move(args));
        ComposerHandOver::start(holder, successor, std::move(*asItWas));
        Navigator::of(from)->push(successor);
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
            args.continuedFrom = nullptr;
            args.photosBefore.reset();
        }
        nav->push(new ComposerScreen(std::move(args)));
    });
}
