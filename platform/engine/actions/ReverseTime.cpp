#include "engine/actions/ReverseTime.h"

#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"

namespace engine {

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    return createAndInit<ReverseTime>(action);
}

bool ReverseTime::init(FiniteTimeAction* action) {
    if (!action) {
        ENGINE_LOG("ReverseTime::create: null action");
        return false;
    }
    _inner = action;
    _inner->retain();
    return initWithDuration(action->getDuration());
}

ReverseTime::~ReverseTime() {
    safeRelease(_inner);
}

ReverseTime* ReverseTime::clone() const {
    FiniteTimeAction* c = _inner->clone();
    if (!c) {
        ENGINE_LOG("ReverseTime::clone: the inner action cannot be copied");
        return nullptr;
    }
    return create(c);
}

ActionInterval* ReverseTime::reverse() const {
    FiniteTimeAction* c = _inner->clone();
    if (!c) {
        ENGINE_LOG("ReverseTime::reverse: the inner action cannot be copied");
        return nullptr;
    }
    // Wrapped so that an instant inner action still answers as an interval.
    return Sequence::create(c);
}

void ReverseTime::startWithTarget(Node* target) {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::startWithTarget(target);
    const unsigned int generation = _runGeneration;
    _inner->startWithTarget(target);
    if (generation == _runGeneration) _innerRunning = true;
}

void ReverseTime::update(float t) {
    if (_innerRunning) _inner->update(1 - t);
}

void ReverseTime::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

}  // namespace engine
