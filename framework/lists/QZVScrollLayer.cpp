/*
 * Gives the shared list its vertical axis: vertical moves only, cells measured by height, pages
 * offset from the first page's y.
 */
#include "framework/lists/QZVScrollLayer.h"

#include <algorithm>

QZVScrollLayer::QZVScrollLayer() {
    setHorizontalMove(false);
    setVerticalMove(true);
}

float QZVScrollLayer::getItemScrollPosition(int index) {
    float length = 0;
    // Heights 40 and 60 with spacing 10 give 50 + 70 = 120 for index 1, before scaling.
    for (int i = 0; i <= index && i < getItemCount(); ++i) length += _items.at(i)->getHeight() + _spacing;
    return std::min(length * getScaleY(), getMaxPosition());
}

void QZVScrollLayer::getPageItems(float page, int* first, int* last, float* position) {
    float offset = 0;
    if (scanPageItems(
            page, _scrollRect.size.height, getScaleY(),
            [](const QZScrollItem* item) { return item->getHeight(); }, first, last, &offset) &&
        position) {
        *position = offset + _firstPagePosition.y;
    }
}
