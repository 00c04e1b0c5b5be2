/*
 * Blends each colour component from the value captured at start to a fixed end colour.
 */
#include "engine/actions/TintTo.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

uint8_t mix(uint8_t from, uint8_t to, float t) {
    // From 200 to 100, t = 0.25 gives 175. Eased progress may leave 0..1: from 200 to 0, t = 1.1
    // gives -20, which the clamp turns into 0.
    float v = from + (static_cast<float>(to) - from) * t;
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, std::round(v))));
}

}  // namespace

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createAndInit<TintTo>(duration, color);
}

bool TintTo::init(float duration, const Color3B& color) {
    initWithDuration(duration);
    _to = color;
    return true;
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}

TintTo* TintTo::reverse() const {
    ENGINE_LOG("TintTo::reverse: an absolute tint has no reverse");
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than creation, so a copy or a rerun begins at the target's colour of
    // that moment.
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    _target->setColor(Color3B(mix(_from.r, _to.r, t), mix(_from.g, _to.g, t), mix(_from.b, _to.b, t)));
}

}  // namespace engine
