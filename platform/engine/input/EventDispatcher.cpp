/*
 * Keeps the registered listeners and, for an event, works out who gets it and in which order, then
 * calls them one after another. Registration ends in addListener and removal in
 * removeEventListener. Both dispatch methods take a sorted snapshot from collect, retain it, and
 * ask isActive again right before a callback, because callbacks may add, remove, disable or pause
 * listeners and start further dispatches. The _dispatching counter ties this together: while it is
 * above zero, new listeners wait in _pending, and endDispatch moves them to _listeners once the
 * outermost dispatch is over.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"

namespace engine {

namespace {

// Visit order of every node of the running tree that has scene-graph listeners.
struct NodeOrder {
    float globalZ;
    size_t visitIndex;
};

// Numbers the nodes in visit order: children with negative local z, then the node itself, then the
// other children. With children at z -1 and 2, the -1 child gets index 0, the node 1 and the 2
// child 2; collect sorts the highest index first, so the child at 2 hears an event before its
// parent.
void walk(Node* node, const std::unordered_map<const Node*, int>& wanted,
          std::unordered_map<const Node*, NodeOrder>& out, size_t& counter) {
    // Sorting has to come first: the loop below stops at the first child whose local z is not
    // negative.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        walk(children[i], wanted, out, counter);
    if (wanted.count(node)) out[node] = NodeOrder{node->getGlobalZOrder(), counter};
    // Counts nodes without listeners too; only the relative order of the indexes matters.
    ++counter;
    for (; i < children.size(); ++i) walk(children[i], wanted, out, counter);
}

// Keeps a listener alive while its callback runs (it may remove itself).
struct Hold {
    explicit Hold(EventListener* l) : listener(l) { listener->retain(); }
    ~Hold() { listener->release(); }
    // Not copyable, since a copy would release the listener a second time without having retained
    // it.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    EventListener* listener;
};

}  // namespace

EventDispatcher::EventDispatcher() = default;

// Gives back the reference taken in addListener for both lists. The flags are cleared because
// someone else may still hold the listener, and addListener refuses one whose flags are set.
EventDispatcher::~EventDispatcher() {
    for (EventListener* l : _listeners) {
        l->_registered = false;
        l->release();
    }
    for (EventListener* l : _pending) {
        l->_pendingAdd = false;
        l->release();
    }
}

// Common end of both registration methods, which fill in node and priority beforehand. The checks
// run before anything is changed, so a refused listener is neither retained nor given a serial.
bool EventDispatcher::addListener(EventListener* listener) {
    if (!listener) {
        Log::print("engine", "EventDispatcher: null listener ignored");
        return false;
    }
    if (listener->_registered || listener->_pendingAdd) {
        Log::print("engine", "EventDispatcher: listener \"%s\" is already registered",
                   listener->getListenerID().c_str());
        return false;
    }
    if (!listener->checkAvailable()) {
        Log::print("engine", "EventDispatcher: listener \"%s\" lacks its callbacks",
                   listener->getListenerID().c_str());
        return false;
    }
    listener->retain();
    // Taken at the time of the call, also for pending listeners, so ties in collect follow the
    // order in which listeners were added.
    listener->_serial = _nextSerial++;
    // The live list stays free of additions while callbacks run; endDispatch completes the
    // registration.
    if (_dispatching > 0) {
        listener->_pendingAdd = true;
        _pending.push_back(listener);
    } else {
        listener->_registered = true;
        _listeners.push_back(listener);
    }
    return true;
}

bool EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        Log::print("engine", "EventDispatcher: scene-graph listener without a node ignored");
        return false;
    }
    // A null or already registered listener goes straight to addListener, which logs and refuses
    // it. Setting the fields first would move a live listener to another node.
    if (!listener || listener->_registered || listener->_pendingAdd) return addListener(listener);
    listener->_sceneGraph = true;
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_paused = false;
    // At this point only missing callbacks can make this fail; the node link is undone so that the
    // refused listener keeps no pointer to a node it does not retain.
    if (!addListener(listener)) {
        listener->_node = nullptr;
        listener->_sceneGraph = false;
        return false;
    }
    return true;
}

bool EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->_registered || listener->_pendingAdd) return addListener(listener);
    listener->_sceneGraph = false;
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    listener->_paused = false;
    return addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener) return nullptr;
    // Priority 1 places the listener after the negative priorities and all scene-graph listeners.
    return addEventListenerWithFixedPriority(listener, 1) ? listener : nullptr;
}

// Expects the listener to be out of both lists already. Clearing _registered is what makes
// isActive skip it in snapshots that still contain it. Claims are dropped so that a later
// registration does not start with old touch ids. The release comes last because it may destroy
// the listener.
void EventDispatcher::releaseRemoved(EventListener* listener) {
    listener->_registered = false;
    listener->_pendingAdd = false;
    listener->_node = nullptr;
    if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener)) touch->_claimed.clear();
    listener->release();
}

// A listener sits in at most one of the two lists, so one reference is given back. One that is in
// neither is left alone, which makes a second removal harmless.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    auto pit = std::find(_pending.begin(), _pending.end(), listener);
    if (pit != _pending.end()) {
        _pending.erase(pit);
        releaseRemoved(listener);
        return;
    }
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    // Snapshots taken by a running dispatch hold their own references and skip unregistered
    // listeners, so the list can shrink at once.
    _listeners.erase(it);
    releaseRemoved(listener);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    // Matches are gathered first because removeEventListener erases from the very vectors being
    // scanned, which would invalidate the loops' iterators.
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners)
        if (l->getType() == type) doomed.push_back(l);
    for (EventListener* l : _pending)
        if (l->getType() == type) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

// The type is compared as well as the id, so passing a name such as "__keyboard" does not remove
// keyboard listeners.
void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners)
        if (l->getType() == EventListener::Type::CUSTOM && l->getListenerID() == eventName)
            doomed.push_back(l);
    for (EventListener* l : _pending)
        if (l->getType() == EventListener::Type::CUSTOM && l->getListenerID() == eventName)
            doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners)
        if (l->_node == node) doomed.push_back(l);
    for (EventListener* l : _pending)
        if (l->_node == node) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
    // Each visited node scans both lists again, so the cost grows with the number of nodes times
    // the number of listeners.
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeAllEventListeners() {
    // Works on a copy, since each removal shrinks the original lists.
    std::vector<EventListener*> doomed = _listeners;
    doomed.insert(doomed.end(), _pending.begin(), _pending.end());
    for (EventListener* l : doomed) removeEventListener(l);
}

// Needs no re-sorting here, because collect sorts for each event. A dispatch already running keeps
// the order of its snapshot.
void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->_sceneGraph) return;
    listener->_fixedPriority = fixedPriority;
}

// Sets a plain flag, not a count: one resume undoes any number of pauses. Listeners registered for
// the node later start unpaused.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener* l : _listeners)
        if (l->_node == node) l->_paused = true;
    for (EventListener* l : _pending)
        if (l->_node == node) l->_paused = true;
    if (recursive)
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener* l : _listeners)
        if (l->_node == node) l->_paused = false;
    for (EventListener* l : _pending)
        if (l->_node == node) l->_paused = false;
    if (recursive)
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

// Asked when the snapshot is taken and again before each callback, so a change made by an earlier
// callback in the same round counts. The pause flag and the node matter only for scene-graph
// listeners.
bool EventDispatcher::isActive(const EventListener* l) const {
    if (!l->_registered || !l->isEnabled()) return false;
    if (l->_sceneGraph) return l->_node && l->_node->isRunning() && !l->_paused;
    return true;
}

// Builds the delivery order afresh from _listeners; pending ones are not considered. Fixed
// priorities 3, -1, 0 and -5 come out as -5, -1, then the scene-graph listeners, then 0, 3. The
// pointers are returned without an extra reference, so callers must retain them before running any
// callback.
std::vector<EventListener*> EventDispatcher::collect(const std::string& id) const {
    std::vector<EventListener*> before, sceneGraph, after;
    std::unordered_map<const Node*, int> wanted;
    for (EventListener* l : _listeners) {
        if (l->getListenerID() != id || !isActive(l)) continue;
        if (l->_sceneGraph) {
            sceneGraph.push_back(l);
            // Used as a set: walk only tests whether the node is present, and the value 1 is not
            // read.
            wanted[l->_node] = 1;
        } else if (l->_fixedPriority < 0) {
            before.push_back(l);
        } else {
            after.push_back(l);
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        // Serials are unique, so equal priorities still have a definite order although std::sort
        // is not stable.
        return a->_serial < b->_serial;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    if (!sceneGraph.empty()) {
        std::unordered_map<const Node*, NodeOrder> order;
        size_t counter = 0;
        // Without a running scene the map stays empty, and the listeners fall back to registration
        // order.
        if (Scene* scene = Director::getInstance()->getRunningScene()) walk(scene, wanted, order, counter);
        std::sort(sceneGraph.begin(), sceneGraph.end(),
                  [&order](const EventListener* a, const EventListener* b) {
                      auto ia = order.find(a->_node);
                      auto ib = order.find(b->_node);
                      const bool ra = ia != order.end(), rb = ib != order.end();
                      if (ra != rb) return ra;  // reached by the walk first
                      // Two listeners on one node skip the z comparison and go by serial. Between
                      // nodes, global z 1 with index 0 comes before global z 0 with index 5, which
                      // comes before global z 0 with index 2.
                      if (ra && a->_node != b->_node) {
                          if (ia->second.globalZ != ib->second.globalZ)
                              return ia->second.globalZ > ib->second.globalZ;
                          return ia->second.visitIndex > ib->second.visitIndex;
                      }
                      return a->_serial < b->_serial;
                  });
    }

    std::vector<EventListener*> result;
    result.reserve(before.size() + sceneGraph.size() + after.size());
    result.insert(result.end(), before.begin(), before.end());
    result.insert(result.end(), sceneGraph.begin(), sceneGraph.end());
    result.insert(result.end(), after.begin(), after.end());
    return result;
}

void EventDispatcher::endDispatch() {
    // Only the outermost dispatch goes on. If a callback dispatches another event, the counter
    // goes from 1 to 2 and back to 1, so listeners added meanwhile do not hear that nested event
    // either.
    if (--_dispatching > 0) return;
    for (EventListener* l : _pending) {
        l->_pendingAdd = false;
        l->_registered = true;
        _listeners.push_back(l);
    }
    _pending.clear();
}

void EventDispatcher::dispatchEvent(Event* event) {
    // The switch is read only on entry; disabling the dispatcher inside a callback does not cut
    // the current round short.
    if (!event || !_enabled) return;
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(event);
        return;
    }
    std::string id;
    if (event->getType() == Event::Type::KEYBOARD) {
        id = EventListenerKeyboard::LISTENER_ID;
    } else {
        // Whatever is neither touch nor keyboard is taken to be an EventCustom, and its name
        // serves as the listener id.
        id = static_cast<EventCustom*>(event)->getEventName();
    }
    ++_dispatching;
    std::vector<EventListener*> listeners = collect(id);
    // The whole snapshot is retained before the first callback, because any callback may remove a
    // listener that comes later in it.
    for (EventListener* l : listeners) l->retain();
    for (EventListener* l : listeners) {
        // A stopped event skips the callbacks but does not leave the loop, as each listener still
        // needs its release below.
        if (!event->isStopped() && isActive(l)) {
            // Null for fixed-priority listeners, which have no node.
            event->setCurrentTarget(l->_node);
            if (event->getType() == Event::Type::KEYBOARD) {
                auto* kl = static_cast<EventListenerKeyboard*>(l);
                auto* ke = static_cast<EventKeyboard*>(event);
                if (ke->isPressed()) {
                    if (kl->onKeyPressed) kl->onKeyPressed(ke->getKeyCode(), event);
                } else {
                    if (kl->onKeyReleased) kl->onKeyReleased(ke->getKeyCode(), event);
                }
            } else {
                static_cast<EventListenerCustom*>(l)->invoke(static_cast<EventCustom*>(event));
            }
        }
        l->release();
    }
    event->setCurrentTarget(nullptr);
    endDispatch();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // Lives on the stack, so a listener must not keep the event pointer after its callback
    // returns.
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(Event* event) {
    auto* touchEvent = static_cast<EventTouch*>(event);
    const EventTouch::EventCode code = touchEvent->getEventCode();
    ++_dispatching;

    // Both snapshots are taken before any callback, so the order is settled for all touches of
    // this event.
    std::vector<EventListener*> oneByOne = collect(EventListenerTouchOneByOne::LISTENER_ID);
    std::vector<EventListener*> allAtOnce = collect(EventListenerTouchAllAtOnce::LISTENER_ID);
    for (EventListener* l : oneByOne) l->retain();
    for (EventListener* l : allAtOnce) l->retain();

    std::vector<Touch*> remaining;
    for (Touch* touch : touchEvent->getTouches()) {
        // Starts anew for each touch: with touches 1 and 2, a listener may swallow 1 while 2 still
        // travels on.
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            if (event->isStopped() || swallowed) break;
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!isActive(base)) {
                // A touch that ends while its listener is inactive must not stay claimed.
                if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED)
                    l->_claimed.erase(touch->getID());
                continue;
            }
            event->setCurrentTarget(l->_node);
            if (code == EventTouch::EventCode::BEGAN) {
                if (l->onTouchBegan && l->onTouchBegan(touch, event)) {
                    // The callback may have removed its own listener. Recording the claim then
                    // would put an id back into the set that releaseRemoved has just cleared. The
                    // swallow answer below still counts.
                    if (l->isRegistered()) l->_claimed.insert(touch->getID());
                    if (l->isSwallowTouches()) swallowed = true;
                }
                continue;
            }
            auto claim = l->_claimed.find(touch->getID());
            // A listener without a claim on this touch is passed over and cannot swallow it in
            // this phase.
            if (claim == l->_claimed.end()) continue;
            Hold hold(l);
            if (code == EventTouch::EventCode::MOVED) {
                if (l->onTouchMoved) l->onTouchMoved(touch, event);
            } else {
                // The claim ends before the callback runs, so getClaimedTouches and nested
                // dispatches already see the touch as finished.
                l->_claimed.erase(touch->getID());
                if (code == EventTouch::EventCode::ENDED) {
                    if (l->onTouchEnded) l->onTouchEnded(touch, event);
                } else if (l->onTouchCancelled) {
                    l->onTouchCancelled(touch, event);
                }
            }
            // Read after the callback, so a change to the swallow setting made there applies to
            // this touch at once.
            if (l->isSwallowTouches()) swallowed = true;
        }
        if (!swallowed) remaining.push_back(touch);
    }

    if (!remaining.empty()) {
        for (EventListener* base : allAtOnce) {
            // Leaving early is fine here, unlike in dispatchEvent, because the releases have loops
            // of their own below.
            if (event->isStopped()) break;
            if (!isActive(base)) continue;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            event->setCurrentTarget(l->_node);
            switch (code) {
                case EventTouch::EventCode::BEGAN:
                    if (l->onTouchesBegan) l->onTouchesBegan(remaining, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (l->onTouchesMoved) l->onTouchesMoved(remaining, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (l->onTouchesEnded) l->onTouchesEnded(remaining, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, event);
                    break;
            }
        }
    }

    event->setCurrentTarget(nullptr);
    for (EventListener* l : oneByOne) l->release();
    for (EventListener* l : allAtOnce) l->release();
    endDispatch();
}

// Counts disabled and paused listeners as well; it says nothing about how many would receive an
// event.
size_t EventDispatcher::getListenerCount() const {
    return _listeners.size() + _pending.size();
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    for (EventListener* l : _listeners)
        if (l->getListenerID() == listenerID) return true;
    // Includes pending listeners, so one added inside a callback is found at once.
    for (EventListener* l : _pending)
        if (l->getListenerID() == listenerID) return true;
    return false;
}

}  // namespace engine
