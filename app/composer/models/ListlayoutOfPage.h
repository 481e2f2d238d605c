#pragma once

#include "composer/models/LayoutOfPage.h"

#include <vector>

// A group of layouts of the design reply that share one number of photo boxes.
class ListlayoutOfPage {
public:
    QString caption;
    qint64 box_photos = 0;
    std::vector<LayoutOfPagePtr> layouts_pages;

    static ListlayoutOfPage fromJson(const Json &json);
    static ListlayoutOfPage fromJson(const JsonIn &in);
    Json toJson() const;
};
