/*
 * Maps one progress value onto several back-to-back runs of an inner action. startWithTarget
 * begins the first run; update finishes the runs that progress has passed, restarts the inner
 * action between them and hands the remainder to the current one. Since inner calls can stop or
 * restart this action, _runGeneration is compared after them and a change ends the work at once.
 */
#include "engine/actions/Repeat.h"

#include "engine/base/Log.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createAndInit<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        ENGINE_LOG("Repeat::create: null action");
        return false;
    }
    _inner = action;
    _inner->retain();
    _times = times;
    // A negative duration counts as zero, so it cannot make the total negative.
    float length = action->getDuration() > 0 ? action->getDuration() : 0;
    return initWithDuration(length * static_cast<float>(times));
}

Repeat::~Repeat() {
    safeRelease(_inner);
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* c = _inner->clone();
    if (!c) {
        ENGINE_LOG("Repeat::clone: the inner action cannot be copied");
        return nullptr;
    }
    return create(c, _times);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    if (!r) {
        ENGINE_LOG("Repeat::reverse: the inner action has no reverse");
        return nullptr;
    }
    return create(r, _times);
}

void Repeat::startWithTarget(Node* target) {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::startWithTarget(target);
    _completed = 0;
    if (_times > 0) {
        const unsigned int generation = _runGeneration;
        _inner->startWithTarget(target);
        // Left false if the inner start already stopped or restarted this action, as the flag then
        // belongs to that newer state.
        if (generation == _runGeneration) _innerRunning = true;
    }
}

void Repeat::update(float t) {
    if (!_target || !_innerRunning) return;
    const unsigned int generation = _runGeneration;
    // Progress counted in repetitions: 2.25 is a quarter into the third run.
    const double reps = static_cast<double>(t) * _times;
    // With 3 times and t = 0.75, reps is 2.25: two runs are finished and the third gets 0.25.
    // Testing t >= 1 finishes all runs without relying on the product.
    while (_completed < _times && (t >= 1 || reps >= _completed + 1.0)) {
        _inner->update(1);
        if (generation != _runGeneration) return;
        _innerRunning = false;
        _inner->stop();
        if (generation != _runGeneration) return;
        ++_completed;
        // The inner action is stopped here and _innerRunning is false, so later updates do nothing
        // and stop() does not stop it again.
        if (_completed == _times) return;
        _inner->startWithTarget(_target);
        if (generation != _runGeneration) return;
        _innerRunning = true;
    }
    _inner->update(static_cast<float>(reps - _completed));
}

void Repeat::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

}  // namespace engine
