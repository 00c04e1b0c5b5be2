#pragma once
// Touches one at a time. onTouchBegan decides: returning true claims the touch, and only the
// claiming listener then gets its moved, ended and cancelled events. A claiming listener that
// swallows keeps the touch from every listener after it (also from all-at-once listeners).
// Swallowing may be switched at any time, also after registration.

#include <functional>
#include <set>

#include "engine/input/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
  public:
    static constexpr const char* LISTENER_ID = "__touch_one_by_one";

    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    // Ids of the touches this listener claimed and that have not ended yet.
    const std::set<int>& getClaimedTouches() const { return _claimed; }

    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}
    bool init() { return true; }

  private:
    friend class EventDispatcher;
    bool _swallow = false;
    std::set<int> _claimed;
};

}  // namespace engine
