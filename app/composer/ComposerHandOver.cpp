#include "composer/ComposerHandOver.h"

#include "composer/ComposerScreen.h"
#include "utils/StaticClass.h"
#include "widgets/Navigator.h"

#include <QDialog>
#include <QTimer>

ComposerHandOver::ComposerHandOver(ComposerScreen *from, ComposerScreen *starting,
                                   DragDropComposer::DocumentCopy asItWas)
    : m_from(from),
      m_starting(starting),
      m_fromAddress(from),
      m_startingAddress(starting),
      m_asItWas(std::move(asItWas))
{ }

ComposerHandOver::~ComposerHandOver()
{
    QObject::disconnect(m_screenLeft);
}

void ComposerHandOver::start(ComposerScreen *from, ComposerScreen *starting, DragDropComposer::DocumentCopy asItWas)
{
    if (s_pending)
        giveUp(s_pending->m_startingAddress);
    s_pending.reset(new ComposerHandOver(from, starting, std::move(asItWas)));
    // Either editor leaving the navigator (the breadcrumb, Home, "NO" to a
    // question, a screen replaced) ends it at once, not when the screen is
    // deleted a turn later: a design landing in between takes nothing.
    if (Navigator *nav = Navigator::of(from))
        s_pending->m_screenLeft = QObject::connect(nav, &Navigator::screenLeft, nav, [](QWidget *screen) {
            if (auto *editor = qobject_cast<ComposerScreen *>(screen))
                giveUp(editor);
        });
}

bool ComposerHandOver::isStarting(const ComposerScreen *editor)
{
    return editor && s_pending && s_pending->m_startingAddress == editor;
}

bool ComposerHandOver::isHandingOn(const ComposerScreen *editor)
{
    return editor && s_pending && s_pending->m_fromAddress == editor;
}

std::unique_ptr<ComposerHandOver> ComposerHandOver::take(const ComposerScreen *editor, End end)
{
    if (!editor || !s_pending || (s_pending->m_fromAddress != editor && s_pending->m_startingAddress != editor))
        return nullptr;
    s_lastEnd = end;
    return std::move(s_pending);
}

bool ComposerHandOver::stand(ComposerScreen *starting)
{
    if (!isStarting(starting))
        return false;
    ComposerScreen *from = s_pending->m_from;
    // The book must still be where it came from: otherwise the document now
    // is another book's, which this editor must never take.
    if (!from || from->m_closed || !DragDropComposer::holdsDocument(from) || starting->m_closed) {
        giveUp(starting);
        return false;
    }
    // The customer is being asked whether to leave the book: the answer goes
    // first. "SI" or "NO" closes the new editor and gives the hand-over up;
    // if it is still pending after the answer, it stands then.
    if (QDialog *question = from->m_leaveQuestion) {
        QObject::connect(
            question, &QDialog::finished, starting,
            [starting = QPointer<ComposerScreen>(starting)] {
                QTimer::singleShot(0, starting, [starting] {
                    if (starting)
                        stand(starting);
                });
            },
            Qt::SingleShotConnection);
        return false;
    }
    const std::unique_ptr<ComposerHandOver> ended = take(starting, End::Stood);
    // The editor it continues closes on this, its work handed on.
    starting->takeTheDocument(DragDropComposer::Taking::HandedOn);
    starting->loadingMayEnd();
    return true;
}

bool ComposerHandOver::fail(ComposerScreen *starting, const QString &title, const QString &text)
{
    if (!isStarting(starting))
        return false;
    const std::unique_ptr<ComposerHandOver> ended = take(starting, End::Failed);
    ended->closeTheNewEditor();
    ComposerScreen *from = ended->m_from;
    if (!ended->giveBackTheWork()) {
        // Nothing to go back to: the customer is told where they are.
        StaticClass::kvMessageDialog(starting->window(), title, text);
        return true;
    }
    // Back in the editor the customer came from, over nothing of the road
    // that led away from it.
    if (Navigator *nav = Navigator::of(from))
        nav->popUntil([from](QWidget *screen, const QString &) { return screen == from; });
    StaticClass::kvMessageDialog(
        from, title, text + QStringLiteral("\n\nIl tuo progetto è rimasto com'era: non hai perso nessuna modifica."));
    return true;
}

void ComposerHandOver::giveUp(const ComposerScreen *editor)
{
    const std::unique_ptr<ComposerHandOver> ended = take(editor, End::GivenUp);
    if (!ended)
        return;
    ended->closeTheNewEditor();
    ended->giveBackTheWork();
}

bool ComposerHandOver::giveBackTheWork()
{
    ComposerScreen *from = m_from;
    if (!from || from->m_closed || !DragDropComposer::holdsDocument(from))
        return false;
    DragDropComposer::restoreDocument(std::move(m_asItWas));
    from->workGivenBack();
    return true;
}

void ComposerHandOver::closeTheNewEditor()
{
    // Stops where it is: nothing more of it reaches the document. It leaves
    // the navigator on the next turn, once the road that ended the hand-over
    // has put its own screen up.
    if (ComposerScreen *starting = m_starting; starting && !starting->m_closed)
        starting->leaveAsClosed();
}

void ComposerHandOver::resetForTests()
{
    s_pending.reset();
    s_lastEnd.reset();
}
