#pragma once

#include "services/models/FashionItem.h"
#include "services/models/ProductOptionsModel.h"

#include <optional>
#include <vector>

// The open project's product option and garment choices, handed to the
// option screens when the customer changes them from inside the editor.
class OptionsComposer {
public:
    std::optional<ProductOptionsModel> productOptionsModel;
    std::optional<std::vector<FashionItem>> selectedFashionOption;
};
