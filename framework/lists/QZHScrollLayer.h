#pragma once
// The horizontal list: cells left to right; moving forward means a smaller x.

#include "framework/lists/QZScrollLayer.h"

class QZHScrollLayer : public QZScrollLayer {
  public:
    bool isHScrollbox() const override { return true; }
    // The list x that brings cell `index`'s end to the viewport start, not beyond the minimum.
    float getItemScrollPosition(int index) override;
};
