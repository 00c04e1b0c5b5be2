/*
 * Drives an inner action by elapsed time rather than by progress, starting it again whenever it
 * finishes. A step first restarts an inner action left finished earlier, then advances it, and
 * passes leftover time to a fresh repetition. _runGeneration guards the calls into the inner
 * action, which may stop or restart this one.
 */
#include "engine/actions/RepeatForever.h"

#include "engine/base/Log.h"

namespace engine {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return createAndInit<RepeatForever>(action);
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) {
        ENGINE_LOG("RepeatForever::create: null action");
        return false;
    }
    _inner = action;
    _inner->retain();
    return true;
}

RepeatForever::~RepeatForever() {
    safeRelease(_inner);
}

RepeatForever* RepeatForever::clone() const {
    FiniteTimeAction* c = _inner->clone();
    if (!c) {
        ENGINE_LOG("RepeatForever::clone: the inner action cannot be copied");
        return nullptr;
    }
    return create(c);
}

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    if (!r) {
        ENGINE_LOG("RepeatForever::reverse: the inner action has no reverse");
        return nullptr;
    }
    return create(r);
}

void RepeatForever::startWithTarget(Node* target) {
    // An inner action still running from an earlier start is stopped before it is given the new
    // target.
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    Action::startWithTarget(target);
    const unsigned int generation = _runGeneration;
    _inner->startWithTarget(target);
    if (generation == _runGeneration) _innerRunning = true;
}

void RepeatForever::step(float dt) {
    if (!_target) return;
    const unsigned int generation = _runGeneration;
    // Stops and starts the inner action, answering false when either call stopped or restarted
    // this action; the caller must then return without touching the inner action.
    auto restart = [&]() {
        _innerRunning = false;
        _inner->stop();
        if (generation != _runGeneration) return false;
        _inner->startWithTarget(_target);
        if (generation != _runGeneration) return false;
        _innerRunning = true;
        return true;
    };
    // A repetition that finished in the previous step without being restarted (zero length, or
    // a step longer than two repetitions) starts over now.
    if (!_innerRunning || _inner->isDone()) {
        if (!restart()) return;
    }
    _inner->step(dt);
    // After a generation change the inner action may belong to a newer run, so its state is not
    // examined.
    if (generation != _runGeneration || !_inner->isDone()) return;
    auto* interval = dynamic_cast<ActionInterval*>(_inner);
    if (!interval || interval->getDuration() <= 0) return;  // restarted on the next step
    // A 1 s repetition whose elapsed time reaches 1.3 s leaves 0.3 s for the next one.
    float overshoot = interval->getElapsed() - interval->getDuration();
    if (!restart()) return;
    // If the leftover finishes this repetition too, it is not restarted here but at the start of
    // the next step, which bounds the work per step.
    _inner->step(overshoot);
}

void RepeatForever::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    Action::stop();
}

}  // namespace engine
