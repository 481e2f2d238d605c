/*
 * Turns a payload dropped in the editor into changes of the working document. The QMimeData
 * overloads decode the drag and pass a recognised payload to the variant overloads, which choose
 * the rule by payload type and by what lies under the cursor. The current page and its photo list
 * are read from the shared state of DragDropComposer, so the page dropped on must already be the
 * current one. New elements, layouts, selection, redrawing and undo steps are requested through
 * the callbacks in Actions.
 */
#include "composer/ComposerDrops.h"

#include "composer/DragDropComposer.h"
#include "composer/widgets/LayoutManagement.h"
#include "services/models/KvBackendCodes.h"

#include <QDebug>
#include <QMimeData>

#include <cmath>

namespace composerdrops {

const QString kGraphicLayoutRefusal = QStringLiteral("Non è possibile inserire l'oggetto selezionato su questa "
                                                     "grafica\n\rSe preferisci personalizzare la pagina, scegli "
                                                     "uno dei layout presenti nella sezione: Classici");

namespace {

// An explicit 1 in element_template_disabled is needed: with no current page, no layout or an
// unset flag the answer is false, and nothing is refused.
bool graphicLayout()
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    return page && page->elements && page->elements->element_template_disabled.value_or(0) == 1;
}

// Calling an empty std::function throws, so a callback that was not set is skipped and a caller
// may fill in just those it needs.
template <class F> void call(const F &f)
{
    if (f)
        f();
}

template <class F, class A> void call(const F &f, const A &a)
{
    if (f)
        f(a);
}

} // namespace

// A cursor at (120, 80) holding the image at (20, 10) gives (100, 70), the image's top-left
// corner.
QPointF dropPoint(QPointF cursorOnPage, QPoint hotspot)
{
    return cursorOnPage - QPointF(hotspot);
}

// With position 3 the page is split into thirds, and the middle one means the whole page. On a
// page 600 wide, a left edge at 150 gives 1, 200 gives 2 and 400 gives 3, each limit belonging to
// the area on its right.
std::optional<int> checkAreaDrag(double dropLeft, double pageWidth, qint64 firstPagePosition)
{
    if (firstPagePosition == 0)
        return 2;
    if (firstPagePosition != 3)
        return std::nullopt;
    if (dropLeft < pageWidth / 3)
        return 1;
    if (dropLeft < 2 * pageWidth / 3)
        return 2;
    return 3;
}

void applyBackground(ComposerPageModel &page, const QString &background, int area)
{
    // The area is not looked at here: without a layout there is no other half to keep, so even 1
    // or 3 yields a full background.
    if (!page.elements) {
        auto layout = std::make_shared<LayoutOfPage>();
        layout->element_background = background;
        page.elements = layout;
        return;
    }
    LayoutOfPage &layout = *page.elements;
    // A full background and the halves exclude each other. From a full A, dropping B with area 1
    // empties the full one and sets the left half; dropping C with area 3 then keeps B and sets
    // the right half.
    switch (area) {
    case 1:
        layout.element_background = QString();
        layout.element_background_sx = background;
        break;
    case 3:
        layout.element_background = QString();
        layout.element_background_dx = background;
        break;
    // Any value other than 1 and 3 is treated as the whole page, not just 0 and 2.
    default:
        layout.element_background = background;
        layout.element_background_sx = QString();
        layout.element_background_dx = QString();
        break;
    }
}

KvElementComposerPtr photoElement(const KvPhoto &photo, QPointF at)
{
    auto element = std::make_shared<KvPhotoComposer>(photo.clone());
    element->top = at.y();
    element->left = at.x();
    return element;
}

// Returns null for types other than Quotation and Design, so callers must test the result or check
// the type first.
KvElementComposerPtr designElement(const ItemsDetailDesign &item, QPointF at)
{
    if (item.id_design_type != KvDesignType::Quotation && item.id_design_type != KvDesignType::Design)
        return {};
    auto element = std::make_shared<KvClipartComposer>(item);
    // The element starts outside any layout, unselected and unrotated. Its identity and page stay
    // blank because addElement assigns them, and the 90 by 90 size does not depend on the item's
    // picture.
    element->inLayout = 0;
    element->GuIdInComposer.clear();
    element->indexPageContained = 0;
    element->isSelected = 0;
    element->isMultiSelected = 0;
    element->angle = 0;
    element->zindex = 0;
    element->opacity = 1;
    element->top = at.y();
    element->left = at.x();
    element->width = 90;
    element->height = 90;
    return element;
}

Outcome dropOnPage(const composermime::Payload &payload, const PageDrop &drop, const Actions &actions)
{
    const bool isLayout = std::holds_alternative<LayoutOfPage>(payload);
    // Tested before anything is touched, so a refusal leaves the page as it was. A layout is let
    // through because replacing the layout is how the user gets away from a graphic one.
    if (graphicLayout() && !isLayout) {
        call(actions.refuse, kGraphicLayoutRefusal);
        return Outcome::Refused;
    }
    if (const auto *photo = std::get_if<KvPhoto>(&payload)) {
        call(actions.addElement, photoElement(*photo, drop.at));
    } else if (const auto *item = std::get_if<ItemsDetailDesign>(&payload)) {
        // A shape or frame dropped on the bare page yields null; returning here also skips the
        // snapshot.
        const KvElementComposerPtr element = designElement(*item, drop.at);
        if (!element)
            return Outcome::Ignored;
        call(actions.addElement, element);
    } else if (const auto *layout = std::get_if<LayoutOfPage>(&payload)) {
        call(actions.setLayout, *layout);
    } else if (const auto *background = std::get_if<ThemeBackground>(&payload)) {
        const ComposerPagePtr page = DragDropComposer::currentPage();
        if (!page)
            return Outcome::Ignored;
        // A theme background without a value is passed as an empty string, which clears what the
        // area held.
        applyBackground(*page, background->background.value_or(QString()), drop.area);
        call(actions.rebuildPage);
    }
    // Reached after the change has been made, so the undo step includes it; the early returns
    // above add no step.
    call(actions.snapshot);
    return Outcome::Applied;
}

// There is no graphicLayout test here, so a box takes a photo on a graphic layout too. A design
// item matches no branch and is ignored.
Outcome dropOnBox(const composermime::Payload &payload, const ElmentDimensionPtr &box, const Actions &actions)
{
    if (!box)
        return Outcome::Ignored;
    if (const auto *photo = std::get_if<KvPhoto>(&payload)) {
        // A box names the element it holds; an empty box names none, and no
        // element without identity may be taken for it.
        if (!box->GuIdInComposer.isEmpty()) {
            // The box's old photo leaves the list before the new one is placed, so the two do not
            // stand side by side. If the named element is no longer listed, nothing is erased and
            // the drop goes on.
            auto &list = *DragDropComposer::listPhotoComposerInPage;
            const auto it = std::find_if(list.begin(), list.end(), [&](const KvPhotoComposerPtr &e) {
                return e && e->GuIdInComposer == box->GuIdInComposer;
            });
            if (it != list.end())
                list.erase(it);
        }
        LayoutManagement::addKvPhotoInLayout(false, DragDropComposer::indexCurrentPage, *photo, QString(), box);
        call(actions.rebuildPage);
        call(actions.snapshot);
        return Outcome::Applied;
    }
    if (const auto *layout = std::get_if<LayoutOfPage>(&payload)) {
        call(actions.setLayout, *layout);
        return Outcome::Applied;
    }
    if (const auto *background = std::get_if<ThemeBackground>(&payload)) {
        const ComposerPagePtr page = DragDropComposer::currentPage();
        if (!page)
            return Outcome::Ignored;
        // The area is fixed at 2: wherever the box lies, the background covers the whole page and
        // both halves are emptied.
        applyBackground(*page, background->background.value_or(QString()), 2);
        // Shown at once, as the same drop on the page does.
        call(actions.rebuildPage);
        return Outcome::Applied;
    }
    return Outcome::Ignored;
}

Outcome dropOnElement(const composermime::Payload &payload, const KvElementComposerPtr &target, QPointF at,
                      const Actions &actions)
{
    if (!target)
        return Outcome::Ignored;
    const auto photoTarget = std::dynamic_pointer_cast<KvPhotoComposer>(target);
    if (const auto *photo = std::get_if<KvPhoto>(&payload)) {
        // A photo replaces another just when the target is a photo filling a layout box; free
        // photos and other elements are left alone.
        if (target->inLayout == 0 || !photoTarget)
            return Outcome::Ignored;
        // The box is rebuilt from the target's present geometry, rounded because its fields are
        // whole numbers: a left of 10.5 becomes 11.
        auto box = std::make_shared<ElmentDimension>();
        box->top = qint64(std::llround(target->top));
        box->left = qint64(std::llround(target->left));
        box->width = qint64(std::llround(target->width));
        box->height = qint64(std::llround(target->height));
        box->to_be_print = 1;
        box->image_url = QString();
        // The target's identity goes along with the box, and the placed photo is selected through
        // the callback. The lambda holds actions by reference, so it must not run once the
        // caller's Actions is gone.
        LayoutManagement::addKvPhotoInLayout(
            true, DragDropComposer::indexCurrentPage, *photo, target->GuIdInComposer, box,
            [&actions](const KvPhotoComposerPtr &placed) { call(actions.select, KvElementComposerPtr(placed)); });
        call(actions.rebuildPage);
        return Outcome::Applied;
    }
    if (const auto *layout = std::get_if<LayoutOfPage>(&payload)) {
        call(actions.setLayout, *layout);
        call(actions.rebuildPage);
        return Outcome::Applied;
    }
    if (const auto *item = std::get_if<ItemsDetailDesign>(&payload)) {
        // This also stops shapes and frames: on a graphic layout a photo can be replaced, but not
        // given a new outline.
        if (graphicLayout()) {
            call(actions.refuse, kGraphicLayoutRefusal);
            return Outcome::Refused;
        }
        const qint64 type = item->id_design_type;
        if (type == KvDesignType::Quotation || type == KvDesignType::Design) {
            call(actions.addElement, designElement(*item, at));
            return Outcome::Applied;
        }
        if (type != KvDesignType::Frame && type != KvDesignType::Shape)
            return Outcome::Ignored;
        if (!photoTarget) {
            call(actions.rebuildPage);
            return Outcome::Ignored;
        }
        // A photo carries either a shape or a frame, so setting one resets the path and id of the
        // other. A missing id is stored as 0, the same value that marks none.
        if (type == KvDesignType::Shape) {
            photoTarget->framePath.reset();
            photoTarget->frameID = 0;
            photoTarget->shapePath = item->image_url.value_or(QString());
            photoTarget->shapeID = item->id.value_or(0);
        } else {
            photoTarget->shapePath.reset();
            photoTarget->shapeID = 0;
            photoTarget->framePath = item->image_url.value_or(QString());
            photoTarget->frameID = item->id.value_or(0);
        }
        call(actions.select, target);
        call(actions.rebuildPage);
        return Outcome::Applied;
    }
    // A theme background dropped on an element ends here: the page is redrawn but its data stays
    // unchanged.
    call(actions.rebuildPage);
    return Outcome::Ignored;
}

// A drag that cannot be decoded ends as Ignored before any rule runs or any callback is invoked.
Outcome dropOnPage(const QMimeData &mime, const PageDrop &drop, const Actions &actions)
{
    const std::optional<composermime::Payload> payload = composermime::decode(mime);
    return payload ? dropOnPage(*payload, drop, actions) : Outcome::Ignored;
}

Outcome dropOnBox(const QMimeData &mime, const ElmentDimensionPtr &box, const Actions &actions)
{
    const std::optional<composermime::Payload> payload = composermime::decode(mime);
    return payload ? dropOnBox(*payload, box, actions) : Outcome::Ignored;
}

Outcome dropOnElement(const QMimeData &mime, const KvElementComposerPtr &target, QPointF at, const Actions &actions)
{
    const std::optional<composermime::Payload> payload = composermime::decode(mime);
    return payload ? dropOnElement(*payload, target, at, actions) : Outcome::Ignored;
}

} // namespace composerdrops
