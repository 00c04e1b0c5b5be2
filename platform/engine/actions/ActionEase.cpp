/*
 * Passes curve-reshaped progress to the inner action, but only while that action is running.
 */
#include "engine/actions/ActionEase.h"

namespace engine {

bool ActionEase::init(ActionInterval* action) {
    return initWithInner(action, "ActionEase: null action to ease");
}

void ActionEase::update(float t) {
    if (_innerRunning) _inner->update(ease(t));
}

}  // namespace engine
