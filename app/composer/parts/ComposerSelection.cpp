#include "composer/parts/ComposerSelection.h"

#include "composer/ComposerScreen.h"
#include "composer/ComposerTransform.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerSaving.h"
#include "composer/parts/ComposerStyling.h"
#include "composer/parts/ComposerTransformBox.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"

#include <QGuiApplication>

namespace {

// Command is the Control key here, as the toolkit maps it on every platform.
bool commandHeld()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace

ComposerSelection::ComposerSelection(ComposerScreen &editor) : QObject(&editor), m_editor(editor)
{ }

void ComposerSelection::callBackOnTapElementInPage(const KvElementComposerPtr &element, bool deselectMultiPhoto,
                                                   bool invokeRepaint)
{
    ++m_selectionGeneration;
    bool d = deselectMultiPhoto;
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (selected && element && commandHeld()) {
        if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
            if (photo->inLayout == 1)
                return;
            if (photo->isSelected == 0 && d)
                photo->isMultiSelected = photo->isMultiSelected == 1 ? 0 : 1;
            if (!std::dynamic_pointer_cast<KvPhotoComposer>(selected))
                return;
            m_editor.styling()->feedStylePanels();
            if (photo->isMultiSelected == 0) {
                // Out of the group; the selection stays.
                if (invokeRepaint)
                    m_editor.repaintKeepingSelection(selected);
                KvChanges::markDirty(KvChanges::Selection);
                return;
            }
            StaticFunctionComposer::swapSelectedPhotoAndMultiselected(photo);
            d = false;
        }
    }
    if (d)
        StaticFunctionComposer::deselectMultiPhoto();
    DragDropComposer::selectedElementComposer = element;
    m_editor.styling()->feedStylePanels();
    if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        DragDropComposer::panelCodeComposer = qint64(ComposerPanel::Photos);
        m_editor.tapPanelManagement(ComposerPanel::Photos);
        photo->isSelected = 1;
        if (photo->inLayout == 0)
            m_editor.transformBox()->prepareTransformBox(photo);
    } else if (const auto text = std::dynamic_pointer_cast<KvTextComposer>(element)) {
        m_editor.tapPanelManagement(ComposerPanel::Text);
        text->isSelected = 1;
        if (text->inLayout == 0)
            m_editor.transformBox()->prepareTransformBox(text);
    } else if (const auto design = std::dynamic_pointer_cast<KvClipartComposer>(element)) {
        const qint64 type = design->itemsDetailDesign.id_design_type;
        if (type == 1)
            m_editor.tapPanelManagement(ComposerPanel::Quotes);
        else if (type == 2)
            m_editor.tapPanelManagement(ComposerPanel::Designs);
        design->isSelected = 1;
        m_editor.transformBox()->prepareTransformBox(design);
    }
    if (invokeRepaint)
        m_editor.repaintKeepingSelection(element, true);
    KvChanges::markDirty(KvChanges::Selection);
}

void ComposerSelection::onTapInPage(bool reloadStackElementsPage, bool saveListUndoRedo)
{
    m_editor.launch(onTapInPageTask(reloadStackElementsPage, saveListUndoRedo), "ComposerSelection::onTapInPage");
}

QCoro::Task<> ComposerSelection::onTapInPageTask(bool reloadStackElementsPage, bool saveListUndoRedo,
                                                 bool countsAsChange)
{
    QPointer<ComposerSelection> self(this);
    const quint64 generation = m_selectionGeneration;
    co_await m_editor.renderText();
    if (!self || m_editor.isClosed())
        co_return;
    // A click made while the texts were rendered is the customer's newer
    // choice: this clearing gives way to it.
    if (m_selectionGeneration != generation)
        co_return;
    if (m_editor.args().productVariation.photoType.value_or(0) == KvPhotoType::Garment
        && (DragDropComposer::panelCodeComposer == qint64(ComposerPanel::CoverLayouts)
            || DragDropComposer::panelCodeComposer == qint64(ComposerPanel::PageLayouts)))
        m_editor.tapPanelManagement(DragDropComposer::indexCurrentPage == 0 ? ComposerPanel::CoverLayouts
                                                                            : ComposerPanel::PageLayouts);
    DragDropComposer::selectedElementComposer.reset();
    m_editor.transformBox()->forgetElement();
    const qint64 panel = DragDropComposer::panelCodeComposer;
    if (panel < qint64(ComposerPanel::Photos) || panel > qint64(ComposerPanel::Designs))
        m_editor.tapPanelManagement(ComposerPanel::Photos);
    StaticFunctionComposer::deselectAllPhotos();
    StaticFunctionComposer::deselectMultiPhoto();
    if (reloadStackElementsPage)
        m_editor.markLowerLayerStale();
    m_editor.repaintKeepingSelection({}, saveListUndoRedo, countsAsChange);
    KvChanges::markDirty(KvChanges::Selection);
}

void ComposerSelection::addElementInPage(const KvElementComposerPtr &element, bool invokeRepaint)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - addElementInPage()"));
    if (!element)
        return;
    DragDropComposer::addElementInPage(
        DragDropComposer::indexCurrentPage, -1, element,
        [self = QPointer<ComposerScreen>(&m_editor)](const KvElementStack &stack, bool save) {
            if (self)
                self->callBackStackElementsInPage(stack, save);
        },
        false);
    callBackOnTapElementInPage(element, invokeRepaint, invokeRepaint);
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerSelection::callBackCropPhotoInPage(const KvElementComposerPtr &element)
{
    callBackOnTapElementInPage(element);
}

void ComposerSelection::callBackUpdateElementInPage(const KvElementComposerPtr &element, ElementUpdate update)
{
    if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        if (photo->isBackground != 0) {
            const ComposerPagePtr page = DragDropComposer::currentPage();
            if (page && page->elements
                && page->elements->element_background.value_or(QString()) == photo->kvPhoto.FullPath_TMB)
                page->elements->opacity_background = photo->opacity;
            m_editor.callBackStackElementsPage();
            return;
        }
        auto &list = *DragDropComposer::listPhotoComposerInPage;
        const auto it = std::find_if(list.begin(), list.end(), [&](const KvPhotoComposerPtr &e) {
            return e && e->GuIdInComposer == photo->GuIdInComposer;
        });
        if (it == list.end())
            return;
        if (update == ElementUpdate::InPlace) {
            callBackRefheshElementProperties(photo);
            return;
        }
        *it = photo;
        for (const KvPhotoComposerPtr &other : list) {
            if (!other || other->indexPageContained != DragDropComposer::indexCurrentPage || other->isMultiSelected != 1
                || other->GuIdInComposer == photo->GuIdInComposer)
                continue;
            if (update != ElementUpdate::Border && update != ElementUpdate::Shadow)
                continue;
            if (!other->kvEffectProperties)
                other->kvEffectProperties = KvEffectProperties();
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
        m_editor.repaintKeepingSelection(photo, true);
        KvChanges::markDirty(KvChanges::Document);
        return;
    }
    if (const auto text = std::dynamic_pointer_cast<KvTextComposer>(element)) {
        const auto &list = *DragDropComposer::listTextComposerInPage;
        if (std::none_of(list.begin(), list.end(),
                         [&](const KvTextComposerPtr &e) { return e && e->GuIdInComposer == text->GuIdInComposer; }))
            return;
        if (text->inLayout != 0) {
            m_editor.callBackStackElementsPage();
            return;
        }
        m_editor.repaintKeepingSelection(text, true);
        KvChanges::markDirty(KvChanges::Document);
    }
}

void ComposerSelection::callBackRefheshElementProperties(const KvPhotoComposerPtr &photo)
{
    if (!photo)
        return;
    photo->isSelected = 1;
    if (photo->inLayout == 0)
        m_editor.transformBox()->prepareTransformBox(photo);
    m_editor.repaintKeepingSelection(photo, false);
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerSelection::callBackDetachPhotoFromLayout(const KvPhotoComposerPtr &photo)
{
    if (!photo)
        return;
    photo->inLayout = 0;
    const ComposerPagePtr page = DragDropComposer::currentPage();
    const double pageW = page && page->width.value_or(0) != 0 ? double(*page->width) : 1.0;
    const double pageH = page && page->height.value_or(0) != 0 ? double(*page->height) : 1.0;
    if (page && page->elements && page->elements->photos) {
        for (const ElmentDimensionPtr &box : *page->elements->photos) {
            if (!box || box->GuIdInComposer != photo->GuIdInComposer)
                continue;
            box->GuIdInComposer.clear();
            photo->width = double(box->width.value_or(0)) * m_editor.pageFit().wPage / pageW;
            const double w = double(photo->kvPhoto.WidthPhoto_ORIG), h = double(photo->kvPhoto.HeightPhoto_ORIG);
            // A photo without a size keeps the box's proportion.
            const double aspect = (w > 0 && h > 0)
                ? w / h
                : double(box->width.value_or(1)) / double(std::max<qint64>(1, box->height.value_or(1)));
            photo->height = photo->width / aspect;
            photo->top = double(box->top.value_or(0)) * m_editor.pageFit().hPage / pageH;
            photo->left = double(box->left.value_or(0)) * m_editor.pageFit().wPage / pageW;
            photo->kvPhoto.AreaCrop.reset();
        }
    }
    m_editor.markLowerLayerStale();
    callBackOnTapElementInPage(photo);
}

void ComposerSelection::callBackSetBackGroundFromKvPhoto(const KvPhoto &photo)
{
    const ComposerPagePtr page = DragDropComposer::currentPage();
    if (!page || !page->elements)
        return;
    const qint64 current = DragDropComposer::indexCurrentPage;
    auto photos = std::make_shared<KvPhotoComposerList>();
    for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
        if (!(e && e->indexPageContained == current && e->isBackground == 1))
            photos->push_back(e);
    DragDropComposer::listPhotoComposerInPage = photos;
    if (const auto selected = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer))
        selected->isBackground = 1;
    page->elements->element_background = photo.FullPath_TMB;
    page->elements->element_background_sx = QString();
    page->elements->element_background_dx = QString();
    m_editor.markLowerLayerStale();
    onTapInPage(false, false);
    KvChanges::markDirty(KvChanges::Document);
}

void ComposerSelection::callBackSetLayoutInPage(bool repaint)
{
    DragDropComposer::selectedElementComposer.reset();
    m_editor.transformBox()->forgetElement();
    m_editor.callBackStackElementsPage();
    if (repaint)
        m_editor.repaintKeepingSelection({}, false);
    m_editor.saving()->saveProjectUndoRedo();
    KvChanges::markDirty(KvChanges::Document | KvChanges::Selection);
}

void ComposerSelection::alignSelected(composergeometry::AlignCommand command)
{
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (!selected)
        return;
    auto list = std::make_shared<KvPhotoComposerList>(*DragDropComposer::listPhotoComposerInPage);
    for (const KvPhotoComposerPtr &photo : *list)
        if (photo && photo->isMultiSelected == 1)
            composergeometry::applyAlign(command, *selected, *photo);
    DragDropComposer::listPhotoComposerInPage = list;
    DragDropComposer::repaintElementsInPage(
        selected, [self = QPointer<ComposerScreen>(&m_editor)](const KvElementStack &stack, bool save) {
            if (self)
                self->callBackStackElementsInPage(stack, save);
        });
    KvChanges::markDirty(KvChanges::Document);
}
