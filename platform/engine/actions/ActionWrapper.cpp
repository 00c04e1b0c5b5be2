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

void ActionWrapper::stopInner() {
    if (!_innerRunning) return;
    _innerRunning = false;
    _inner->stop();
}

}  // namespace engine
