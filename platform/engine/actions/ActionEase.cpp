#include "engine/actions/ActionEase.h"

#include "engine/base/Log.h"

namespace engine {

bool ActionEase::init(ActionInterval* action) {
    return initWithInner(action, "ActionEase: null action to ease");
}

void ActionEase::update(float t) {
    if (_innerRunning) _inner->update(ease(t));
}

ActionInterval* ActionEase::cloneInner(const char* who) const {
    ActionInterval* c = getInnerAction()->clone();
    if (!c) ENGINE_LOG("%s::clone: the inner action cannot be copied", who);
    return c;
}

ActionInterval* ActionEase::reverseInner(const char* who) const {
    ActionInterval* r = getInnerAction()->reverse();
    if (!r) ENGINE_LOG("%s::reverse: the inner action has no reverse", who);
    return r;
}

}  // namespace engine
