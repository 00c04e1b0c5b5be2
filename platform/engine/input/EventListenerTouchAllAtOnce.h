#pragma once
// Every touch of an event at once, without hit tests. Touches that a one-by-one listener claimed
// and swallowed are left out of the lists; a phase whose list ends up empty is not delivered.

#include <functional>
#include <vector>

#include "engine/input/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
  public:
    static constexpr const char* LISTENER_ID = "__touch_all_at_once";

    static EventListenerTouchAllAtOnce* create();

    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;

    bool checkAvailable() const override {
        return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
    }

    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID) {}
    bool init() { return true; }
};

}  // namespace engine
