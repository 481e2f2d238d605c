#include "composer/parts/ComposerPageDrops.h"

#include "composer/ComposerDrops.h"
#include "composer/ComposerMime.h"
#include "composer/ComposerScreen.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerSelection.h"
#include "composer/widgets/LayoutManagement.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"

#include <QMimeData>

namespace {

bool carriesBackground(const QMimeData &mime)
{
    return mime.hasFormat(QString::fromLatin1(composermime::kBackground));
}

} // namespace

ComposerPageDrops::ComposerPageDrops(ComposerScreen &editor) : QObject(&editor), m_editor(editor)
{ }

void ComposerPageDrops::onPayloadMoved(const QMimeData &mime, const QPointF &scenePos)
{
    ComposerCanvas *canvas = m_editor.canvas();
    if (!canvas)
        return;
    // An element or a layout box under the pointer takes the moves: for the
    // page the payload has left.
    if (canvas->targetAt(scenePos).kind != ComposerCanvas::Target::Page) {
        onPayloadLeft();
        return;
    }
    const QPointF at = composerdrops::dropPoint(scenePos, composermime::hotspot(mime));
    m_dropTop = at.y();
    m_dropLeft = at.x();
    if (!carriesBackground(mime))
        return;
    const qint64 firstPagePosition = m_editor.design().firstPagePosition;
    const std::optional<int> area =
        composerdrops::checkAreaDrag(m_dropLeft, m_editor.pageFit().wPage, firstPagePosition);
    if (!area || (*area == m_valueSelected_BG && firstPagePosition != 0))
        return;
    m_valueSelected_BG = *area;
    m_editor.refreshCanvas(false);
}

void ComposerPageDrops::onPayloadLeft()
{
    if (m_valueSelected_BG == 0)
        return;
    m_valueSelected_BG = 0;
    m_editor.refreshCanvas(false);
}

void ComposerPageDrops::onPayloadDropped(const QMimeData &mime, const QPointF &scenePos)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - onAcceptWithDetails()"));
    ComposerCanvas *canvas = m_editor.canvas();
    if (!canvas || DragDropComposer::listPagesComposer->empty())
        return;
    const ComposerCanvas::Target target = canvas->targetAt(scenePos);
    const QPointF at = composerdrops::dropPoint(scenePos, composermime::hotspot(mime));
    QPointer<ComposerScreen> self(&m_editor);
    composerdrops::Actions actions;
    actions.refuse = [self](const QString &text) {
        if (self)
            StaticClass::kvMessageDialog(self, QStringLiteral("Azione non possibile"), text);
    };
    actions.addElement = [self](const KvElementComposerPtr &element) {
        if (self)
            self->selection()->addElementInPage(element);
    };
    actions.setLayout = [self](const LayoutOfPage &layout) {
        if (!self || !DragDropComposer::currentPage())
            return;
        LayoutManagement::SetLayoutInPage(layout, [self](bool repaint) {
            if (self)
                self->selection()->callBackSetLayoutInPage(repaint);
        });
    };
    actions.select = [self](const KvElementComposerPtr &element) {
        if (self)
            self->selection()->callBackOnTapElementInPage(element);
    };
    actions.rebuildPage = [self] {
        if (!self)
            return;
        self->markLowerLayerStale();
        self->refreshCanvas(true);
        KvChanges::markDirty(KvChanges::Document);
    };
    actions.snapshot = [self] {
        if (self)
            self->saving()->saveProjectUndoRedo();
    };
    switch (target.kind) {
    case ComposerCanvas::Target::Page: {
        m_dropTop = at.y();
        m_dropLeft = at.x();
        if (carriesBackground(mime))
            if (const std::optional<int> area = composerdrops::checkAreaDrag(m_dropLeft, m_editor.pageFit().wPage,
                                                                             m_editor.design().firstPagePosition))
                m_valueSelected_BG = *area;
        const composerdrops::PageDrop drop{at, m_valueSelected_BG};
        m_valueSelected_BG = 0;
        composerdrops::dropOnPage(mime, drop, actions);
        break;
    }
    case ComposerCanvas::Target::PhotoBox:
        composerdrops::dropOnBox(mime, target.box, actions);
        break;
    case ComposerCanvas::Target::Element:
    case ComposerCanvas::Target::TransformBox:
        composerdrops::dropOnElement(mime, target.element, at, actions);
        break;
    }
    m_valueSelected_BG = 0;
    if (self)
        m_editor.refreshCanvas(false);
}
