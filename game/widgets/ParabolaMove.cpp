/*
 * Finds the horizontal speed at which a parabola with the given launch angle passes through both
 * points, then evaluates that parabola on each update. create() does the solving and turns down
 * impossible throws, while initWithDuration() only stores solved values, so clone() can reuse
 * them.
 */
#include "game/widgets/ParabolaMove.h"

#include <cmath>

#include "engine/actions/ReverseTime.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

using engine::Vec2;

ParabolaMove* ParabolaMove::create(const Vec2& from, const Vec2& to, float degrees, float gravity,
                                   float& duration) {
    const float dx = (to.x - from.x) / 100;
    const float dy = (to.y - from.y) / 100;
    float theta = degrees * 3.14f / 180;
    if (dx < 0) theta = -theta;
    // Solves dy = dx * tan(theta) - gravity * dx² / (2 * speedX²) for speedX. From (0, 0) to (200,
    // 0) at 45 degrees with gravity 10, dx is 2, speedX about 3.16 and the time about 0.63.
    const float speedX = dx * std::sqrt(0.5f * gravity / (dx * std::tan(theta) - dy));
    const float time = dx / speedX;
    // Too flat an angle takes the root of a negative number, and dx = 0 ends in 0 / 0.
    if (!std::isfinite(speedX) || !std::isfinite(time) || time <= 0) {
        engine::Log::print("QZUtils", "%s: %s", "ParabolaMove::create", "no arc reaches the end point");
        duration = 0;
        return nullptr;
    }
    duration = time;
    return engine::createWith<ParabolaMove>([&](ParabolaMove* a) {
        return a->initWithDuration(time, from, to, theta, gravity, speedX, speedX * std::tan(theta));
    });
}

bool ParabolaMove::initWithDuration(float duration, const Vec2& from, const Vec2& to, float radians,
                                    float gravity, float speedX, float speedY) {
    ActionInterval::initWithDuration(duration);
    _flightTime = duration;
    _from = from;
    _to = to;
    _angle = radians;
    _tangent = std::tan(radians);
    _gravity = gravity;
    _speedX = speedX;
    _speedY = speedY;
    return true;
}

ParabolaMove* ParabolaMove::clone() const {
    return engine::createWith<ParabolaMove>([&](ParabolaMove* a) {
        return a->initWithDuration(_flightTime, _from, _to, _angle, _gravity, _speedX, _speedY);
    });
}

engine::ActionInterval* ParabolaMove::reverse() const {
    return engine::ReverseTime::create(clone());
}

void ParabolaMove::update(float t) {
    if (!_target) return;
    const float s = t * _flightTime;
    _target->setPosition(
        Vec2(_from.x + s * _speedX * 100, _from.y + (s * _speedY - 0.5f * _gravity * s * s) * 100));
}
