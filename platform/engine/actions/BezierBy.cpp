/*
 * Evaluates a cubic Bezier separately for x and y and adds the result to a tracked start position.
 * startWithTarget has to run before update, because it records the positions that update compares
 * with.
 */
#include "engine/actions/BezierBy.h"

#include "engine/actions/Tween.h"
#include "engine/core/Node.h"

namespace engine {

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAndInit<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    initWithDuration(duration);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const {
    return create(_duration, _config);
}

BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    // The points are measured from the old end and swapped. On one axis, controls 10 and 20 with
    // end 30 become controls -10 and -20 with end -30.
    r.controlPoint1 = _config.controlPoint2 - _config.endPosition;
    r.controlPoint2 = _config.controlPoint1 - _config.endPosition;
    r.endPosition = -_config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void BezierBy::update(float t) {
    if (!_target) return;
    float x =
        tween::cubicBezier(t, 0, _config.controlPoint1.x, _config.controlPoint2.x, _config.endPosition.x);
    float y =
        tween::cubicBezier(t, 0, _config.controlPoint1.y, _config.controlPoint2.y, _config.endPosition.y);
    Vec2 current = _target->getPosition();
    // Outside movement shifts the start: a target left at 50 and found at 55 moves the rest of the
    // curve by 5.
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

}  // namespace engine
