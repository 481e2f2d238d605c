// What lies under the pointer: the transformable box, the drop targets and
// the context menus of the page canvas.
#include "composer/canvas/ComposerCanvas.h"

#include "composer/ComposerMime.h"
#include "composer/DragDropComposer.h"
#include "composer/models/LayoutOfPage.h"
#include "plugin/kv_box_transform_view/TransformableBox.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

// Climbs the parent chain from the item, so a hit on a child of the box, however deep, counts as
// the box. A null item, or a box that is hidden or not yet created, gives false.
bool ComposerCanvas::isInTransformBox(const QGraphicsItem *item) const
{
    if (!m_transformBox || !m_transformBox->isVisible())
        return false;
    for (const QGraphicsItem *i = item; i; i = i->parentItem())
        if (i == m_transformBox)
            return true;
    return false;
}

// Takes the hits from the topmost down and returns at the first that qualifies; one that fails a
// test lets the search go on beneath it. With no match the Target comes back as constructed.
ComposerCanvas::Target ComposerCanvas::targetAt(const QPointF &scenePos) const
{
    Target target;
    for (QGraphicsItem *hit : scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (!hit->isVisible())
            continue;
        if (isInTransformBox(hit)) {
            target.kind = Target::TransformBox;
            target.element = DragDropComposer::selectedElementComposer;
            return target;
        }
        auto *item = dynamic_cast<ComposerCanvasItem *>(hit);
        // contentRect() is in the item's own coordinates, hence the mapping. A point within the
        // item's shape but outside this rectangle falls through to lower items.
        if (!item || !item->contentRect().contains(item->mapFromScene(scenePos)))
            continue;
        const QString &key = item->key();
        if (key.startsWith(QLatin1String("el:")) || key.startsWith(QLatin1String("text:"))) {
            if (!item->element())
                continue;
            target.kind = Target::Element;
            target.element = item->element();
            return target;
        }
        // A photo box that holds an element is reported as that element; only an empty one can
        // become a PhotoBox target.
        if (key.startsWith(QLatin1String("photo:"))) {
            if (item->element()) {
                target.kind = Target::Element;
                target.element = item->element();
                return target;
            }
            const ComposerPagePtr page = DragDropComposer::currentPage();
            const int index = key.section(QLatin1Char(':'), 1).toInt();
            // The key holds just a position: "photo:2" gives index 2, which needs at least three
            // boxes on the current page.
            if (page && page->elements && page->elements->photos && index >= 0
                && index < int(page->elements->photos->size())) {
                target.kind = Target::PhotoBox;
                target.box = page->elements->photos->at(size_t(index));
                return target;
            }
        }
    }
    return target;
}

// The first call creates the box and sets its z value; later calls reuse it and change only the
// settings.
void ComposerCanvas::showTransformBox(const TransformableBoxSettings &settings)
{
    if (!m_transformBox) {
        m_transformBox = new TransformableBox(settings, pageItem());
        m_transformBox->setZValue(TransformBand);
    } else {
        m_transformBox->setSettings(settings);
    }
    m_transformBox->show();
}

// The free items are shown again only when a visible box goes away; a repeated call returns early
// and leaves them alone.
void ComposerCanvas::hideTransformBox()
{
    if (!m_transformBox || !m_transformBox->isVisible())
        return;
    m_transformBox->hide();
    for (ComposerCanvasItem *item : std::as_const(m_free))
        item->show();
}

// An empty photo box takes the default branch, like bare page. For the transform box no element is
// passed on, so the true flag tells the two apart.
void ComposerCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    const Target target = targetAt(mapToScene(event->pos()));
    event->accept();
    switch (target.kind) {
    case Target::TransformBox:
        Q_EMIT contextMenuRequested({}, true, event->globalPos(), event->modifiers());
        break;
    case Target::Element:
        Q_EMIT contextMenuRequested(target.element, true, event->globalPos(), event->modifiers());
        break;
    default:
        Q_EMIT contextMenuRequested({}, false, event->globalPos(), event->modifiers());
        break;
    }
}

namespace {

// Only payloads of the editor's panels are taken.
bool takePayload(QDropEvent *event)
{
    // One helper serves enter, move and drop because both drag event classes derive from
    // QDropEvent.
    if (!event->mimeData() || !composermime::carriesPayload(*event->mimeData())) {
        event->ignore();
        return false;
    }
    event->acceptProposedAction();
    return true;
}

} // namespace

// Entry is announced as a move, so listeners have a position before the pointer moves again.
void ComposerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (takePayload(event))
        Q_EMIT payloadMoved(event->mimeData(), mapToScene(event->position().toPoint()));
}

void ComposerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (takePayload(event))
        Q_EMIT payloadMoved(event->mimeData(), mapToScene(event->position().toPoint()));
}

// A leave event carries no payload or position. A drop does not pass here; it ends with
// payloadDropped.
void ComposerCanvas::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    Q_EMIT payloadLeft();
}

void ComposerCanvas::dropEvent(QDropEvent *event)
{
    if (takePayload(event))
        Q_EMIT payloadDropped(event->mimeData(), mapToScene(event->position().toPoint()));
}
