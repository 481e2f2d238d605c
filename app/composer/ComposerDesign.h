#pragma once

#include "composer/models/LayoutOfPage.h"
#include "composer/models/ListlayoutOfPage.h"
#include "composer/models/modelsDesign/ItemsMasterDesign.h"
#include "composer/models/modelsDesign/ThemeBackground.h"
#include "composer/models/modelsDesign/ThemeModel.h"

#include <vector>

// What the lab's design of the open product offers the editor: layouts for
// the cover and the inner pages (as lists and as the panels' classic and
// graphic groups), the cover's backgrounds, the themes, where the inner pages
// start, and the catalogues of quotations, designs, shapes and frames.
struct ComposerDesign {
    std::vector<LayoutOfPage> pageLayouts;
    std::vector<LayoutOfPage> coverLayouts;
    std::vector<ListlayoutOfPage> pageClassicGroups;
    std::vector<ListlayoutOfPage> coverClassicGroups;
    std::vector<ListlayoutOfPage> pageGraphicGroups;
    std::vector<ListlayoutOfPage> coverGraphicGroups;
    std::vector<ThemeBackground> coverBackgrounds;
    std::vector<ThemeModel> themes;
    qint64 firstPagePosition = 0;
    ItemMasterList quotes;
    ItemMasterList designs;
    ItemMasterList shapes;
    ItemMasterList frames;
};
