#pragma once
// The record every touch callback of QZBase receives. It is built for one dispatch step and freed
// right after it: callbacks must not keep the pointer. Points are in engine points.

#include <cstdint>

#include "engine/math/Vec2.h"

namespace engine {
class Touch;
}

class QZBase;

class QZTouchEvent {
  public:
    // Touch point in the node's parent space; in the will-move-to and moving steps of a drag the
    // proposed (clamped) node position, which a will-move-to callback may rewrite.
    engine::Vec2 point;
    // Touch point minus the touch-start point, parent space.
    engine::Vec2 offset;
    // The same in world space.
    engine::Vec2 offsetWorld;
    // Largest absolute world offset per axis seen during this touch.
    engine::Vec2 maxOffsetWorld;
    // World step since the start or the latest move.
    engine::Vec2 deltaWorld;
    // World offset since the drag last changed direction.
    engine::Vec2 turnOffsetWorld;
    // Milliseconds since the touch began.
    int64_t elapsedMs = 0;
    engine::Touch* touch = nullptr;
    QZBase* owner = nullptr;

    // The owner's click flag: a callback can turn the rest of the touch into a non-click or back.
    bool isClick() const;
    void setIsClick(bool click);

    // Drag-out tests: the main-axis offset passes `distance`, the largest cross-axis offset stays
    // below `across` and the slope |main| / |cross| exceeds along / across (a zero cross offset
    // passes the slope test).
    bool isDragOutLeft(float along, float across, float distance) const;
    bool isDragOutRight(float along, float across, float distance) const;
    bool isDragOutLeftRight(float along, float across, float distance) const;
    bool isDragOutUp(float along, float across, float distance) const;
    bool isDragOutDown(float along, float across, float distance) const;
    bool isDragOutUpDown(float along, float across, float distance) const;
    bool isDragOut(float along, float across, float distance) const;

  private:
    bool horizontalShape(float along, float across) const;
    bool verticalShape(float along, float across) const;
};
