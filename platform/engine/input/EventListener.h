#pragma once
// Base of the dispatcher's listeners. A listener is registered once, either with scene-graph
// priority (tied to a node: active only while the node runs and is not paused) or with a fixed
// priority. The dispatcher retains registered listeners; removing one releases it.

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
  public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    Type getType() const { return _type; }
    // Events of this id reach the listener ("__touch_one_by_one", ..., or the custom event name).
    const std::string& getListenerID() const { return _listenerID; }

    // A disabled listener stays registered but receives nothing.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // True when the listener has the callbacks its type needs.
    virtual bool checkAvailable() const = 0;

    // --- dispatcher bookkeeping ---
    bool isRegistered() const { return _registered; }
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isPaused() const { return _paused; }

  protected:
    EventListener(Type type, std::string listenerID) : _type(type), _listenerID(std::move(listenerID)) {}

  private:
    friend class EventDispatcher;

    Type _type;
    std::string _listenerID;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;  // in the dispatcher's live list
    bool _pendingAdd = false;  // added during a dispatch, live from the next event
    Node* _node = nullptr;     // scene-graph priority; not retained
    int _fixedPriority = 0;
    bool _sceneGraph = false;
    unsigned long _serial = 0;  // registration order
};

}  // namespace engine
