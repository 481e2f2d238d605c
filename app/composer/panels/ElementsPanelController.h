#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/modelsDesign/ItemsMasterDesign.h"

#include <map>
#include <random>

// What the elements panel shows and does for its four catalogues
// (quotations, designs, shapes, frames). Each catalogue keeps
// its own open category, and the items shown are always those of the
// catalogue on show: a shape is never offered under the frames.
class ElementsPanelController {
public:
    // Switches to the catalogue of `panel` (its own open category comes back).
    void setCode(ComposerPanel panel) { m_code = panel; }
    ComposerPanel code() const { return m_code; }

    // Tapping a category header: closes it when open, else opens it.
    void tapCategory(qint64 id);
    qint64 openCategoryId() const;
    bool isOpen(const ItemsMasterDesign &category) const;
    // The items of the open category of `catalogue`; empty when none is open.
    std::vector<ItemsDetailDesign> openItems(const ItemMasterList &catalogue) const;

    static QString title(ComposerPanel panel);
    // "Elimina forma" / "Elimina cornice" when the selected element is a photo
    // with a shape (shapes panel) or a frame (frames panel); "" otherwise.
    static QString removalCaption(ComposerPanel panel, const KvElementComposerPtr &selected);

    // Whether the item's picture may go onto a page: the page view loads it,
    // so only from an address the panels may load.
    static bool mayPlace(const ItemsDetailDesign &item);
    // A shape (type 4) or frame (type 3) onto the selected photo; a shape
    // takes the frame away and a frame the shape. False when nothing is
    // selected, the selection is not a photo, the item is neither, or its
    // picture may not be loaded.
    static bool applyToPhoto(const ItemsDetailDesign &item, const KvElementComposerPtr &selected);
    // Takes the shape (shapes panel) or the frame (frames panel) off the photo.
    static bool removeFromPhoto(ComposerPanel panel, const KvElementComposerPtr &photo);
    // A new free design element of 90 x 90 for a quotation or design, at a
    // random top and left from 3 to 102.
    static KvClipartComposerPtr designElement(const ItemsDetailDesign &item, std::mt19937 &random);

private:
    ComposerPanel m_code = ComposerPanel::None;
    std::map<ComposerPanel, qint64> m_open; // catalogue -> open category id
};
