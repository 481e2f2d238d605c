/*
 * Holds the position and look of a guide line.
 */
#include "composer/models/modelsDesign/LineItem.h"

LineItem::LineItem(double left_, double top_, double width_, double height_, double opacity_, double borderWidth_,
                   QColor color_)
    : left(left_),
      top(top_),
      width(width_),
      height(height_),
      opacity(opacity_),
      borderWidth(borderWidth_),
      color(color_)
{ }

// Opacity, border width and colour stay as they were, so a line hidden by opacity 0 remains hidden
// after a move.
void LineItem::setLineItem(double left_, double top_, double width_, double height_)
{
    left = left_;
    top = top_;
    width = width_;
    height = height_;
}
