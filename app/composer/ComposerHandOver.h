#pragma once

#include "composer/DragDropComposer.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ComposerScreen;
class QWidget;

// A book going on from the editor that holds it to a new editor of the same
// book (photos added from the editor, a format change). The editor's door
// starts it and owns it, with the editor it continues, the editor that
// starts and the document as it was. While it is pending, the editor it
// continues keeps the document beneath and draws nothing, and the one that
// starts takes no input. It ends once, on one of three ends:
// - it stood: the new editor's design landed while the editor it continues
//   still holds the book; the new editor takes the document handed on, and
//   the one it continues closes with nothing dropped;
// - it failed: the new editor cannot start; the document as it was goes back
//   to the editor it continues, the screens of the road close and the
//   customer is told there;
// - it was given up: anything else met it first (the editor it continues lost
//   the book to another road or left, the new editor left the navigator or
//   went, another book went on): the new editor closes without ever taking
//   anything, and the editor it continues, while it still holds the book, has
//   the document as it was again.
class ComposerHandOver {
public:
    enum class End { Stood, Failed, GivenUp };

    ComposerHandOver(const ComposerHandOver &) = delete;
    ComposerHandOver &operator=(const ComposerHandOver &) = delete;
    ~ComposerHandOver();

    // `starting` continues the book `from` holds; `asItWas` is the document
    // before anything was changed for the new editor. A hand-over still
    // pending is given up first: one book goes on at a time.
    static void start(ComposerScreen *from, ComposerScreen *starting, DragDropComposer::DocumentCopy asItWas);
    // Whether `editor` is the new editor of the pending hand-over, or the one
    // it continues.
    static bool isStarting(const ComposerScreen *editor);
    static bool isHandingOn(const ComposerScreen *editor);

    // The ends. Each does nothing (and says false) when `editor` takes part
    // in no pending hand-over.
    // The new editor's design landed: it takes the document, or, when the
    // book is no longer where it came from, the hand-over is given up.
    static bool stand(ComposerScreen *starting);
    static bool fail(ComposerScreen *starting, const QString &title, const QString &text);
    static void giveUp(const ComposerScreen *editor);

    // How the last hand-over ended.
    static std::optional<End> lastEnd() { return s_lastEnd; }
    static void resetForTests();

private:
    ComposerHandOver(ComposerScreen *from, ComposerScreen *starting, DragDropComposer::DocumentCopy asItWas);
    // Takes the pending hand-over `editor` takes part in out of the door,
    // ended as `end`; empty when there is none.
    static std::unique_ptr<ComposerHandOver> take(const ComposerScreen *editor, End end);
    // The document as it was, back in the editor it continues, when that one
    // still holds the book; false when it does not.
    bool giveBackTheWork();
    void closeTheNewEditor();

    QPointer<ComposerScreen> m_from;
    QPointer<ComposerScreen> m_starting;
    // Raw as well: an editor going away is matched while it is destroyed.
    const ComposerScreen *m_fromAddress;
    const ComposerScreen *m_startingAddress;
    DragDropComposer::DocumentCopy m_asItWas;
    QMetaObject::Connection m_screenLeft;

    static inline std::unique_ptr<ComposerHandOver> s_pending;
    static inline std::optional<End> s_lastEnd;
};
