// The transformable box round the selected free element: its settings, the
// steps of a gesture written back into the element (and the photos moving
// with it), the guide lines, and the end of a gesture.

#include "composer/ComposerScreen.h"

#include "composer/ComposerTransform.h"
#include "composer/DragDropComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ElementPainter.h"
#include "plugin/kv_box_transform_view/DefaultCornerHandle.h"
#include "plugin/kv_box_transform_view/TransformableBox.h"
#include "theme/AppColors.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"

// Keeps the transform box and the selected free element in step. getTrasformableBox finds the
// element, hides the box when there is none, and otherwise hands the canvas fresh settings whose
// callbacks lead back here. Each pointer step reaches onTransformChanged, which stores the rect
// and writes it into the element; the end of a drag or resize reaches onTransformEnd, which saves
// the undo step. m_transformRect carries the box's rect between these calls, and the callbacks
// hold a QPointer because they can outlive the screen.
void ComposerScreen::getTrasformableBox()
{
    if (!m_canvas)
        return;
    // During a preview no element is looked up at all, so the box is hidden just as when nothing
    // is selected.
    const KvElementComposerPtr found =
        m_previewMode == PreviewRun::None ? composertransform::selectedFreeElement() : KvElementComposerPtr();
    if (!found) {
        m_canvas->hideTransformBox();
        return;
    }
    // The box works on the element its list holds.
    if (DragDropComposer::selectedElementComposer != found)
        DragDropComposer::selectedElementComposer = found;
    TransformableBox *box = m_canvas->transformBox();
    // While a gesture runs, the guides and the prepared box are left alone; resetting them would
    // work against the rect the pointer is changing.
    const bool inGesture = box && box->acceptingGesture();
    if (!inGesture) {
        composertransform::resetGuides(m_guideLines);
        // A selection made elsewhere (undo, a menu) brings its own box.
        if (m_boxElement != found)
            prepareTransformBox(found);
    }

    TransformableBoxSettings settings;
    QPointer<ComposerScreen> self(this);
    settings.buildContent = [self, found](const QRectF &rect, Flip) -> QGraphicsItem * {
        if (!self)
            return nullptr;
        auto *item = static_cast<ComposerCanvasItem *>(self->m_boxContent.data());
        // The content item is reused as long as it shows the same element, so rebuilding the
        // settings at each step does not create a new item. Another element, or an item already
        // gone, gets a new one.
        if (!item || item->element() != found) {
            item = new ComposerCanvasItem(QStringLiteral("box:") + found->GuIdInComposer);
            self->m_boxContent = item;
        }
        item->setElement(found);
        // Without mouse buttons of its own, the content lets presses pass to what lies around and
        // beneath it.
        item->setAcceptedMouseButtons(Qt::NoButton);
        // The content frame lies inside the box's border; the element fills
        // the whole box, its border drawn over it.
        item->setPos(-TransformableBox::kBorderWidth, -TransformableBox::kBorderWidth);
        // Only this copy takes the box's size and a zero angle; the element itself is not changed
        // by drawing. The turn is given to the box through settings.angle, so the content is drawn
        // upright.
        KvElementComposer geometry = DragDropComposer::_extract_data_KvElementComposer(*found);
        geometry.width = rect.width();
        geometry.height = rect.height();
        geometry.angle = 0;
        const ElementPainter::PhotoOptions options{false, false};
        // A rect can arrive with a negative side, and the content size must not: -5 by 40 becomes
        // 0 by 40.
        const QSizeF size(std::max(0.0, rect.width()), std::max(0.0, rect.height()));
        item->setContent(size, ElementPainter::outside(geometry), ElementPainter::signature(*found, geometry, options),
                         [found, geometry, options](QPainter &p, QSet<QString> &waits) {
                             ElementPainter::paintElement(p, *found, geometry, options, waits);
                         });
        return item;
    };
    auto look = [self](HandlePosition handle) -> QGraphicsItem * {
        if (!self)
            return nullptr;
        // A reference into the cache, so the handle created below is stored for its position and
        // returned again the next time.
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
    // The rect comes from the last step, not from the element, so the box can follow the pointer
    // even when the element did not accept the step.
    settings.rect = m_transformRect;
    settings.angle = found->angle;
    settings.clampingRect = composertransform::clampingRect(m_fit.wPage, m_fit.hPage);
    const bool text = bool(std::dynamic_pointer_cast<KvTextComposer>(found));
    // Text resizes freeform, other elements by scale. The kind is worked out once, outside the
    // lambda, which then needs no hold on the element.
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
    m_canvas->showTransformBox(settings);
}

void ComposerScreen::onTransformChanged(const QRectF &rect, double angle)
{
    // Stored before anything else, because getTrasformableBox reads it back when it rebuilds the
    // box in the branches below.
    m_transformRect = rect;
    const KvElementComposerPtr found = composertransform::selectedFreeElement();
    if (!found) {
        // With no element left to move, this call finds none either and hides the box.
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
    // Followers are the other photos moved by this step. Guides describe a single element, so they
    // are hidden for a group.
    if (step.followers > 0) {
        composertransform::hideGuides(m_guideLines);
        // The whole group is redrawn; the undo step comes with the end of the
        // gesture, so one drag is one step to undo.
        repaintKeepingSelection(found, false);
        getTrasformableBox();
        return;
    }
    // Only a lone element that took the step gets here: its alignment is worked out after the
    // write, from its new position, and styles the guide lines.
    const std::array<bool, 4> aligned = composertransform::alignedGuides(*found, DragDropComposer::indexCurrentPage);
    composertransform::styleGuides(m_guideLines, step, angle, aligned);
    refreshCanvas(true);
}

// Shared by the end of a drag and of a resize. The repaint passes false like those during the
// gesture, and the undo state is saved once here, after the last step has been written.
void ComposerScreen::onTransformEnd()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - onDragEnd()"));
    composertransform::hideGuides(m_guideLines);
    repaintKeepingSelection(DragDropComposer::selectedElementComposer, false);
    saveProjectUndoRedo();
    KvChanges::markDirty(KvChanges::Document);
}
