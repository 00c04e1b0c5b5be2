/*
 * Interpolates linearly between a percentage read at start and the requested one, for targets that
 * pass the cast to ProgressTimer.
 */
#include "engine/actions/ProgressTo.h"

#include "engine/render/ProgressTimer.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percentage) {
    return createAndInit<ProgressTo>(duration, percentage);
}

bool ProgressTo::init(float duration, float percentage) {
    initWithDuration(duration);
    _to = percentage;
    return true;
}

ProgressTo* ProgressTo::clone() const {
    return create(_duration, _to);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // On a failed cast _from keeps its old value, which goes unused because update makes the same
    // cast.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) _from = timer->getPercentage();
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 sets 50.
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

}  // namespace engine
