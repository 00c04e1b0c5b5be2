#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

struct Slot {
    Action* action;  // retained; null once removed (compacted at the end of the step)
    bool fresh;      // added during the current step: first stepped on the next one
};

struct Element {
    Node* target;  // retained while the element exists
    std::vector<Slot> slots;
    bool paused = false;
    bool dirty = false;  // has null or fresh slots to tidy at the end of the step
    size_t live = 0;     // non-null slots
};

// Drops null slots in place and clears the fresh marks.
void tidy(Element* e) {
    size_t out = 0;
    for (const Slot& s : e->slots) {
        if (s.action) e->slots[out++] = {s.action, false};
    }
    e->slots.resize(out);
    e->dirty = false;
}

}  // namespace

// Elements are kept in insertion order (so a frame steps targets deterministically) and found
// through a map. While a step runs nothing is erased or released: removed slots are nulled and
// their actions (and emptied targets) released once the step is over, so an action that removes
// itself or its node from inside its own update never runs on freed memory.
struct ActionManager::Impl {
    std::vector<Element*> order;
    std::unordered_map<const Node*, Element*> byTarget;
    bool inStep = false;
    std::vector<Ref*> graveyard;  // released at the end of the step
    size_t total = 0;

    Element* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    void dispose(Ref* ref) {
        if (inStep) {
            graveyard.push_back(ref);
        } else {
            ref->release();
        }
    }

    // Nulls the slot, stops its action and releases it (deferred inside a step).
    void removeSlot(Element* e, size_t index) {
        if (retireSlot(e, index) && !inStep) compact(e);
    }

    // The part of removeSlot that never frees the element: the step loop uses it directly, so the
    // element it iterates stays alive until the end-of-step tidy.
    bool retireSlot(Element* e, size_t index) {
        Action* action = e->slots[index].action;
        if (!action) return false;
        e->slots[index].action = nullptr;
        e->dirty = true;
        --e->live;
        --total;
        action->stop();
        dispose(action);
        return true;
    }

    // Outside a step: drops null slots and erases an empty element.
    void compact(Element* e) {
        tidy(e);
        if (e->slots.empty()) erase(e);
    }

    void erase(Element* e) {
        byTarget.erase(e->target);
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == e) {
                order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        Node* target = e->target;
        delete e;
        dispose(target);
    }
};

ActionManager::ActionManager() : _impl(new Impl) {}

ActionManager::~ActionManager() {
    removeAllActions();
    delete _impl;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && "ActionManager::addAction needs an action");
    assert(target && "ActionManager::addAction needs a target");
    if (!action || !target) return;
    Element* e = _impl->find(target);
    if (!e) {
        e = new Element;
        e->target = target;
        e->paused = paused;
        target->retain();
        _impl->order.push_back(e);
        _impl->byTarget[target] = e;
    }
    for (const Slot& s : e->slots) {
        if (s.action == action) {
            assert(!"ActionManager::addAction: this action already runs on this target");
            return;
        }
    }
    action->retain();
    e->slots.push_back({action, _impl->inStep});
    if (_impl->inStep) e->dirty = true;
    ++e->live;
    ++_impl->total;
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    // Snapshot the targets: stop() hooks may touch the manager.
    std::vector<Node*> targets;
    for (Element* e : _impl->order) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = _impl->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i) {
        Action* action = e->slots[i].action;
        if (!action) continue;
        e->slots[i].action = nullptr;
        e->dirty = true;
        --e->live;
        --_impl->total;
        action->stop();
        _impl->dispose(action);
        // stop() may have run actions on this target again; the loop sees them.
        e = _impl->find(target);
        if (!e) return;
    }
    if (!_impl->inStep) _impl->compact(e);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Element* e : _impl->order) {
        for (size_t i = 0; i < e->slots.size(); ++i) {
            if (e->slots[i].action == action) {
                _impl->removeSlot(e, i);
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = _impl->find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i) {
        Action* action = e->slots[i].action;
        if (action && action->getTag() == tag) {
            _impl->removeSlot(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    // Collect first: removing outside a step compacts the slot list.
    Element* e = _impl->find(target);
    if (!e) return;
    std::vector<Action*> matching;
    for (const Slot& s : e->slots) {
        if (s.action && s.action->getTag() == tag) matching.push_back(s.action);
    }
    for (Action* action : matching) {
        e = _impl->find(target);
        if (!e) return;
        for (size_t i = 0; i < e->slots.size(); ++i) {
            if (e->slots[i].action == action) {
                _impl->removeSlot(e, i);
                break;
            }
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* e = _impl->find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots) {
        if (s.action && s.action->getTag() == tag) return s.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* e = _impl->find(target);
    return e ? e->live : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    return _impl->total;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = _impl->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = _impl->find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    assert(!_impl->inStep && "ActionManager::update must not be called from inside an action");
    if (_impl->inStep) return;
    _impl->inStep = true;
    // Elements appended during the step hold only fresh slots, so the size may grow freely.
    for (size_t ei = 0; ei < _impl->order.size(); ++ei) {
        Element* e = _impl->order[ei];
        if (e->paused) continue;
        for (size_t si = 0; si < e->slots.size(); ++si) {
            if (e->paused) break;  // paused by one of its own actions
            Slot slot = e->slots[si];
            if (!slot.action || slot.fresh) continue;
            slot.action->step(dt);
            // The step may have removed the action (or re-added it, which gives a fresh slot).
            if (e->slots[si].action != slot.action || e->slots[si].fresh) continue;
            if (slot.action->isDone()) _impl->retireSlot(e, si);
        }
    }
    _impl->inStep = false;

    // End of the step: tidy the touched elements, drop empty targets, release what was removed.
    std::vector<Element*> emptied;
    for (Element* e : _impl->order) {
        if (e->live == 0) {
            emptied.push_back(e);
        } else if (e->dirty) {
            tidy(e);
        }
    }
    if (!emptied.empty()) {
        auto& order = _impl->order;
        order.erase(std::remove_if(order.begin(), order.end(), [](const Element* e) { return e->live == 0; }),
                    order.end());
    }
    std::vector<Ref*> graveyard;
    graveyard.swap(_impl->graveyard);
    for (Element* e : emptied) {
        _impl->byTarget.erase(e->target);
        graveyard.push_back(e->target);
        delete e;
    }
    // Releasing may destroy nodes, whose destructors may call back into the manager; the
    // structures are consistent by now.
    for (Ref* r : graveyard) r->release();
}

}  // namespace engine
