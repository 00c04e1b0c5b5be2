/*
 * Computes each position afresh from the start position and the action's progress, so skipped
 * frames do not bend the arc. Only the rotation builds up from one update to the next, which makes
 * the total turn depend on the number of updates.
 */
#include "game/widgets/ParaMove.h"

#include <cmath>

#include "engine/core/Node.h"

using engine::Vec2;

ParaMove* ParaMove::create(float duration, float speed, float degrees) {
    return engine::createWith<ParaMove>(
        [&](ParaMove* a) { return a->initWithDuration(duration, speed, degrees); });
}

bool ParaMove::initWithDuration(float duration, float speed, float degrees) {
    // The curve's config stays at its defaults because update() works out the path itself.
    if (!BezierBy::init(duration, engine::BezierConfig())) return false;
    _speed = speed;
    _angle = degrees;
    _radians = degrees * 0.017453292f;
    return true;
}

ParaMove* ParaMove::clone() const {
    return create(_duration, _speed, _angle);
}

void ParaMove::update(float t) {
    if (!_target) return;
    _speedX = _speed * std::cos(_radians);
    _speedY = _speed * std::sin(_radians);
    const double d = kFlightPerSecond * t;
    engine::Node* parent = _target->getParent();
    const Vec2 start = parent ? parent->convertToWorldSpace(_startPosition) : _startPosition;
    // At t = 1, d is 1.459, so gravity has taken about 407 points off the height.
    const double y = start.y + _speedY * d - 0.5 * kGravity * d * d;
    const Vec2 world(static_cast<float>(start.x + _speedX * d), static_cast<float>(y));
    _target->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    _target->setRotation(_target->getRotation() + kTurnPerUpdate);
}
