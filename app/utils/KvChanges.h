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

Q_SIGNALS:
    void changed(KvChanges::Areas areas);

private:
    KvChanges() = default;
    void deliver();

    Areas m_pending;
    bool m_scheduled = false;
    // Bumped by resetForTests so a delivery queued before it is dropped.
    quint64 m_generation = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KvChanges::Areas)
