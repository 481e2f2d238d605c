#pragma once

#include <QFlags>
#include <QObject>

// The one change signal of the application. Mutators of shared state (the
// editor's working document, the cart, the stores) mark what they touched;
// every mark of one event-loop turn is folded into one queued changed()
// carrying the union, the way QWidget::update() folds repaints. Views
// connect once and run an idempotent refresh() of their persistent children.
class KvChanges : public QObject {
    Q_OBJECT
public:
    enum Area : unsigned { Document = 1, Selection = 2, Page = 4, Undo = 8, Cart = 16, User = 32, Catalogue = 64 };
    Q_DECLARE_FLAGS(Areas, Area)
    Q_FLAG(Areas)

    static KvChanges &instance();
    // Coalesced: one queued changed() per event-loop turn.
    static void markDirty(Areas areas);
    // Drops marks not yet delivered (connections die with their receivers).
    static void resetForTests();

    // A mark of Document is a change of the customer's work, and the working
    // document's owner is told at once (the saved mark goes, a save running
    // now no longer marks the project saved), whatever code changed it.
    // Marks that change nothing of the customer's (a load, the first
    // drawing, a save's own refresh) are made inside a NotAnEdit scope.
    using DocumentEdited = void (*)();
    static void onDocumentEdited(DocumentEdited handler);
    class NotAnEdit {
    public:
        NotAnEdit() { ++s_notAnEdit; }
        ~NotAnEdit() { --s_notAnEdit; }
        NotAnEdit(const NotAnEdit &) = delete;
        NotAnEdit &operator=(const NotAnEdit &) = delete;
    };

Q_SIGNALS:
    void changed(KvChanges::Areas areas);

private:
    KvChanges() = default;
    void deliver();

    Areas m_pending;
    bool m_scheduled = false;
    // Bumped by resetForTests so a delivery queued before it is dropped.
    quint64 m_generation = 0;
    static inline int s_notAnEdit = 0;
    static inline DocumentEdited s_documentEdited = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KvChanges::Areas)
