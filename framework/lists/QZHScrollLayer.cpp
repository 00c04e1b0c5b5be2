/*
 * Sums the scaled extents through the cell: widths 100 with spacing 10 put index 1 at -220.
 */
#include "framework/lists/QZHScrollLayer.h"

#include <algorithm>

float QZHScrollLayer::getItemScrollPosition(int index) {
    float length = 0;
    for (int i = 0; i <= index && i < getItemCount(); ++i) length += _items.at(i)->getWidth() + _spacing;
    return std::max(-length * getScaleX(), getMinPosition());
}
