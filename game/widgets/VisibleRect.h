#pragma once
// The visible region of the design space: the GL view's visible rectangle with its edge, centre and
// corner points. Every call reads the view again, so a resized or replaced view is seen at once; a
// zero rectangle while there is no view. Main thread only.

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

class VisibleRect {
  public:
    VisibleRect() = delete;

    static engine::Rect getVisibleRect();
    static engine::Vec2 left();
    static engine::Vec2 right();
    static engine::Vec2 top();
    static engine::Vec2 bottom();
    static engine::Vec2 center();
    static engine::Vec2 leftTop();
    static engine::Vec2 rightTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightBottom();
    // Reads the GL view's visible rectangle into the static one.
    static void lazyInit();

  private:
    static engine::Rect s_visibleRect;
};
