#pragma once

#include "theme/AppColors.h"

#include <QColor>

// A guide line the editor draws along an edge of the selected element while
// it moves or is resized. Coordinates are on-screen pixels of the page.
class LineItem {
public:
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    double opacity = 0.0; // 0 hides the line
    double borderWidth = 1.0;
    QColor color = AppColors::color(AppColors::guide);

    LineItem() = default;
    LineItem(double left, double top, double width, double height, double opacity, double borderWidth, QColor color);

    void setLineItem(double left, double top, double width, double height);
};
