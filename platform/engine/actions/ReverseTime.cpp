/*
 * Mirrors progress before passing it to the inner action, whose starting and stopping are left to
 * ActionWrapper.
 */
#include "engine/actions/ReverseTime.h"

#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"

namespace engine {

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    return createAndInit<ReverseTime>(action);
}

bool ReverseTime::init(FiniteTimeAction* action) {
    return initWithInner(action, "ReverseTime::create: null action");
}

ReverseTime* ReverseTime::clone() const {
    FiniteTimeAction* c = cloneInner("ReverseTime");
    return c ? create(c) : nullptr;
}

ActionInterval* ReverseTime::reverse() const {
    // Reversing twice gives the original direction, so a plain copy of the inner action is enough
    // and it needs no reverse of its own.
    FiniteTimeAction* c = _inner->clone();
    if (!c) {
        ENGINE_LOG("ReverseTime::reverse: the inner action cannot be copied");
        return nullptr;
    }
    // Wrapped so that an instant inner action still answers as an interval.
    return Sequence::create(c);
}

void ReverseTime::update(float t) {
    // t = 0.25 drives the inner action with 0.75, and t = 1 brings it to its starting state.
    if (_innerRunning) _inner->update(1 - t);
}

}  // namespace engine
