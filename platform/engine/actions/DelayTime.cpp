/*
 * Lets time pass without touching the target: update is empty, so only the duration has an effect.
 */
#include "engine/actions/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    return createAndInit<DelayTime>(duration);
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}

DelayTime* DelayTime::reverse() const {
    return create(_duration);
}

void DelayTime::update(float) {}

}  // namespace engine
