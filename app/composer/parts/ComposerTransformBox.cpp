/*
 * Drives the transform box on the canvas and carries its gestures into the element.
 * getTrasformableBox builds the settings, whose callbacks lead back to onTransformChanged for a
 * step and to onTransformEnd when a drag or resize ends; moveByKeys moves the element without a
 * gesture. m_transformRect is the box's rectangle and m_boxElement the element it was taken from.
 * While a gesture runs, the rectangle comes from the pointer and is not reloaded from the element.
 * Photos multi-selected with the element move along and call for a full repaint instead of a
 * canvas refresh.
 */
#include "composer/parts/ComposerTransformBox.h"

#include "composer/ComposerGeometry.h"
#include "composer/ComposerTransform.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ElementPainter.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "plugin/kv_box_transform_view/DefaultCornerHandle.h"
#include "plugin/kv_box_transform_view/TransformableBox.h"
#include "theme/AppColors.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"

ComposerTransformBox::ComposerTransformBox(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    for (LineItem &line : m_guideLines)
        line = LineItem(0, 0, 0, 0, 0, 1, AppColors::color(AppColors::guide));
}

// getTrasformableBox compares elements by pointer, so when other code changes the rectangle of the
// same element, the box learns of it only through this method or after forgetElement.
void ComposerTransformBox::prepareTransformBox(const KvElementComposerPtr &element)
{
    if (!element)
        return;
    m_boxElement = element;
    m_transformRect = composertransform::boxFor(*element);
}

void ComposerTransformBox::getTrasformableBox()
{
    ComposerCanvas *canvas = m_deps.drawing.canvas();
    if (!canvas)
        return;
    // In preview no element counts as found, so the box is hidden just as when no free element is
    // selected.
    const KvElementComposerPtr found = m_deps.drawing.previewMode() == PreviewRun::None
        ? composertransform::selectedFreeElement()
        : KvElementComposerPtr();
    if (!found) {
        canvas->hideTransformBox();
        return;
    }
    // The box works on the element its list holds.
    if (DragDropComposer::selectedElementComposer != found)
        DragDropComposer::selectedElementComposer = found;
    TransformableBox *box = canvas->transformBox();
    // During a gesture the guides and the rectangle belong to the running drag. onTransformChanged
    // calls this method between steps, and reloading them here would undo what the pointer has
    // just done.
    const bool inGesture = box && box->acceptingGesture();
    if (!inGesture) {
        composertransform::resetGuides(m_guideLines);
        // A selection made elsewhere (undo, a menu) brings its own box.
        if (m_boxElement != found)
            prepareTransformBox(found);
    }

    TransformableBoxSettings settings;
    // The box keeps these callbacks and may call them later, so those that use this object check
    // the guard first.
    QPointer<ComposerTransformBox> self(this);
    settings.buildContent = [self, found](const QRectF &rect, Flip) -> QGraphicsItem * {
        if (!self)
            return nullptr;
        auto *item = static_cast<ComposerCanvasItem *>(self->m_boxContent.data());
        // The content item is reused while it shows the same element and made anew for another.
        // m_boxContent is a QPointer, so an item deleted elsewhere reads as null and is rebuilt.
        // The static_cast holds because only this lambda fills m_boxContent.
        if (!item || item->element() != found) {
            item = new ComposerCanvasItem(QStringLiteral("box:") + found->GuIdInComposer);
            self->m_boxContent = item;
        }
        item->setElement(found);
        // With no accepted buttons, Qt passes mouse presses on to the items beneath, so the
        // content does not take the drag away from the box.
        item->setAcceptedMouseButtons(Qt::NoButton);
        // The content frame lies inside the box's border; the element fills
        // the whole box, its border drawn over it.
        item->setPos(-TransformableBox::kBorderWidth, -TransformableBox::kBorderWidth);
        // The box's size goes into a separate geometry copy, so drawing a step does not write to
        // the element. The angle is zero because the box gets it through settings.angle; keeping
        // it here would turn the element twice.
        KvElementComposer geometry = DragDropComposer::_extract_data_KvElementComposer(*found);
        geometry.width = rect.width();
        geometry.height = rect.height();
        geometry.angle = 0;
        const ElementPainter::PhotoOptions options{
            .shadowScale = composergeometry::shadowScale(self->m_deps.pageFit)};
        const QSizeF size(std::max(0.0, rect.width()), std::max(0.0, rect.height()));
        item->setContent(size, ElementPainter::outside(geometry, options), ElementPainter::signature(*found, geometry, options),
                         [found, geometry, options](QPainter &p, QSet<QString> &waits) {
                             ElementPainter::paintElement(p, *found, geometry, options, waits);
                         });
        return item;
    };
    auto look = [self](HandlePosition handle) -> QGraphicsItem * {
        if (!self)
            return nullptr;
        // Corner and side handles share this cache: one item per position, made on the first
        // request and handed out again on later ones.
        QGraphicsItem *&item = self->m_handleLooks[int(HandlePosition::Value(handle))];
        if (!item) {
            QColor fill = AppColors::color(AppColors::handleBlue);
            fill.setAlphaF(0.6);
            item = new DefaultCornerHandle(
                handle, HandleDecoration{fill, AppColors::color(AppColors::handleBlue), 1.0, 20.0}, 8.0);
        }
        return item;
    };
    settings.buildCornerHandle = look;
    settings.buildSideHandle = look;
    settings.handleSize = 24;
    settings.enabledHandles = {HandlePosition::none,     HandlePosition::left,       HandlePosition::top,
                               HandlePosition::right,    HandlePosition::bottom,     HandlePosition::topLeft,
                               HandlePosition::topRight, HandlePosition::bottomLeft, HandlePosition::bottomRight};
    settings.visibleHandles = {HandlePosition::topLeft,     HandlePosition::topRight, HandlePosition::bottomLeft,
                               HandlePosition::bottomRight, HandlePosition::top,      HandlePosition::bottom,
                               HandlePosition::left,        HandlePosition::right};
    settings.rect = m_transformRect;
    settings.angle = found->angle;
    settings.clampingRect = composertransform::clampingRect(m_deps.pageFit.wPage, m_deps.pageFit.hPage);
    // Text resizes freeform, photos and other elements in scale mode. The type is read once, when
    // the settings are built.
    const bool text = bool(std::dynamic_pointer_cast<KvTextComposer>(found));
    settings.chooseResizeMode = [text] {
        return text ? ResizeMode(ResizeMode::freeform) : ResizeMode(ResizeMode::scale);
    };
    settings.onChanged = [self](const UITransformResult &result, const KvPointerStep &, double angle) {
        if (self)
            self->onTransformChanged(result.rect, angle);
    };
    settings.onDragEnd = [self](const KvPointerEnd &) {
        if (self)
            self->onTransformEnd();
    };
    settings.onResizeEnd = [self](HandlePosition, const KvPointerEnd &) {
        if (self)
            self->onTransformEnd();
    };
    canvas->showTransformBox(settings);
}

void ComposerTransformBox::onTransformChanged(const QRectF &rect, double angle)
{
    m_transformRect = rect;
    const KvElementComposerPtr found = composertransform::selectedFreeElement();
    // The selection can go while a gesture is still sending steps; getTrasformableBox then hides
    // the box.
    if (!found) {
        getTrasformableBox();
        return;
    }
    const composertransform::StepResult step =
        composertransform::applyStep(*found, rect, angle, DragDropComposer::indexCurrentPage);
    if (!step.written) {
        // The box follows the pointer; the element keeps its last width.
        getTrasformableBox();
        return;
    }
    if (step.followers > 0) {
        composertransform::hideGuides(m_guideLines);
        // The whole group is redrawn; the undo step comes with the end of the
        // gesture, so one drag is one step to undo.
        m_deps.drawing.repaintKeepingSelection(found, false, true);
        getTrasformableBox();
        return;
    }
    // Reached only when the element moves without followers, so alignment is worked out for it
    // alone and a canvas refresh is enough.
    const std::array<bool, 4> aligned = composertransform::alignedGuides(*found, DragDropComposer::indexCurrentPage);
    composertransform::styleGuides(m_guideLines, step, angle, aligned);
    m_deps.drawing.refreshCanvas(true);
}

void ComposerTransformBox::onTransformEnd()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - onDragEnd()"));
    // The guides are hidden before the repaint, so it already finds them gone. The snapshot is
    // requested here because the steps repaint without recording undo.
    composertransform::hideGuides(m_guideLines);
    m_deps.drawing.repaintKeepingSelection(DragDropComposer::selectedElementComposer, false, true);
    Q_EMIT undoSnapshotRequested();
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerTransformBox::moveByKeys(const KvElementComposerPtr &found, double dx, double dy)
{
    const PageFit &fit = m_deps.pageFit;
    if (m_boxElement != found)
        prepareTransformBox(found);
    // The element takes the position moveBox returns, not its own plus dx and dy, so it stops at
    // the page limits together with the box.
    m_transformRect = composertransform::moveBox(m_transformRect, dx, dy, fit.wPage, fit.hPage);
    found->left = m_transformRect.left();
    found->top = m_transformRect.top();
    int followers = 0;
    for (const KvPhotoComposerPtr &photo : *DragDropComposer::listPhotoComposerInPage) {
        // Followers are the other multi-selected photos of the current page. The moved element is
        // left out by its identifier, as it may be in this list itself and would then move twice.
        if (!photo || photo->indexPageContained != DragDropComposer::indexCurrentPage || photo->isMultiSelected != 1
            || photo->GuIdInComposer == found->GuIdInComposer)
            continue;
        composertransform::moveFollower(*photo, dx, dy, fit.wPage, fit.hPage);
        ++followers;
    }
    // With followers the repaint is told to record the undo step, so the signal is emitted only in
    // the other branch; doing both would record one key press twice.
    if (followers > 0) {
        m_deps.drawing.repaintKeepingSelection(found, true, true);
    } else {
        Q_EMIT undoSnapshotRequested();
        m_deps.drawing.refreshCanvas(false);
    }
    KvChanges::markDirty(KvChanges::Document);
}
