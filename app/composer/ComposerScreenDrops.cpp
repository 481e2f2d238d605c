// The page as the target of the panels' drags: the drop point, the
// background's drop area and its highlight, and the drop itself, routed to
// the innermost target under the pointer.

#include "composer/ComposerScreen.h"

#include "composer/ComposerDrops.h"
#include "composer/ComposerMime.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/widgets/LayoutManagement.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"

#include <QMimeData>

namespace {

// Handles a drag over the canvas from first move to drop. The canvas signals are wired to three
// handlers: moves keep the drop point and the background area under the pointer up to date,
// leaving clears that area, and a drop resolves its target once and passes the payload to the
// matching composerdrops function. Those functions reach the editor only through a set of
// callbacks. The handlers share the highlighted area, where 0 means none, and a change made to it
// while dragging is followed by a canvas refresh.
bool carriesBackground(const QMimeData &mime)
{
    return mime.hasFormat(QString::fromLatin1(composermime::kBackground));
}

} // namespace

// Needs the canvas to exist: without one it returns and connects nothing. Call it once per canvas,
// since a second call would connect the lambdas again and each drop would be handled twice.
void ComposerScreen::connectCanvasPointer()
{
    if (!m_canvas)
        return;
    // The handlers take the payload by reference, so a null one is stopped here.
    connect(m_canvas, &ComposerCanvas::payloadMoved, this, [this](const QMimeData *mime, const QPointF &pos) {
        if (mime)
            onPayloadMoved(*mime, pos);
    });
    connect(m_canvas, &ComposerCanvas::payloadLeft, this, [this] { onPayloadLeft(); });
    connect(m_canvas, &ComposerCanvas::payloadDropped, this, [this](const QMimeData *mime, const QPointF &pos) {
        if (mime)
            onPayloadDropped(*mime, pos);
    });
    // A press on the page takes the keys back from any input, so the arrows
    // and Delete act on what was just chosen.
    auto takeKeys = [this] {
        if (m_canvas && !m_canvas->hasFocus())
            m_canvas->setFocus(Qt::MouseFocusReason);
    };
    connect(m_canvas, &ComposerCanvas::pageTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::elementTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::textBoxTapped, this, takeKeys);
    connect(m_canvas, &ComposerCanvas::contextMenuRequested, this,
            [this](const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                   Qt::KeyboardModifiers modifiers) {
                showContextMenu(element, overElement, globalPos, modifiers.testFlag(Qt::ControlModifier));
            });
}

void ComposerScreen::onPayloadMoved(const QMimeData &mime, const QPointF &scenePos)
{
    if (!m_canvas)
        return;
    // An element or a layout box under the pointer takes the moves: for the
    // page the payload has left.
    if (m_canvas->targetAt(scenePos).kind != ComposerCanvas::Target::Page) {
        onPayloadLeft();
        return;
    }
    const QPointF at = composerdrops::dropPoint(scenePos, composermime::hotspot(mime));
    m_dropTop = at.y();
    m_dropLeft = at.x();
    if (!carriesBackground(mime))
        return;
    // The area depends on the horizontal position alone, measured against the fitted page width
    // and the first page's position.
    const std::optional<int> area = composerdrops::checkAreaDrag(m_dropLeft, m_fit.wPage, m_design.firstPagePosition);
    // An unchanged area costs no redraw, except when firstPagePosition is 0. With
    // firstPagePosition 1 and area 2 already highlighted, another move inside area 2 ends here;
    // with 0 the same move refreshes again.
    if (!area || (*area == m_valueSelected_BG && m_design.firstPagePosition != 0))
        return;
    m_valueSelected_BG = *area;
    refreshCanvas(false);
}

void ComposerScreen::onPayloadLeft()
{
    // Moves over an element or a box call this each time, so only the first one, which still finds
    // a highlight, redraws.
    if (m_valueSelected_BG == 0)
        return;
    m_valueSelected_BG = 0;
    refreshCanvas(false);
}

void ComposerScreen::onPayloadDropped(const QMimeData &mime, const QPointF &scenePos)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - onAcceptWithDetails()"));
    if (!m_canvas || DragDropComposer::listPagesComposer->empty())
        return;
    const ComposerCanvas::Target target = m_canvas->targetAt(scenePos);
    const QPointF at = composerdrops::dropPoint(scenePos, composermime::hotspot(mime));
    // The callbacks hold this guarded pointer rather than a bare one, so each does nothing once
    // the editor is destroyed.
    QPointer<ComposerScreen> self(this);
    composerdrops::Actions actions;
    actions.refuse = [self](const QString &text) {
        if (self)
            StaticClass::kvMessageDialog(self, QStringLiteral("Azione non possibile"), text);
    };
    actions.addElement = [self](const KvElementComposerPtr &element) {
        if (self)
            self->addElementInPage(element);
    };
    actions.setLayout = [self](const LayoutOfPage &layout) {
        if (!self || !DragDropComposer::currentPage())
            return;
        // The inner callback checks the pointer again, because it can run after the outer check
        // has gone out of date.
        LayoutManagement::SetLayoutInPage(layout, [self](bool repaint) {
            if (self)
                self->callBackSetLayoutInPage(repaint);
        });
    };
    actions.select = [self](const KvElementComposerPtr &element) {
        if (self)
            self->callBackOnTapElementInPage(element);
    };
    actions.rebuildPage = [self] {
        if (!self)
            return;
        // Marked stale before the refresh, so that backgrounds and layout boxes are rebuilt along
        // with the elements.
        self->m_lowerLayerStale = true;
        self->refreshCanvas(true);
        KvChanges::markDirty(KvChanges::Document);
    };
    actions.snapshot = [self] {
        if (self)
            self->saveProjectUndoRedo();
    };
    switch (target.kind) {
    case ComposerCanvas::Target::Page: {
        m_dropTop = at.y();
        m_dropLeft = at.x();
        // The area is worked out again at the release point. If none is found there, the one from
        // the last move stands: highlighted 2 and no result still drops on 2.
        if (carriesBackground(mime))
            if (const std::optional<int> area =
                    composerdrops::checkAreaDrag(m_dropLeft, m_fit.wPage, m_design.firstPagePosition))
                m_valueSelected_BG = *area;
        const composerdrops::PageDrop drop{at, m_valueSelected_BG};
        // Cleared once the drop has its own copy, so a rebuild triggered during the drop no longer
        // sees a highlighted area.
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
        refreshCanvas(false);
}
