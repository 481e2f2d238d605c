/*
 * Turns taps and element edits into changes of the shared selection in `DragDropComposer`, then
 * asks for the matching panel and transform box by signal and repaints through the drawing port. A
 * tap on an element sets the selection at once; a tap on the page clears it in a task that first
 * waits for the texts to be rendered. The two are tied by `m_selectionGeneration`, which the
 * element tap raises and the task compares after its wait. Edits, detaching a photo and a new
 * background change the photo list or the page's elements first, and redraw or reselect
 * afterwards.
 */
#include "composer/parts/ComposerSelection.h"

#include "composer/ComposerTransform.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"

#include <QGuiApplication>
#include <QPointer>

namespace {

// Command is the Control key here, as the toolkit maps it on every platform.
bool commandHeld()
{
    // Read from the application, since the tap's own event is not passed down to this code.
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace

ComposerSelection::ComposerSelection(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

void ComposerSelection::repaintKeepingSelection(const KvElementComposerPtr &selected, bool saveListUndoRedo,
                                                bool countsAsChange)
{
    m_deps.drawing.repaintKeepingSelection(selected, saveListUndoRedo, countsAsChange);
}

// Makes `element` the selection, or with Command held adds a photo to the group or takes it out.
// `deselectMultiPhoto` empties the group first. A null element matches none of the type branches,
// so the selection simply becomes empty.
void ComposerSelection::callBackOnTapElementInPage(const KvElementComposerPtr &element, bool deselectMultiPhoto,
                                                   bool invokeRepaint)
{
    // Raised before any return, so even a tap that changes nothing makes a waiting
    // `onTapInPageTask` give way.
    ++m_selectionGeneration;
    bool d = deselectMultiPhoto;
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    // With nothing selected yet there is no group to extend, and Command is ignored: the tap
    // selects as usual. The same holds for a text or a clipart.
    if (selected && element && commandHeld()) {
        if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
            // A photo held by the layout cannot join a group, so the tap leaves the selection as
            // it was.
            if (photo->inLayout == 1)
                return;
            // The main selected photo is left out of the toggle. Another photo goes from 0 to 1
            // and joins, and from 1 to 0 on the next Command tap, which ends in the branch below.
            if (photo->isSelected == 0 && d)
                photo->isMultiSelected = photo->isMultiSelected == 1 ? 0 : 1;
            if (!std::dynamic_pointer_cast<KvPhotoComposer>(selected))
                return;
            Q_EMIT selectionChanged();
            if (photo->isMultiSelected == 0) {
                // Out of the group; the selection stays.
                if (invokeRepaint)
                    repaintKeepingSelection(selected);
                KvChanges::markDirty(KvChanges::Selection);
                return;
            }
            StaticFunctionComposer::swapSelectedPhotoAndMultiselected(photo);
            // Keeps the group just extended: with `d` still true the next step would empty it.
            d = false;
        }
    }
    if (d)
        StaticFunctionComposer::deselectMultiPhoto();
    DragDropComposer::selectedElementComposer = element;
    Q_EMIT selectionChanged();
    if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        DragDropComposer::panelCodeComposer = qint64(ComposerPanel::Photos);
        Q_EMIT panelRequested(ComposerPanel::Photos);
        photo->isSelected = 1;
        // A photo in the layout gets no transform box, as its place comes from the layout's box;
        // it has to be detached first.
        if (photo->inLayout == 0)
            Q_EMIT transformBoxRequested(photo);
    } else if (const auto text = std::dynamic_pointer_cast<KvTextComposer>(element)) {
        Q_EMIT panelRequested(ComposerPanel::Text);
        text->isSelected = 1;
        if (text->inLayout == 0)
            Q_EMIT transformBoxRequested(text);
    } else if (const auto design = std::dynamic_pointer_cast<KvClipartComposer>(element)) {
        // Types other than 1 and 2 ask for no panel, but the element is still selected and gets
        // its box.
        const qint64 type = design->itemsDetailDesign.id_design_type;
        if (type == 1)
            Q_EMIT panelRequested(ComposerPanel::Quotes);
        else if (type == 2)
            Q_EMIT panelRequested(ComposerPanel::Designs);
        design->isSelected = 1;
        Q_EMIT transformBoxRequested(design);
    }
    if (invokeRepaint)
        repaintKeepingSelection(element, true);
    KvChanges::markDirty(KvChanges::Selection);
}

// Launches the clearing and returns; the selection may still be set when the caller goes on.
void ComposerSelection::onTapInPage(bool reloadStackElementsPage, bool saveListUndoRedo)
{
    m_deps.tasks.launch(onTapInPageTask(reloadStackElementsPage, saveListUndoRedo), "ComposerSelection::onTapInPage");
}

QCoro::Task<> ComposerSelection::onTapInPageTask(bool reloadStackElementsPage, bool saveListUndoRedo,
                                                 bool countsAsChange)
{
    QPointer<ComposerSelection> self(this);
    // Taken before the wait. If it is 7 here and a tap raises it to 8 while the texts render, the
    // clearing is dropped.
    const quint64 generation = m_selectionGeneration;
    co_await m_deps.tasks.renderText();
    if (!self || m_deps.tasks.isClosed())
        co_return;
    // A click made while the texts were rendered is the customer's newer
    // choice: this clearing gives way to it.
    if (m_selectionGeneration != generation)
        co_return;
    // For garments an open layout panel follows the page: page 0 asks for the cover layouts, any
    // other page for the page layouts.
    if (m_deps.args.productVariation.photoType.value_or(0) == KvPhotoType::Garment
        && (DragDropComposer::panelCodeComposer == qint64(ComposerPanel::CoverLayouts)
            || DragDropComposer::panelCodeComposer == qint64(ComposerPanel::PageLayouts)))
        Q_EMIT panelRequested(DragDropComposer::indexCurrentPage == 0 ? ComposerPanel::CoverLayouts
                                                                      : ComposerPanel::PageLayouts);
    DragDropComposer::selectedElementComposer.reset();
    Q_EMIT transformBoxReleased();
    // Panels from `Photos` to `Designs`, both ends included, stay open when the selection is
    // cleared; a code outside that range falls back to `Photos`.
    const qint64 panel = DragDropComposer::panelCodeComposer;
    if (panel < qint64(ComposerPanel::Photos) || panel > qint64(ComposerPanel::Designs))
        Q_EMIT panelRequested(ComposerPanel::Photos);
    StaticFunctionComposer::deselectAllPhotos();
    StaticFunctionComposer::deselectMultiPhoto();
    if (reloadStackElementsPage)
        m_deps.drawing.markLowerLayerStale();
    repaintKeepingSelection({}, saveListUndoRedo, countsAsChange);
    KvChanges::markDirty(KvChanges::Selection);
}

void ComposerSelection::addElementInPage(const KvElementComposerPtr &element, bool invokeRepaint)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - addElementInPage()"));
    if (!element)
        return;
    DragDropComposer::addElementInPage(DragDropComposer::indexCurrentPage, -1, element, m_deps.drawing.stackDrawer(),
                                       false);
    // `invokeRepaint` is passed twice: with false, the selection step neither repaints nor empties
    // the group.
    callBackOnTapElementInPage(element, invokeRepaint, invokeRepaint);
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerSelection::callBackCropPhotoInPage(const KvElementComposerPtr &element)
{
    callBackOnTapElementInPage(element);
}

// Takes over an edited photo or text, by kind: a background updates the page, a photo in the list
// is replaced and repainted, a text is repainted. Other kinds are ignored, and `update` matters
// just for photos.
void ComposerSelection::callBackUpdateElementInPage(const KvElementComposerPtr &element, ElementUpdate update)
{
    if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        // Comes before the list search, as a background is drawn with the page's stack. Its
        // opacity is copied to the page only while the page still names this picture as its
        // background.
        if (photo->isBackground != 0) {
            const ComposerPagePtr page = DragDropComposer::currentPage();
            if (page && page->elements
                && page->elements->element_background.value_or(QString()) == photo->kvPhoto.FullPath_TMB)
                page->elements->opacity_background = photo->opacity;
            m_deps.drawing.callBackStackElementsPage();
            return;
        }
        auto &list = *DragDropComposer::listPhotoComposerInPage;
        // Matched by id, since the edited photo may be another object than the one in the list. A
        // photo that is no longer listed is dropped without a repaint.
        const auto it = std::find_if(list.begin(), list.end(), [&](const KvPhotoComposerPtr &e) {
            return e && e->GuIdInComposer == photo->GuIdInComposer;
        });
        if (it == list.end())
            return;
        // The list entry is not replaced here, and the repaint passes false for the undo list.
        if (update == ElementUpdate::InPlace) {
            callBackRefheshElementProperties(photo);
            return;
        }
        *it = photo;
        // A border or shadow edit spreads to the other group members on the current page. With a
        // border of width 3, they take width 3 and keep their own shadow.
        for (const KvPhotoComposerPtr &other : list) {
            if (!other || other->indexPageContained != DragDropComposer::indexCurrentPage || other->isMultiSelected != 1
                || other->GuIdInComposer == photo->GuIdInComposer)
                continue;
            if (update != ElementUpdate::Border && update != ElementUpdate::Shadow)
                continue;
            if (!other->kvEffectProperties)
                other->kvEffectProperties = KvEffectProperties();
            // Unset values are written to the others as 0, so a border switched off here is
            // switched off there too.
            const KvEffectProperties from = photo->kvEffectProperties.value_or(KvEffectProperties());
            KvEffectProperties &to = *other->kvEffectProperties;
            if (update == ElementUpdate::Border) {
                to.applyBorder = from.applyBorder.value_or(0);
                to.borderColor = from.borderColor.value_or(0);
                to.borderWidth = from.borderWidth.value_or(0);
                to.borderColorOpacity = from.borderColorOpacity.value_or(0);
            } else {
                to.applyShadow = from.applyShadow.value_or(0);
                to.boxShadowColor = from.boxShadowColor.value_or(0);
                to.boxShadowOpacity = from.boxShadowOpacity.value_or(0);
                to.boxShadowSize = from.boxShadowSize.value_or(0);
            }
        }
        repaintKeepingSelection(photo, true);
        KvChanges::markDirty(KvChanges::Document);
        return;
    }
    if (const auto text = std::dynamic_pointer_cast<KvTextComposer>(element)) {
        const auto &list = *DragDropComposer::listTextComposerInPage;
        if (std::none_of(list.begin(), list.end(),
                         [&](const KvTextComposerPtr &e) { return e && e->GuIdInComposer == text->GuIdInComposer; }))
            return;
        // A text in the layout belongs to the page's stack, so the stack is redrawn instead of the
        // selection.
        if (text->inLayout != 0) {
            m_deps.drawing.callBackStackElementsPage();
            return;
        }
        repaintKeepingSelection(text, true);
        KvChanges::markDirty(KvChanges::Document);
    }
}

void ComposerSelection::callBackRefheshElementProperties(const KvPhotoComposerPtr &photo)
{
    if (!photo)
        return;
    photo->isSelected = 1;
    if (photo->inLayout == 0)
        Q_EMIT transformBoxRequested(photo);
    repaintKeepingSelection(photo, false);
    KvChanges::markDirty(KvChanges::Document);
}

// Frees a photo from its layout box and places it where the box was, scaled from page units to the
// page on screen. With a page width of 2000 shown at 500, a box of width 800 and left 400 gives
// width 200 and left 100; a 4000 x 3000 photo then gets height 150.
void ComposerSelection::callBackDetachPhotoFromLayout(const KvPhotoComposerPtr &photo)
{
    if (!photo)
        return;
    photo->inLayout = 0;
    const ComposerPagePtr page = DragDropComposer::currentPage();
    // A missing or zero page size becomes 1, which keeps the divisions below from dividing by
    // zero.
    const double pageW = page && page->width.value_or(0) != 0 ? double(*page->width) : 1.0;
    const double pageH = page && page->height.value_or(0) != 0 ? double(*page->height) : 1.0;
    if (page && page->elements && page->elements->photos) {
        for (const ElmentDimensionPtr &box : *page->elements->photos) {
            if (!box || box->GuIdInComposer != photo->GuIdInComposer)
                continue;
            // Empties the box, so the layout no longer claims the photo. The loop goes on: if two
            // boxes held the id, the last one sets the place.
            box->GuIdInComposer.clear();
            photo->width = double(box->width.value_or(0)) * m_deps.pageFit.wPage / pageW;
            const double w = double(photo->kvPhoto.WidthPhoto_ORIG), h = double(photo->kvPhoto.HeightPhoto_ORIG);
            // A photo without a size keeps the box's proportion.
            const double aspect = (w > 0 && h > 0)
                ? w / h
                : double(box->width.value_or(1)) / double(std::max<qint64>(1, box->height.value_or(1)));
            photo->height = photo->width / aspect;
            photo->top = double(box->top.value_or(0)) * m_deps.pageFit.hPage / pageH;
            photo->left = double(box->left.value_or(0)) * m_deps.pageFit.wPage / pageW;
            // The height now follows the photo's own proportion, not the box's, so the old crop
            // area is dropped.
            photo->kvPhoto.AreaCrop.reset();
        }
    }
    // Marked before the tap below repaints, because the layout has lost a photo.
    m_deps.drawing.markLowerLayerStale();
    callBackOnTapElementInPage(photo);
}

// Replaces the current page's background. Without a page or its elements nothing changes.
void ComposerSelection::callBackSetBackGroundFromKvPhoto(const KvPhoto &photo)
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (!page || !page->elements)
        return;
    const qint64 current = DragDropComposer::indexCurrentPage;
    auto photos = std::make_shared<KvPhotoComposerList>();
    // Builds a new list without this page's background photos; those of other pages are kept.
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (!(e && e->indexPageContained == current && e->isBackground == 1))
            photos->push_back(e);
    DragDropComposer::listPhotoComposerInPage = photos;
    // Done before `onTapInPage`, whose task resets the selection.
    if (const auto selected = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer))
        selected->isBackground = 1;
    page->elements->element_background = photo.FullPath_TMB;
    page->elements->element_background_sx = QString();
    page->elements->element_background_dx = QString();
    m_deps.drawing.markLowerLayerStale();
    // Passes false for the reload because the lower layer is already marked stale.
    onTapInPage(false, false);
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerSelection::callBackSetLayoutInPage(bool repaint)
{
    DragDropComposer::selectedElementComposer.reset();
    Q_EMIT transformBoxReleased();
    m_deps.drawing.callBackStackElementsPage();
    if (repaint)
        repaintKeepingSelection({}, false);
    // Asked for after the stack is redrawn, and also when `repaint` is false; the repaint above
    // passes false for the undo list.
    Q_EMIT undoSnapshotRequested();
    KvChanges::markDirty(KvChanges::Document | KvChanges::Selection);
}

// Applies the command to each photo of the group, paired with the selected element; without a
// selection nothing happens.
void ComposerSelection::alignSelected(composergeometry::AlignCommand command)
{
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (!selected)
        return;
    // Copies the list but shares the photos: the alignment changes them in place, and only the
    // list object is new.
    auto list = std::make_shared<KvPhotoComposerList>(*DragDropComposer::listPhotoComposerInPage);
    for (const KvPhotoComposerPtr &photo : *list)
        if (photo && photo->isMultiSelected == 1)
            composergeometry::applyAlign(command, *selected, *photo);
    DragDropComposer::listPhotoComposerInPage = list;
    DragDropComposer::repaintElementsInPage(selected, m_deps.drawing.stackDrawer());
    KvChanges::markDirty(KvChanges::Document);
}
