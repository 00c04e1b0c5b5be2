#include "engine/actions/Sequence.h"

#include "engine/base/Log.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAndInit<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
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
    if (_childRunning && _current >= 0) _actions[static_cast<size_t>(_current)]->stop();
    ActionInterval::startWithTarget(target);
    _current = -1;
    _childRunning = false;
    _childFired = false;
}

void Sequence::update(float t) {
    if (!_target || _actions.empty()) return;
    const unsigned int generation = _runGeneration;
    const int last = static_cast<int>(_actions.size()) - 1;
    const float time = t * _total;

    // The child that owns `time`: the first whose end lies beyond it (zero-length children end
    // where they start, so they are passed over and fired on the way).
    int k = last;
    if (t < 1) {
        for (int i = 0; i < last; ++i) {
            if (_starts[static_cast<size_t>(i)] + _lengths[static_cast<size_t>(i)] > time) {
                k = i;
                break;
            }
        }
    }

    // Going backwards (an easing curve that overshoots): restart the owning child.
    if (_current > k) {
        if (_childRunning) {
            _actions[static_cast<size_t>(_current)]->stop();
            if (generation != _runGeneration) return;
        }
        _childRunning = false;
        _current = k - 1;
    }

    // Finish every child up to k, start k.
    while (_current < k) {
        if (_current >= 0 && _childRunning) {
            FiniteTimeAction* child = _actions[static_cast<size_t>(_current)];
            if (!_childFired) {
                child->update(1);
                if (generation != _runGeneration) return;
            }
            child->stop();
            if (generation != _runGeneration) return;
            _childRunning = false;
        }
        ++_current;
        _actions[static_cast<size_t>(_current)]->startWithTarget(_target);
        if (generation != _runGeneration) return;
        _childRunning = true;
        _childFired = false;
    }

    if (!_childRunning) return;
    const size_t ki = static_cast<size_t>(k);
    if (_lengths[ki] > 0) {
        _actions[ki]->update((time - _starts[ki]) / _lengths[ki]);
    } else if (!_childFired) {
        _childFired = true;
        _actions[ki]->update(1);
    }
}

void Sequence::stop() {
    if (_childRunning && _current >= 0) {
        _childRunning = false;
        _actions[static_cast<size_t>(_current)]->stop();
    }
    ActionInterval::stop();
}

}  // namespace engine
