/*
 * Moves the target along a quadratic curve and turns it a fixed step at each update. The turn
 * therefore follows the number of updates, not the duration, and two running actions advance the
 * shared counter twice as fast.
 */
#include "game/widgets/ArrowPathBezier.h"

#include "engine/core/Node.h"

using engine::Vec2;

int ArrowPathBezier::s_rotation = 0;

ArrowPathBezier* ArrowPathBezier::create(float duration, const QuadBezierConfig& config) {
    return engine::createWith<ArrowPathBezier>(
        [&](ArrowPathBezier* a) { return a->initWithDuration(duration, config); });
}

bool ArrowPathBezier::initWithDuration(float duration, const QuadBezierConfig& config) {
    // The cubic configuration of the base stays empty; the curve is the quadratic one.
    if (!BezierBy::init(duration, engine::BezierConfig())) return false;
    _quad = config;
    return true;
}

ArrowPathBezier* ArrowPathBezier::clone() const {
    return create(_duration, _quad);
}

void ArrowPathBezier::update(float t) {
    if (!_target) return;
    const float u = 1 - t;
    // Halfway, at t = 0.5, the offset is half the control point plus a quarter of the end point.
    const Vec2 offset(2 * t * u * _quad.controlPoint.x + t * t * _quad.endPosition.x,
                      2 * t * u * _quad.controlPoint.y + t * t * _quad.endPosition.y);
    // Whatever moved the target since the last update is added to the start, so the rest of the
    // curve shifts with it.
    _startPosition += _target->getPosition() - _previousPosition;
    const Vec2 next = _startPosition + offset;
    _target->setPosition(next);
    _previousPosition = next;
    s_rotation -= kTurnPerUpdate;
    _target->setRotation(static_cast<float>(s_rotation));
}
