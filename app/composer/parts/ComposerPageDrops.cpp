/*
 * Turns the drags of the panels' payloads over the canvas into a highlighted background area and,
 * on release, into a change of the page. Moves and leaves only keep the drop point and the
 * highlighted area up to date. The release works the point out again, looks for the target under
 * it and hands the payload to `composerdrops` with a set of callbacks. Through those the rules
 * reach the dialogs, the layout code and, by signal, the selection and the undo history. The
 * outcome then decides whether the document is marked dirty.
 */
#include "composer/parts/ComposerPageDrops.h"

#include "composer/ComposerDesign.h"
#include "composer/ComposerDrops.h"
#include "composer/ComposerGeometry.h"
#include "composer/ComposerMime.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/parts/ComposerEditorPorts.h"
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

// `deps` is copied, but its references still point at the caller's drawing, design and page fit,
// so those must outlive this object.
ComposerPageDrops::ComposerPageDrops(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

void ComposerPageDrops::onPayloadMoved(const QMimeData &mime, const QPointF &scenePos)
{
    ComposerCanvas *canvas = m_deps.drawing.canvas();
    if (!canvas)
        return;
    // An element or a layout box under the pointer takes the moves: for the
    // page the payload has left.
    if (canvas->targetAt(scenePos).kind != ComposerCanvas::Target::Page) {
        // Repeated moves over an element cost one repaint at most, since the call returns early
        // once the highlight is 0.
        onPayloadLeft();
        return;
    }
    const QPointF at = composerdrops::dropPoint(scenePos, composermime::hotspot(mime));
    // The point is recorded for every payload, but only one that carries a background goes on to
    // the highlight.
    m_dropTop = at.y();
    m_dropLeft = at.x();
    if (!carriesBackground(mime))
        return;
    const qint64 firstPagePosition = m_deps.design.firstPagePosition;
    const std::optional<int> area = composerdrops::checkAreaDrag(m_dropLeft, m_deps.pageFit.wPage, firstPagePosition);
    // Without an area the last highlight stays. With an area already highlighted, say 2 over 2,
    // the repaint is skipped when `firstPagePosition` is 1 but still done when it is 0.
    if (!area || (*area == m_valueSelected_BG && firstPagePosition != 0))
        return;
    m_valueSelected_BG = *area;
    m_deps.drawing.refreshCanvas(false);
}

void ComposerPageDrops::onPayloadLeft()
{
    if (m_valueSelected_BG == 0)
        return;
    m_valueSelected_BG = 0;
    m_deps.drawing.refreshCanvas(false);
}

void ComposerPageDrops::onPayloadDropped(const QMimeData &mime, const QPointF &scenePos)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - onAcceptWithDetails()"));
    ComposerCanvas *canvas = m_deps.drawing.canvas();
    if (!canvas || DragDropComposer::listPagesComposer->empty())
        return;
    const ComposerCanvas::Target target = canvas->targetAt(scenePos);
    const QPointF at = composerdrops::dropPoint(scenePos, composermime::hotspot(mime));
    // The callbacks hold a guarded pointer, so one that runs after this object is destroyed does
    // nothing.
    QPointer<ComposerPageDrops> self(this);
    composerdrops::Actions actions;
    actions.refuse = [self](const QString &text) {
        if (self)
            StaticClass::kvMessageDialog(self->m_deps.dialogParent, QStringLiteral("Azione non possibile"), text);
    };
    actions.addElement = [self](const KvElementComposerPtr &element) {
        if (self)
            Q_EMIT self->addElementRequested(element);
    };
    // Needs a current page. The inner callback checks `self` again because it is a separate call,
    // made by the layout code.
    actions.setLayout = [self](const LayoutOfPage &layout) {
        if (!self || !DragDropComposer::currentPage())
            return;
        LayoutManagement::SetLayoutInPage(layout, [self](bool repaint) {
            if (self)
                Q_EMIT self->layoutSetInPage(repaint);
        });
    };
    actions.select = [self](const KvElementComposerPtr &element) {
        if (self)
            Q_EMIT self->selectRequested(element);
    };
    actions.rebuildPage = [self] {
        if (!self)
            return;
        // The lower layer is marked before the refresh so that this refresh already takes the mark
        // into account.
        self->m_deps.drawing.markLowerLayerStale();
        self->m_deps.drawing.refreshCanvas(true);
        KvChanges::markDirty(KvChanges::Document);
    };
    actions.snapshot = [self] {
        if (self)
            Q_EMIT self->undoSnapshotRequested();
    };
    composerdrops::Outcome outcome = composerdrops::Outcome::Ignored;
    {
        // The page is drawn again whatever the rules decide; only a drop
        // they applied changes the project.
        const KvChanges::NotAnEdit redrawn;
        switch (target.kind) {
        case ComposerCanvas::Target::Page: {
            m_dropTop = at.y();
            m_dropLeft = at.x();
            // The area is worked out again from the release point. If that gives none, the one
            // highlighted by the last move is used.
            if (carriesBackground(mime))
                if (const std::optional<int> area =
                        composerdrops::checkAreaDrag(m_dropLeft, m_deps.pageFit.wPage, m_deps.design.firstPagePosition))
                    m_valueSelected_BG = *area;
            const composerdrops::PageDrop drop{at, m_valueSelected_BG};
            // `drop` already holds the area, so the highlight can go first: a redraw made by the
            // rules, as in `rebuildPage`, then no longer shows it.
            m_valueSelected_BG = 0;
            outcome = composerdrops::dropOnPage(mime, drop, actions);
            break;
        }
        case ComposerCanvas::Target::PhotoBox:
            outcome = composerdrops::dropOnBox(mime, target.box, actions);
            break;
        case ComposerCanvas::Target::Element:
        case ComposerCanvas::Target::TransformBox:
            outcome = composerdrops::dropOnElement(mime, target.element, at, actions);
            break;
        }
    }
    // Done after the block, so the mark falls outside the scope of `redrawn`. Ignored or refused
    // drops leave the project unmarked here.
    if (outcome == composerdrops::Outcome::Applied)
        KvChanges::markDirty(KvChanges::Document);
    // The box and element cases don't touch the highlight, so it is cleared here for them before
    // the last repaint.
    m_valueSelected_BG = 0;
    if (self)
        m_deps.drawing.refreshCanvas(false);
}
