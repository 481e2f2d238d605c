/*
 * Remembers the open category of each catalogue panel and holds the rules for putting a shape or a
 * frame on a photo and taking it off. Applying one clears the other, so a photo treated here ends
 * with only the one just applied. Elements that are not photos are refused. Nothing here redraws a
 * view or marks the document as changed; the boolean results tell the caller whether the request
 * was carried out.
 */
#include "composer/panels/ElementsPanelController.h"

#include "composer/panels/PanelImages.h"
#include "services/models/KvBackendCodes.h"

void ElementsPanelController::tapCategory(qint64 id)
{
    // The first tap under a code creates its entry as 0. With 7 open, tapping 7 gives 0 and
    // tapping 9 gives 9, so at most one id is open per code.
    qint64 &open = m_open[m_code];
    open = id == open ? 0 : id;
}

qint64 ElementsPanelController::openCategoryId() const
{
    const auto it = m_open.find(m_code);
    return it == m_open.end() ? 0 : it->second;
}

bool ElementsPanelController::isOpen(const ItemsMasterDesign &category) const
{
    // Without the test for 0, a category with no id would look open whenever none is.
    const qint64 open = openCategoryId();
    return open != 0 && category.id.value_or(0) == open;
}

std::vector<ItemsDetailDesign> ElementsPanelController::openItems(const ItemMasterList &catalogue) const
{
    for (const ItemsMasterDesign &c : catalogue)
        if (isOpen(c))
            return c.items;
    return {};
}

QString ElementsPanelController::title(ComposerPanel panel)
{
    if (panel == ComposerPanel::Quotes)
        return QStringLiteral("Frasi Famose");
    if (panel == ComposerPanel::Designs)
        return QStringLiteral("Design");
    return {};
}

QString ElementsPanelController::removalCaption(ComposerPanel panel, const KvElementComposerPtr &selected)
{
    // The cast gives null for an empty selection as well as for another kind of element, so both
    // end without a caption.
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(selected);
    if (!photo)
        return {};
    if (panel == ComposerPanel::Frames && photo->frameID > 0)
        return QStringLiteral("Elimina cornice");
    if (panel == ComposerPanel::Shapes && photo->shapeID > 0)
        return QStringLiteral("Elimina forma");
    return {};
}

bool ElementsPanelController::mayPlace(const ItemsDetailDesign &item)
{
    const QString address = item.image_url.value_or(QString());
    return address.trimmed().isEmpty() || !panelimages::allowedAddress(address).isEmpty();
}

bool ElementsPanelController::applyToPhoto(const ItemsDetailDesign &item, const KvElementComposerPtr &selected)
{
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(selected);
    // Every check comes before the first write, so a refused item leaves the photo untouched.
    if (!photo || (item.id_design_type != KvDesignType::Frame && item.id_design_type != KvDesignType::Shape)
        || !mayPlace(item))
        return false;
    if (item.id_design_type == KvDesignType::Shape) {
        photo->shapePath = item.image_url;
        photo->shapeID = item.id.value_or(0);
        photo->framePath.reset();
        // Zero stands for none: removalCaption offers a removal only for ids above 0.
        photo->frameID = 0;
    } else {
        photo->framePath = item.image_url;
        photo->frameID = item.id.value_or(0);
        photo->shapePath.reset();
        photo->shapeID = 0;
    }
    return true;
}

bool ElementsPanelController::removeFromPhoto(ComposerPanel panel, const KvElementComposerPtr &element)
{
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element);
    if (!photo)
        return false;
    if (panel == ComposerPanel::Shapes) {
        photo->shapePath.reset();
        photo->shapeID = 0;
    } else if (panel == ComposerPanel::Frames) {
        photo->framePath.reset();
        photo->frameID = 0;
    } else {
        return false;
    }
    return true;
}

KvClipartComposerPtr ElementsPanelController::designElement(const ItemsDetailDesign &item, std::mt19937 &random)
{
    auto element = std::make_shared<KvClipartComposer>(item);
    element->inLayout = 0;
    element->opacity = 1;
    std::uniform_int_distribution<int> place(0, 99);
    // The draw runs from 0 to 99 inclusive, so top and left each fall between 3 and 102. Top takes
    // the first number and left the second, so swapping these lines changes the placement for a
    // given seed.
    element->top = place(random) + 3;
    element->left = place(random) + 3;
    element->width = 90;
    element->height = 90;
    return element;
}
