#pragma once

#include "composer/models/ElmentDimension.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/LayoutOfPage.h"

#include <functional>

// Applies page layouts to the open project's current page and places photos
// into layout boxes, working on the editor's lists; never instantiated.
class LayoutManagement {
public:
    LayoutManagement() = delete;

    // Called with the new photo element when a placement asks for a refresh
    // (the editor selects it).
    using SelectElement = std::function<void(const KvPhotoComposerPtr &)>;

    // Applies a copy of `layout` to the current page; `done` gets whether the
    // page's free elements changed.
    static void SetLayoutInPage(const LayoutOfPage &layout, const std::function<void(bool repaint)> &done);
    // Places a copy of `photo` into `box` as a new photo element of page
    // `pageIndex`; a non-empty `identifier` replaces that element and keeps
    // its identifier.
    static void addKvPhotoInLayout(bool refresh, qint64 pageIndex, const KvPhoto &photo, QString identifier,
                                   const ElmentDimensionPtr &box, const SelectElement &select = {});
    // Gives every empty text box a placeholder text on page `pageIndex`.
    static void addtextsInListText(const ElmentDimensionListPtr &boxes, qint64 pageIndex);
};
