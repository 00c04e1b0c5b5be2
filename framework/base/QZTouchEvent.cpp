/*
 * Decides whether a touch has become a drag in a given direction, from the offsets stored in the
 * record. Each directional test joins a distance check on its main axis with one of two shape
 * checks, which demand a straight enough path; the combined tests reuse these pieces. The click
 * flag is kept in the owner, so reading and writing it goes through that node.
 */
#include "framework/base/QZTouchEvent.h"

#include <cmath>

#include "framework/base/QZBase.h"

bool QZTouchEvent::isClick() const {
    // Without an owner the touch counts as no click, and the setter does nothing.
    return owner && owner->isClick();
}

void QZTouchEvent::setIsClick(bool click) {
    if (owner) owner->setIsClick(click);
}

// Float division: a zero cross-axis offset gives infinity and so passes.
bool QZTouchEvent::horizontalShape(float along, float across) const {
    // With along 60 and across 30 the slope must exceed 2: offset (70, 20) gives 3.5 and passes.
    // The largest cross offset is tested, so a touch that strayed 30 and came back still fails.
    return maxOffsetWorld.y < across && std::fabs(offsetWorld.x) / std::fabs(offsetWorld.y) > along / across;
}

bool QZTouchEvent::verticalShape(float along, float across) const {
    return maxOffsetWorld.x < across && std::fabs(offsetWorld.y) / std::fabs(offsetWorld.x) > along / across;
}

bool QZTouchEvent::isDragOutLeft(float along, float across, float distance) const {
    return offsetWorld.x < -distance && horizontalShape(along, across);
}

bool QZTouchEvent::isDragOutRight(float along, float across, float distance) const {
    return offsetWorld.x > distance && horizontalShape(along, across);
}

bool QZTouchEvent::isDragOutLeftRight(float along, float across, float distance) const {
    return std::fabs(offsetWorld.x) > distance && horizontalShape(along, across);
}

bool QZTouchEvent::isDragOutUp(float along, float across, float distance) const {
    // World y grows upwards, so up is the positive side.
    return offsetWorld.y > distance && verticalShape(along, across);
}

bool QZTouchEvent::isDragOutDown(float along, float across, float distance) const {
    return offsetWorld.y < -distance && verticalShape(along, across);
}

bool QZTouchEvent::isDragOutUpDown(float along, float across, float distance) const {
    return std::fabs(offsetWorld.y) > distance && verticalShape(along, across);
}

bool QZTouchEvent::isDragOut(float along, float across, float distance) const {
    return isDragOutLeftRight(along, across, distance) || isDragOutUpDown(along, across, distance);
}
