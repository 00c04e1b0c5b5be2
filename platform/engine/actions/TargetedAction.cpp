/*
 * Wraps a finite action and redirects it to a fixed node through innerTarget, whatever node the
 * wrapper itself is started on. Copies and reverses wrap a new inner action but refer to the same
 * node.
 */
#include "engine/actions/TargetedAction.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return createAndInit<TargetedAction>(target, action);
}

bool TargetedAction::init(Node* target, FiniteTimeAction* action) {
    if (!target) {
        ENGINE_LOG("TargetedAction::create: null target");
        return false;
    }
    // The node is stored and retained only after the inner action is accepted, so a failed init
    // leaves _forcedTarget null.
    if (!initWithInner(action, "TargetedAction::create: null action")) return false;
    _forcedTarget = target;
    _forcedTarget->retain();
    return true;
}

TargetedAction::~TargetedAction() {
    safeRelease(_forcedTarget);
}

TargetedAction* TargetedAction::clone() const {
    FiniteTimeAction* c = cloneInner("TargetedAction");
    return c ? create(_forcedTarget, c) : nullptr;
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* r = reverseInner("TargetedAction");
    return r ? create(_forcedTarget, r) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    // Lets a zero-length inner action fire again on each new start.
    _fired = false;
    ActionWrapper::startWithTarget(target);
}

void TargetedAction::update(float t) {
    if (!_innerRunning) return;
    // Timed actions receive every progress value; an instant would repeat its effect if updated
    // each step.
    if (_inner->getDuration() > 0) {
        _inner->update(t);
    } else if (!_fired) {  // a zero-length inner action (an instant) runs once
        _fired = true;
        _inner->update(1);
    }
}

}  // namespace engine
