/*
 * Scales time for one inner action and forwards the rest of its life to it. Completion is decided
 * by the inner action alone, so this class keeps no elapsed time.
 */
#include "engine/actions/Speed.h"

#include "engine/base/Log.h"

namespace engine {

Speed* Speed::create(Action* action, float speed) {
    return createAndInit<Speed>(action, speed);
}

bool Speed::init(Action* action, float speed) {
    if (!action) {
        ENGINE_LOG("Speed::create: null action");
        return false;
    }
    _inner = action;
    _inner->retain();
    setSpeed(speed);
    return true;
}

Speed::~Speed() {
    safeRelease(_inner);
}

Speed* Speed::clone() const {
    // Copies the inner action too, so the two wrappers share no progress.
    Action* c = _inner->clone();
    if (!c) {
        ENGINE_LOG("Speed::clone: the inner action cannot be copied");
        return nullptr;
    }
    return create(c, _speed);
}

Speed* Speed::reverse() const {
    Action* r = _inner->reverse();
    if (!r) {
        ENGINE_LOG("Speed::reverse: the inner action has no reverse");
        return nullptr;
    }
    return create(r, _speed);
}

bool Speed::isDone() const {
    return _inner->isDone();
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::step(float dt) {
    // At speed 2 a step of 0.1 passes 0.2; at speed 0 the inner action is stepped with no time.
    if (_target) _inner->step(dt * _speed);
}

void Speed::stop() {
    if (_target) _inner->stop();
    Action::stop();
}

}  // namespace engine
