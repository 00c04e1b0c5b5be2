/*
 * Drives a list of child actions from one progress value. Creation records each child's length and
 * takes the longest as the duration; update turns the shared progress into elapsed time and then
 * into each child's own progress. Children must be started before they are updated, which _running
 * tracks. Since a child's call can end or restart the run, the loops compare _runGeneration and
 * leave when it has changed.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAndInit<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    // Checked before _actions is filled, so after a failure the destructor has no unretained child
    // to release.
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            ENGINE_LOG("Spawn::create: null action in the list");
            return false;
        }
    }
    _actions = actions;
    float longest = 0;
    for (FiniteTimeAction* a : _actions) {
        a->retain();
        // A negative duration counts as zero, which puts the child in the run-once group of
        // update.
        float length = std::max(0.0f, a->getDuration());
        _lengths.push_back(length);
        longest = std::max(longest, length);
    }
    _fired.assign(_actions.size(), false);
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _actions) a->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions) {
        FiniteTimeAction* c = a->clone();
        if (!c) {
            ENGINE_LOG("Spawn::clone: a child cannot be copied");
            return nullptr;
        }
        copies.push_back(c);
    }
    return create(copies);
}

// Each child is reversed and, when shorter than the spawn, delayed so that all end together;
// this mirrors the forward timing.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (size_t i = 0; i < _actions.size(); ++i) {
        FiniteTimeAction* r = _actions[i]->reverse();
        if (!r) {
            ENGINE_LOG("Spawn::reverse: a child has no reverse");
            return nullptr;
        }
        // In a 3 second spawn a 1 second child becomes a 2 second delay followed by its reverse. A
        // zero-length child waits the full duration.
        if (_lengths[i] < _duration) r = Sequence::create(DelayTime::create(_duration - _lengths[i]), r);
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    // Ends a run still in progress, so its children are stopped before they start again.
    stop();
    ActionInterval::startWithTarget(target);
    const unsigned int generation = _runGeneration;
    _fired.assign(_actions.size(), false);
    for (FiniteTimeAction* a : _actions) {
        a->startWithTarget(target);
        if (generation != _runGeneration) return;
    }
    // Set only after every child has started; until then update does nothing.
    _running = true;
}

void Spawn::update(float t) {
    if (!_target || !_running) return;
    const unsigned int generation = _runGeneration;
    const float time = t * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        // Tested first, so a zero length never reaches the division below, even when the whole
        // spawn has zero duration.
        if (_lengths[i] <= 0) {
            if (_fired[i]) continue;
            _fired[i] = true;
            _actions[i]->update(1);
        } else if (_lengths[i] >= _duration) {
            _actions[i]->update(t);  // the longest child passes eased overshoot through
        } else {
            // In a 2 second spawn a 0.5 second child gets 0.5 at t = 0.125, and from t = 0.25 on
            // it stays at 1.
            _actions[i]->update(std::min(1.0f, time / _lengths[i]));
        }
        if (generation != _runGeneration) return;
    }
}

void Spawn::stop() {
    if (_running) {
        // Cleared before the loop, so a nested stop from a child does not go through the children
        // again.
        _running = false;
        const unsigned int generation = _runGeneration;
        for (FiniteTimeAction* a : _actions) {
            a->stop();
            if (generation != _runGeneration) return;
        }
    }
    ActionInterval::stop();
}

}  // namespace engine
