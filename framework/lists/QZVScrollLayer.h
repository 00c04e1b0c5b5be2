#pragma once
// The vertical list: cells top to bottom from the viewport's top edge; moving forward means a
// larger y.

#include "framework/lists/QZScrollLayer.h"

class QZVScrollLayer : public QZScrollLayer {
  public:
    QZVScrollLayer();
    bool isHScrollbox() const override { return false; }
    // The list y that brings cell `index`'s end to the viewport top, not beyond the maximum.
    float getItemScrollPosition(int index) override;
    // Heights, the y scale and the first page y.
    void getPageItems(float page, int* first, int* last, float* position) override;
};
