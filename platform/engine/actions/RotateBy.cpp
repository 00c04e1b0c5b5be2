/*
 * Adds a growing share of two angle deltas to the rotation skews read at start.
 */
#include "engine/actions/RotateBy.h"

#include "engine/core/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    // One angle used for both skews turns them by the same amount.
    return createAndInit<RotateBy>(duration, degrees, degrees);
}

RotateBy* RotateBy::create(float duration, float degreesX, float degreesY) {
    return createAndInit<RotateBy>(duration, degreesX, degreesY);
}

bool RotateBy::init(float duration, float degreesX, float degreesY) {
    initWithDuration(duration);
    _deltaX = degreesX;
    _deltaY = degreesY;
    return true;
}

RotateBy* RotateBy::clone() const {
    return create(_duration, _deltaX, _deltaY);
}

RotateBy* RotateBy::reverse() const {
    return create(_duration, -_deltaX, -_deltaY);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getRotationSkewX();
    _startY = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (!_target) return;
    // Computed from the start value, so rounding does not build up over updates, but changes made
    // by other code meanwhile are overwritten. From 30 with a delta of 90, t = 0.5 sets 75.
    _target->setRotationSkewX(_startX + _deltaX * t);
    _target->setRotationSkewY(_startY + _deltaY * t);
}

}  // namespace engine
