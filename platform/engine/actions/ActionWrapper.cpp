/*
 * Ties an inner action's life to the wrapper's: init retains it, starting and stopping the wrapper
 * starts and stops it, and the destructor releases it.
 */
#include "engine/actions/ActionWrapper.h"

#include "engine/base/Log.h"

namespace engine {

bool ActionWrapper::initWithInner(FiniteTimeAction* action, const char* nullMessage) {
    if (!action) {
        ENGINE_LOG("%s", nullMessage);
        return false;
    }
    _inner = action;
    _inner->retain();
    // The duration is copied here, so a later setDuration() on the inner action does not reach the
    // wrapper.
    return initWithDuration(action->getDuration());
}

ActionWrapper::~ActionWrapper() {
    safeRelease(_inner);
}

void ActionWrapper::startWithTarget(Node* target) {
    stopInner();
    ActionInterval::startWithTarget(target);
    const unsigned int generation = _runGeneration;
    _inner->startWithTarget(innerTarget(target));
    if (generation == _runGeneration) _innerRunning = true;
}

void ActionWrapper::stop() {
    stopInner();
    ActionInterval::stop();
}

FiniteTimeAction* ActionWrapper::cloneInner(const char* who) const {
    FiniteTimeAction* c = _inner->clone();
    if (!c) ENGINE_LOG("%s::clone: the inner action cannot be copied", who);
    return c;
}

FiniteTimeAction* ActionWrapper::reverseInner(const char* who) const {
    FiniteTimeAction* r = _inner->reverse();
    if (!r) ENGINE_LOG("%s::reverse: the inner action has no reverse", who);
    return r;
}

void ActionWrapper::stopInner() {
    if (!_innerRunning) return;
    // Cleared before the call, so if the inner stop() leads back to the wrapper's stop(), the
    // inner action is not stopped twice.
    _innerRunning = false;
    _inner->stop();
}

}  // namespace engine
