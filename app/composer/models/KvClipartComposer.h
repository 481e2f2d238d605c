#pragma once

#include "composer/models/KvElementComposer.h"
#include "composer/models/modelsDesign/ItemsDetailDesign.h"

#include <memory>
#include <vector>

// A design catalogue picture placed on a page.
class KvClipartComposer : public KvElementComposer {
public:
    ItemsDetailDesign itemsDetailDesign;

    KvClipartComposer() = default;
    explicit KvClipartComposer(ItemsDetailDesign item);

    // Geometry is required and must be written as reals; the stored item
    // comes back as a design (type 2) whatever its stored type.
    static KvClipartComposer fromJson(const Json &json);
    static KvClipartComposer fromJson(const JsonIn &in);
    Json toJson() const;
};

using KvClipartComposerPtr = std::shared_ptr<KvClipartComposer>;
using KvClipartComposerList = std::vector<KvClipartComposerPtr>;
using KvClipartComposerListPtr = std::shared_ptr<KvClipartComposerList>;
