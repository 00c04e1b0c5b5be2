#include "engine/actions/JumpBy.h"

#include <cmath>

#include "engine/core/Node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, unsigned int jumps) {
    return createAndInit<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, unsigned int jumps) {
    initWithDuration(duration);
    _delta = delta;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const {
    return create(_duration, _delta, _height, _jumps);
}

JumpBy* JumpBy::reverse() const {
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    // Each hop is the parabola 4h·f·(1-f) over its share f of the time; it lands at f = 1.
    float hop = t * _jumps;
    float f = hop - std::floor(hop);  // 0 at t = 1; eased overshoot starts a small extra hop
    float y = _height * 4 * f * (1 - f) + _delta.y * t;
    float x = _delta.x * t;
    Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

}  // namespace engine
