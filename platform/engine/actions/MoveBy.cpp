/*
 * Interpolates the position between start and start plus delta, shifting the start by whatever
 * moved the target since the previous update.
 */
#include "engine/actions/MoveBy.h"

#include "engine/core/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createAndInit<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    initWithDuration(duration);
    _delta = delta;
    return true;
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _delta);
}

MoveBy* MoveBy::reverse() const {
    return create(_duration, -_delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    Vec2 current = _target->getPosition();
    // With delta (100, 0) from 0, t = 0.5 sets x to 50; if other code pushes it to 60, the start
    // becomes 10 and t = 1 ends at 110.
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + _delta * t;
    _target->setPosition(next);
    _previousPosition = next;
}

}  // namespace engine
