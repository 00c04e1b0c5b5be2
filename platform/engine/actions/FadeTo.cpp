/*
 * Interpolates linearly from the opacity read at the start to a fixed goal, so startWithTarget has
 * to run before update.
 */
#include "engine/actions/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAndInit<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const {
    ENGINE_LOG("FadeTo::reverse: an absolute fade has no reverse");
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // From 200 to 100, t = 0.25 gives 175.
    float value = _fromOpacity + (static_cast<float>(_toOpacity) - _fromOpacity) * t;
    // The clamp comes before the cast, since converting an out-of-range float to uint8_t is
    // undefined: 0 to 255 at t = 1.1 gives 280.5 and ends as 255.
    value = std::min(255.0f, std::max(0.0f, std::round(value)));
    _target->setOpacity(static_cast<uint8_t>(value));
}

}  // namespace engine
