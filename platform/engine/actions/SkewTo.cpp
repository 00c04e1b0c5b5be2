/*
 * Interpolates both skew angles linearly from the values read at start, so one action can be
 * started again from different angles.
 */
#include "engine/actions/SkewTo.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    return createAndInit<SkewTo>(duration, skewX, skewY);
}

bool SkewTo::init(float duration, float skewX, float skewY) {
    initWithDuration(duration);
    _endX = skewX;
    _endY = skewY;
    return true;
}

SkewTo* SkewTo::clone() const {
    return create(_duration, _endX, _endY);
}

SkewTo* SkewTo::reverse() const {
    ENGINE_LOG("SkewTo::reverse: an absolute skew has no reverse");
    return nullptr;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
    // From 10 to an end of 30 the delta is 20, so update sets 15 at t = 0.25 and passes 30 when t
    // exceeds 1.
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(_startX + _deltaX * t);
    _target->setSkewY(_startY + _deltaY * t);
}

}  // namespace engine
