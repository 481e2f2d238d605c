#pragma once

#include "services/models/CategoryModel.h"
#include "utils/KvJson.h"

#include <vector>

// One cached list of a category: its sub-categories or its products (the
// backend returns both as category records). Writer only.
struct StaticProductList {
    qint64 id = 0;
    std::vector<CategoryModel> productList;

    Json toJson() const;
};
