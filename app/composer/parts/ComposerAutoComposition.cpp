#include "composer/parts/ComposerAutoComposition.h"

#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/SetStatApp.h"
#include "utils/StaticClass.h"

#include <QPointer>
#include <QSet>

ComposerAutoComposition::ComposerAutoComposition(ComposerScreen &editor) : QObject(&editor), m_editor(editor)
{ }

QCoro::Task<> ComposerAutoComposition::callBackSelfComposition()
{
    QPointer<ComposerAutoComposition> self(this);
    if (m_editor.isClosed())
        co_return;
    QSet<QString> used;
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (e)
            used.insert(e->kvPhoto.Photo_Guid);
    const KvPhotoListPtr photos = m_editor.args().photoList;
    const bool anyFree = std::any_of(photos->begin(), photos->end(),
                                     [&](const KvPhotoPtr &p) { return p && !used.contains(p->Photo_Guid); });
    if (!anyFree) {
        StaticClass::kvMessageDialog(
            &m_editor, QStringLiteral("Autocomposizione"),
            QStringLiteral("Hai utilizzato tutte le foto.\r\n\r\nSe il prodotto non è completo, aggiungine altre."));
        co_return;
    }
    KvMessageDialogOptions o;
    o.callBack = [self] {
        if (self && !self->m_editor.isClosed())
            self->m_editor.launch(self->GoSelfComposition(), "ComposerAutoComposition::GoSelfComposition");
    };
    StaticClass::kvMessageDialog(&m_editor, QStringLiteral("Autocomposizione"),
                                 QStringLiteral("Vuoi comporre in automatico questo prodotto?"), o);
}

QCoro::Task<> ComposerAutoComposition::GoSelfComposition()
{
    QPointer<ComposerAutoComposition> self(this);
    std::vector<KvPhotoPtr> photos(m_editor.args().photoList->begin(), m_editor.args().photoList->end());
    std::vector<LayoutOfPage> layouts = m_editor.design().pageLayouts;
    co_await StaticFunctionComposer::selfComposition(photos, layouts);
    if (!self || m_editor.isClosed())
        co_return;
    kvLaunch([]() -> QCoro::Task<> { co_await SetStatApp::SendDataStat(); }(), "SetStatApp::SendDataStat");
    m_editor.markLowerLayerStale();
    m_editor.setLoading(false);
    DragDropComposer::repaintElementsInPage(
        {}, [editor = QPointer<ComposerScreen>(&m_editor)](const KvElementStack &stack, bool save) {
            if (editor)
                editor->callBackStackElementsInPage(stack, save);
        });
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page);
}
