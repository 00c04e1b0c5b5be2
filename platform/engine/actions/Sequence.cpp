/*
 * Lays children end to end on a timeline fixed in init and turns overall progress into progress of
 * the child that owns that moment. update rewinds or finishes the children between the previous
 * owner and the new one, starting each when first reached. Started children stay started until
 * stopStarted runs. A child call may stop or restart the sequence, so update compares
 * _runGeneration and gives up when it changes.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAndInit<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    // The whole list is checked before anything is stored or retained, so after a failure the
    // destructor has nothing to release.
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            ENGINE_LOG("Sequence::create: null action in the list");
            return false;
        }
    }
    _actions = actions;
    _total = 0;
    for (FiniteTimeAction* a : _actions) {
        a->retain();
        float length = a->getDuration() > 0 ? a->getDuration() : 0;
        // Durations 1, 0 and 3 give starts 0, 1 and 1 and a total of 4.
        _starts.push_back(_total);
        _lengths.push_back(length);
        _total += length;
    }
    return initWithDuration(_total);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : _actions) a->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions) {
        FiniteTimeAction* c = a->clone();
        if (!c) {
            ENGINE_LOG("Sequence::clone: a child cannot be copied");
            return nullptr;
        }
        copies.push_back(c);
    }
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) {
            ENGINE_LOG("Sequence::reverse: a child has no reverse");
            return nullptr;
        }
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    // Children left started by an earlier run are stopped before the new target is set.
    stopStarted();
    ActionInterval::startWithTarget(target);
    _current = -1;
    _fired.assign(_actions.size(), false);
}

void Sequence::update(float t) {
    if (!_target || _actions.empty()) return;
    const unsigned int generation = _runGeneration;
    const int last = static_cast<int>(_actions.size()) - 1;
    const float time = t * _total;

    // The child that owns `time`: the first whose end lies beyond it (zero-length children end
    // where they start, so they are passed over and run on the way).
    int k = last;
    // At the end the last child is taken directly, without comparing rounded times. With durations
    // 1, 0 and 3, t = 0.25 is time 1: the first two children end there, so the third owns it with
    // progress 0.
    if (t < 1) {
        for (int i = 0; i < last; ++i) {
            if (_starts[static_cast<size_t>(i)] + _lengths[static_cast<size_t>(i)] > time) {
                k = i;
                break;
            }
        }
    }

    // Backwards (an easing curve that swings back): rewind the timed children left behind.
    for (int i = _current; i > k; --i) {
        const size_t ii = static_cast<size_t>(i);
        if (_lengths[ii] > 0 && ii < _started) {
            _actions[ii]->update(0);
            if (generation != _runGeneration) return;
        }
    }

    // Forwards: finish every child before k, starting any not reached yet.
    for (int i = std::max(_current, 0); i <= k; ++i) {
        const size_t ii = static_cast<size_t>(i);
        if (ii >= _started) {
            // Counted before the call, so if the child's start stops the sequence, stopStarted
            // includes this child.
            _started = ii + 1;
            _actions[ii]->startWithTarget(_target);
            if (generation != _runGeneration) return;
        }
        if (i == k) break;
        if (!runChild(ii, 1, generation)) return;
    }
    _current = k;
    const size_t ki = static_cast<size_t>(k);
    // With durations 1, 0 and 3, t = 0.5 is time 2, so the third child gets (2 - 1) / 3. The
    // length test also avoids dividing by zero.
    runChild(ki, _lengths[ki] > 0 ? (time - _starts[ki]) / _lengths[ki] : 1, generation);
}

bool Sequence::runChild(size_t index, float progress, unsigned int generation) {
    if (_lengths[index] <= 0) {
        // A zero-length last child can own several updates, and easing can cross one again; the
        // flag keeps it to a single run.
        if (_fired[index]) return true;
        _fired[index] = true;
        progress = 1;
    }
    _actions[index]->update(progress);
    return generation == _runGeneration;
}

void Sequence::stopStarted() {
    const size_t started = _started;
    // Cleared before the loop, so a nested stop made by a child finds nothing left to stop.
    _started = 0;
    for (size_t i = 0; i < started; ++i) _actions[i]->stop();
}

void Sequence::stop() {
    stopStarted();
    ActionInterval::stop();
}

}  // namespace engine
