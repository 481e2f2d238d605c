/*
 * Composes the open product in two steps: a check that ends in a message or a question, then the
 * composition itself, launched from the question's callback. The second step checks after its wait
 * that the editor is still there before it touches the drawing.
 */
#include "composer/parts/ComposerAutoComposition.h"

#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/SetStatApp.h"
#include "utils/StaticClass.h"

#include <QPointer>
#include <QSet>

ComposerAutoComposition::ComposerAutoComposition(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

QCoro::Task<> ComposerAutoComposition::callBackSelfComposition()
{
    QPointer<ComposerAutoComposition> self(this);
    if (m_deps.tasks.isClosed())
        co_return;
    // A photo counts as used when a placed element carries its Photo_Guid. With photos A and B and
    // one element holding A, B is free and the question opens.
    QSet<QString> used;
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (e)
            used.insert(e->kvPhoto.Photo_Guid);
    const KvPhotoListPtr photos = m_deps.args.photoList;
    const bool anyFree = std::any_of(photos->begin(), photos->end(),
                                     [&](const KvPhotoPtr &p) { return p && !used.contains(p->Photo_Guid); });
    if (!anyFree) {
        StaticClass::kvMessageDialog(
            m_deps.dialogParent, QStringLiteral("Autocomposizione"),
            QStringLiteral("Hai utilizzato tutte le foto.\r\n\r\nSe il prodotto non è completo, aggiungine altre."));
        co_return;
    }
    KvMessageDialogOptions o;
    // The callback runs after this coroutine has ended, so it checks again that the object lives
    // and the tasks are open.
    o.callBack = [self] {
        if (self && !self->m_deps.tasks.isClosed())
            self->m_deps.tasks.launch(self->GoSelfComposition(), "ComposerAutoComposition::GoSelfComposition");
    };
    StaticClass::kvMessageDialog(m_deps.dialogParent, QStringLiteral("Autocomposizione"),
                                 QStringLiteral("Vuoi comporre in automatico questo prodotto?"), o);
}

QCoro::Task<> ComposerAutoComposition::GoSelfComposition()
{
    QPointer<ComposerAutoComposition> self(this);
    // Both lists are copied into the coroutine's frame, so they last through the wait even if the
    // editor goes away.
    std::vector<KvPhotoPtr> photos(m_deps.args.photoList->begin(), m_deps.args.photoList->end());
    std::vector<LayoutOfPage> layouts = m_deps.design.pageLayouts;
    co_await StaticFunctionComposer::selfComposition(photos, layouts);
    if (!self || m_deps.tasks.isClosed())
        co_return;
    // Launched on its own, so the steps below do not wait for it. The lambda captures nothing,
    // because its closure is gone once this statement ends.
    kvLaunch([]() -> QCoro::Task<> { co_await SetStatApp::SendDataStat(); }(), "SetStatApp::SendDataStat");
    m_deps.drawing.markLowerLayerStale();
    Q_EMIT composed();
    DragDropComposer::repaintElementsInPage({}, m_deps.drawing.stackDrawer());
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page);
}
