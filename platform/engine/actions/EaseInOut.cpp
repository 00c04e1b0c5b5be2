/*
 * Shapes progress with tween::easeInOut at the stored rate, and rewraps the inner action's copy or
 * reverse.
 */
#include "engine/actions/EaseInOut.h"

#include "engine/actions/Tween.h"

namespace engine {

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return createAndInit<EaseInOut>(action, rate);
}

EaseInOut* EaseInOut::clone() const {
    ActionInterval* c = cloneInner("EaseInOut");
    return c ? create(c, _rate) : nullptr;
}

ActionEase* EaseInOut::reverse() const {
    ActionInterval* r = reverseInner("EaseInOut");
    // The halves mirror each other, so the same class and rate fit backwards; a null inner reverse
    // gives null.
    return r ? EaseInOut::create(r, _rate) : nullptr;
}

float EaseInOut::ease(float t) const {
    return tween::easeInOut(t, _rate);
}

}  // namespace engine
