// The door of the working document: every editor opens here, and every
// road that puts a made project, a cart line or a new design into the
// document comes through here, after the editor that holds it let it go.

#include "composer/ComposerScreen.h"

#include "composer/DragDropComposer.h"
#include "composer/KvUndoDigests.h"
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

} // namespace

// What the document was when its editor handed it on.
struct ComposerScreen::HandBack {
    ProjectComposerModel work;
    qint64 page = 0;
    bool firstRepaintDone = false;
    std::optional<QString> folder;
    QString fullVersion;
    MarginCutPtr marginPage;
    MarginCutPtr marginCover;
    std::vector<ProjectComposerModel> undo;
    qint64 undoIndex = 0;
    std::optional<QString> undoMd5;
    std::vector<GlobalKeyPreview> textPool;
};

// The same book goes on only where the editor it continues still holds the
// document: the book is that editor's, whatever its folder is called. An
// intake or a format change whose editor closed meanwhile opens a new book.
ComposerScreen *ComposerScreen::continuedEditor(const Args &args)
{
    if (args.document != Args::Document::Continued)
        return nullptr;
    auto *editor = qobject_cast<ComposerScreen *>(args.continuedFrom.data());
    return editor && !editor->m_closed && DragDropComposer::holdsDocument(editor) ? editor : nullptr;
}

void ComposerScreen::keepWorkToHandBack()
{
    if (m_handBack)
        return;
    auto kept = std::make_shared<HandBack>();
    ProjectComposerModel work;
    DragDropComposer::workingListsInto(work);
    // Deep: the editor that starts fits and repairs elements in place.
    kept->work = KvUndoDigests::deepCopyOf(work);
    kept->page = DragDropComposer::indexCurrentPage;
    kept->firstRepaintDone = DragDropComposer::isFirstRepaintDone;
    kept->folder = DragDropComposer::currentFolderProject;
    kept->fullVersion = DragDropComposer::KvFullVersion;
    kept->marginPage = DragDropComposer::marginCutPage;
    kept->marginCover = DragDropComposer::marginCutCover;
    kept->undo = DragDropComposer::listUndoRedo;
    kept->undoIndex = DragDropComposer::indexUndoRedo;
    kept->undoMd5 = DragDropComposer::md5UndoRedo;
    kept->textPool = DragDropComposer::listGlobalKeyPreview_Text;
    m_handBack = std::move(kept);
}

void ComposerScreen::dropWorkKeptToHandBack()
{
    if (!m_successor)
        m_handBack.reset();
}

void ComposerScreen::handOnTo(ComposerScreen *successor)
{
    m_successor = successor;
}

void ComposerScreen::takeBackTheWork()
{
    if (!m_handBack || m_closed || !DragDropComposer::holdsDocument(this))
        return;
    // The successor stops where it is: nothing more of it reaches the document.
    if (m_successor)
        m_successor->m_closed = true;
    m_successor = nullptr;
    const std::shared_ptr<HandBack> kept = std::exchange(m_handBack, nullptr);
    DragDropComposer::installWorkingLists(kept->work);
    DragDropComposer::indexCurrentPage = kept->page;
    DragDropComposer::isFirstRepaintDone = kept->firstRepaintDone;
    DragDropComposer::currentFolderProject = kept->folder;
    DragDropComposer::KvFullVersion = kept->fullVersion;
    DragDropComposer::marginCutPage = kept->marginPage;
    DragDropComposer::marginCutCover = kept->marginCover;
    DragDropComposer::listUndoRedo = kept->undo;
    DragDropComposer::indexUndoRedo = kept->undoIndex;
    DragDropComposer::md5UndoRedo = kept->undoMd5;
    DragDropComposer::listGlobalKeyPreview_Text = kept->textPool;
    DragDropComposer::selectedElementComposer.reset();
    // The records the successor published are this editor's again.
    if (m_isInitialised) {
        DragDropComposer::optionsComposer = m_optionsComposer;
        DragDropComposer::callBackComposer = m_callBackComposer;
        DragDropComposer::listKvPhoto = m_args.photoList;
    }
    m_lowerLayerStale = true;
    // The customer's work, as it was: no change of theirs. It stays unsaved,
    // since the photos the intake added are in its tray.
    const KvChanges::NotAnEdit given;
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page | KvChanges::Selection | KvChanges::Undo);
    redrawPage();
}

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

void ComposerScreen::startFailed(const QString &title, const QString &text)
{
    auto *from = m_startPending ? qobject_cast<ComposerScreen *>(m_args.continuedFrom.data()) : nullptr;
    if (!from || from->m_closed || !DragDropComposer::holdsDocument(from)) {
        StaticClass::kvMessageDialog(window(), title, text);
        closeOnError();
        return;
    }
    m_closed = true;
    Q_EMIT closedOnError();
    from->takeBackTheWork();
    // Back in the editor the customer came from, over nothing of the road
    // that led away from it.
    if (Navigator *nav = Navigator::of(this))
        nav->popUntil([from](QWidget *screen, const QString &) { return screen == from; });
    StaticClass::kvMessageDialog(
        from, title,
        text + QStringLiteral("\n\nIl tuo progetto è rimasto com'era: non hai perso nessuna modifica."));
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

void ComposerScreen::open(QWidget *from, Args args)
{
    if (!Navigator::of(from))
        return;
    if (ComposerScreen *holder = continuedEditor(args)) {
        // The new editor takes the document handed on once it stands: the
        // one that held it then closes without a question, as nothing of it
        // is left. Until then it keeps the document, beneath, and the work
        // as it is now aside, taken before the new editor sets itself up on it.
        holder->keepWorkToHandBack();
        auto *successor = new ComposerScreen(std::move(args));
        holder->handOnTo(successor);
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
        }
        nav->push(new ComposerScreen(std::move(args)));
    });
}
