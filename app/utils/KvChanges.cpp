#include "utils/KvChanges.h"

#include <QCoreApplication>
#include <QMetaObject>

KvChanges &KvChanges::instance()
{
    // Lives for the whole process: views may disconnect from it while the
    // application object is being torn down.
    static KvChanges *changes = new KvChanges();
    return *changes;
}

void KvChanges::markDirty(Areas areas)
{
    if (!areas)
        return;
    // Told at once, not at delivery: a save that ends in this same turn must
    // already see the change.
    if ((areas & Document) && s_notAnEdit == 0 && s_documentEdited)
        s_documentEdited();
    KvChanges &self = instance();
    self.m_pending |= areas;
    if (self.m_scheduled)
        return;
    self.m_scheduled = true;
    const quint64 generation = self.m_generation;
    QMetaObject::invokeMethod(
        &self,
        [generation] {
            KvChanges &changes = instance();
            if (changes.m_generation == generation)
                changes.deliver();
        },
        Qt::QueuedConnection);
}

void KvChanges::onDocumentEdited(DocumentEdited handler)
{
    s_documentEdited = handler;
}

void KvChanges::deliver()
{
    const Areas areas = m_pending;
    m_pending = {};
    m_scheduled = false;
    // A refresh that marks again schedules the next turn's signal.
    if (areas)
        Q_EMIT changed(areas);
}

void KvChanges::resetForTests()
{
    KvChanges &self = instance();
    self.m_pending = {};
    self.m_scheduled = false;
    ++self.m_generation;
}
