/*
 * Computes visibility from progress alone, and puts back the visibility recorded at the start when
 * the action completes or is stopped.
 */
#include "engine/actions/Blink.h"

#include <cmath>

#include "engine/core/Node.h"

namespace engine {

Blink* Blink::create(float duration, unsigned int times) {
    return createAndInit<Blink>(duration, times);
}

bool Blink::init(float duration, unsigned int times) {
    initWithDuration(duration);
    _times = times;
    return true;
}

Blink* Blink::clone() const {
    return create(_duration, _times);
}

Blink* Blink::reverse() const {
    return clone();
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (!_target || _times == 0) return;
    // Without this case t = 1 would give a phase of 0 and leave the target hidden.
    if (t >= 1) {
        _target->setVisible(_originalVisible);
        return;
    }
    float phase = t * _times;
    // Keeps the position within the current blink: with 3 blinks, t = 0.4 gives 1.2, so 0.2 and
    // hidden.
    phase -= std::floor(phase);
    _target->setVisible(phase >= 0.5f);
}

void Blink::stop() {
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

}  // namespace engine
