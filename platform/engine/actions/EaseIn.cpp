/*
 * Shapes progress with tween::easeIn at the stored rate, and rewraps the inner action's copy or
 * reverse.
 */
#include "engine/actions/EaseIn.h"

#include "engine/actions/EaseOut.h"
#include "engine/actions/Tween.h"

namespace engine {

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return createAndInit<EaseIn>(action, rate);
}

EaseIn* EaseIn::clone() const {
    ActionInterval* c = cloneInner("EaseIn");
    return c ? create(c, _rate) : nullptr;
}

ActionEase* EaseIn::reverse() const {
    ActionInterval* r = reverseInner("EaseIn");
    // Close to a mirror only: at rate 2 and t = 0.5 EaseOut gives about 0.71, an exact mirror
    // 0.75.
    return r ? EaseOut::create(r, _rate) : nullptr;
}

float EaseIn::ease(float t) const {
    return tween::easeIn(t, _rate);
}

}  // namespace engine
