/*
 * Skews by an amount relative to the angles found at start, leaving the interpolation to the
 * update inherited from SkewTo.
 */
#include "engine/actions/SkewBy.h"

#include "engine/core/Node.h"

namespace engine {

// SkewTo's end values hold the deltas here.
SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY) {
    return createAndInit<SkewBy>(duration, deltaSkewX, deltaSkewY);
}

SkewBy* SkewBy::clone() const {
    return create(_duration, _endX, _endY);
}

SkewBy* SkewBy::reverse() const {
    return create(_duration, -_endX, -_endY);
}

void SkewBy::startWithTarget(Node* target) {
    // Bypasses SkewTo's start, which would turn the stored amounts into end minus start.
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
    _deltaX = _endX;
    _deltaY = _endY;
}

}  // namespace engine
