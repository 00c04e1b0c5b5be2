/*
 * Supplies the default life cycle of actions. Starting resets progress, and stepping turns elapsed
 * time, or a single instant, into a call to update(). The done flag then tells whoever drives the
 * action when to retire it.
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

// --- Action ---

bool Action::isDone() const {
    // An action that does not override this is retired after its first step.
    return true;
}

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
    ++_runGeneration;
}

void Action::stop() {
    _target = nullptr;
    ++_runGeneration;
}

void Action::step(float) {}

void Action::update(float) {}

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float duration) {
    _duration = std::max(0.0f, duration);
    _elapsed = 0;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const {
    return _done;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    _firstTick = false;
    _elapsed += std::max(0.0f, dt);
    float progress = 1;
    // With a duration of 0.5, steps of 0.2 give 0.4, 0.8 and then 1, as 0.6 / 0.5 is clamped; a
    // zero duration skips the division and keeps 1.
    if (_duration > 0) progress = std::min(1.0f, _elapsed / _duration);
    unsigned int generation = _runGeneration;
    update(progress);
    // update() may have stopped or restarted this action (a callback stopping its node's
    // actions); then the new run's state stands.
    if (generation == _runGeneration) _done = _elapsed >= _duration;
}

// --- ActionInstant ---

ActionInstant* ActionInstant::clone() const {
    return nullptr;
}

ActionInstant* ActionInstant::reverse() const {
    return nullptr;
}

bool ActionInstant::isDone() const {
    return _done;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    if (_done) return;
    unsigned int generation = _runGeneration;
    update(1);
    // If update() restarted the action, startWithTarget() has cleared _done; setting it here would
    // end the new run before its own update(1).
    if (generation == _runGeneration) _done = true;
}

void ActionInstant::update(float) {}

}  // namespace engine
