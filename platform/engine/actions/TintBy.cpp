/*
 * Shifts a colour by signed amounts, always computing from the colour captured at start.
 */
#include "engine/actions/TintBy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {

uint8_t add(uint8_t from, int16_t delta, float t) {
    // Rounded and clamped before the cast, because converting an out-of-range float to uint8_t is
    // undefined. From 200 with delta 100, t = 0.5 gives 250 and t = 1 gives 300, stored as 255.
    float v = from + delta * t;
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, std::round(v))));
}

}  // namespace

TintBy* TintBy::create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    return createAndInit<TintBy>(duration, deltaR, deltaG, deltaB);
}

bool TintBy::init(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    initWithDuration(duration);
    _deltaR = deltaR;
    _deltaG = deltaG;
    _deltaB = deltaB;
    return true;
}

TintBy* TintBy::clone() const {
    return create(_duration, _deltaR, _deltaG, _deltaB);
}

TintBy* TintBy::reverse() const {
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Kept for the whole run, so rounding and clamping in one step do not carry into the next.
    _from = target->getColor();
}

void TintBy::update(float t) {
    if (!_target) return;
    _target->setColor(Color3B(add(_from.r, _deltaR, t), add(_from.g, _deltaG, t), add(_from.b, _deltaB, t)));
}

}  // namespace engine
