#include "engine/actions/ActionEase.h"

#include "engine/base/Log.h"

namespace engine {

bool ActionEase::init(ActionInterval* action) {
    if (!action) {
        ENGINE_LOG("ActionEase: null action to ease");
        return false;
    }
    _inner = action;
    _inner->retain();
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    safeRelease(_inner);
}

void ActionEase::startWithTarget(Node* target) {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::startWithTarget(target);
    const unsigned int generation = _runGeneration;
    _inner->startWithTarget(target);
    if (generation == _runGeneration) _innerRunning = true;
}

void ActionEase::update(float t) {
    if (_innerRunning) _inner->update(ease(t));
}

void ActionEase::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

ActionInterval* ActionEase::cloneInner(const char* who) const {
    ActionInterval* c = _inner->clone();
    if (!c) ENGINE_LOG("%s::clone: the inner action cannot be copied", who);
    return c;
}

ActionInterval* ActionEase::reverseInner(const char* who) const {
    ActionInterval* r = _inner->reverse();
    if (!r) ENGINE_LOG("%s::reverse: the inner action has no reverse", who);
    return r;
}

}  // namespace engine
