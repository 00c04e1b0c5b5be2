#include "game/widgets/CircleBy.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ReverseTime.h"
#include "engine/core/Node.h"

CircleBy* CircleBy::createWithDuration(float duration, const EllipseConfig& config) {
    return engine::createWith<CircleBy>([&](CircleBy* a) { return a->initWithDuration(duration, config); });
}

bool CircleBy::initWithDuration(float duration, const EllipseConfig& config) {
    ActionInterval::initWithDuration(duration);
    _config = config;
    return true;
}

CircleBy* CircleBy::clone() const {
    return createWithDuration(_duration, _config);
}

engine::ActionInterval* CircleBy::reverse() const {
    return engine::ReverseTime::create(clone());
}

void CircleBy::update(float t) {
    if (!_target) return;
    const float theta = 6.2831854f * t;
    const float a = _config.aLength;
    // A focal distance beyond the semi-major axis names no ellipse: the path flattens to the
    // horizontal line instead of taking a NaN semi-minor axis.
    const float b = std::sqrt(std::max(0.0f, a * a - _config.cLength * _config.cLength));
    _target->setPosition(
        engine::Vec2(_config.centerX + a * std::cos(theta), _config.centerY - b * std::sin(theta)));
}
