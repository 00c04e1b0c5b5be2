/*
 * Shapes progress with tween::easeOut at the stored rate, and rewraps the inner action's copy or
 * reverse.
 */
#include "engine/actions/EaseOut.h"

#include "engine/actions/EaseIn.h"
#include "engine/actions/Tween.h"

namespace engine {

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return createAndInit<EaseOut>(action, rate);
}

EaseOut* EaseOut::clone() const {
    ActionInterval* c = cloneInner("EaseOut");
    return c ? create(c, _rate) : nullptr;
}

ActionEase* EaseOut::reverse() const {
    ActionInterval* r = reverseInner("EaseOut");
    // Close to a mirror only: at rate 2 and t = 0.5 EaseIn gives 0.25, an exact mirror about 0.29.
    return r ? EaseIn::create(r, _rate) : nullptr;
}

float EaseOut::ease(float t) const {
    return tween::easeOut(t, _rate);
}

}  // namespace engine
