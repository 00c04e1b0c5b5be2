#pragma once
// Delivers touches, keys and custom events to listeners, synchronously, on the main thread.
//
// Order within one event:
//  - fixed-priority listeners with a negative priority, lower first;
//  - scene-graph listeners, front-most node first: higher global z first, then later in visit order
//    first (a node's listeners in registration order). Listeners of running nodes that the walk from
//    the running scene does not reach (nodes outside the tree, e.g. in a protected container) come
//    after those, in registration order;
//  - fixed-priority listeners with priority 0 or more, lower first (equal: registration order).
// Scene-graph listeners are inactive while their node is not running or its listeners are paused;
// they may be registered before the node runs.
// Touches: one-by-one listeners first, then all-at-once listeners with the touches that no
// one-by-one listener swallowed.
// Adding during a dispatch takes effect from the next event; removing takes effect at once (a
// removed listener is not called again, also not later in the same dispatch).

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class Node;

class EventDispatcher : public Ref {
  public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Registers `listener` (retained) for `node`. False with a log line when the listener is null,
    // already registered, lacks its callbacks, or the node is null.
    bool addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers `listener` (retained) with a fixed priority. False with a log line as above.
    bool addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Creates and registers a custom listener at fixed priority 1; null on bad arguments.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeCustomEventListeners(const std::string& eventName);
    // Every listener registered for `node` (and, when recursive, for its descendants).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();

    // Changes a fixed-priority listener's priority (any value, 0 included); ignored for others.
    void setPriority(EventListener* listener, int fixedPriority);

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // While disabled, dispatching does nothing.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Registered listeners (pending additions included), for tests and diagnostics.
    size_t getListenerCount() const;
    bool hasEventListener(const std::string& listenerID) const;

  private:
    bool addListener(EventListener* listener);
    // Listeners of `id` that may receive the current event, in delivery order, retained.
    std::vector<EventListener*> collect(const std::string& id) const;
    bool isActive(const EventListener* listener) const;
    void dispatchTouchEvent(Event* event);
    void endDispatch();
    void releaseRemoved(EventListener* listener);

    std::vector<EventListener*> _listeners;  // retained; registration order
    std::vector<EventListener*> _pending;    // added during a dispatch
    int _dispatching = 0;
    bool _enabled = true;
    unsigned long _nextSerial = 1;
};

}  // namespace engine
