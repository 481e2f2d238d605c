#pragma once

#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/modelsDesign/ItemsMasterDesign.h"

#include <map>
#include <random>

// What the elements panel shows and does for its four catalogues
// (quotations 7, designs 8, shapes 9, frames 13). Each catalogue code keeps
// its own open category, and the items shown are always those of the
// catalogue on show: a shape is never offered under the frames.
class ElementsPanelController {
public:
    // Switches to the catalogue of `code` (its own open category comes back).
    void setCode(qint64 code) { m_code = code; }
    qint64 code() const { return m_code; }

    // Tapping a category header: closes it when open, else opens it.
    void tapCategory(qint64 id);
    qint64 openCategoryId() const;
    bool isOpen(const ItemsMasterDesign &category) const;
    // The items of the open category of `catalogue`; empty when none is open.
    std::vector<ItemsDetailDesign> openItems(const ItemMasterList &catalogue) const;

    static QString title(qint64 code);
    // "Elimina forma" / "Elimina cornice" when the selected element is a photo
    // with a shape (code 9) or a frame (code 13); "" otherwise.
    static QString removalCaption(qint64 code, const KvElementComposerPtr &selected);

    // Whether the item's picture may go onto a page: the page view loads it,
    // so only from an address the panels may load.
    static bool mayPlace(const ItemsDetailDesign &item);
    // A shape (type 4) or frame (type 3) onto the selected photo; a shape
    // takes the frame away and a frame the shape. False when nothing is
    // selected, the selection is not a photo, the item is neither, or its
    // picture may not be loaded.
    static bool applyToPhoto(const ItemsDetailDesign &item, const KvElementComposerPtr &selected);
    // Takes the shape (code 9) or the frame (code 13) off the photo.
    static bool removeFromPhoto(qint64 code, const KvElementComposerPtr &photo);
    // A new free design element of 90 x 90 for a quotation or design, at a
    // random top and left from 3 to 102.
    static KvClipartComposerPtr designElement(const ItemsDetailDesign &item, std::mt19937 &random);

private:
    qint64 m_code = 0;
    std::map<qint64, qint64> m_open; // catalogue code -> open category id
};
