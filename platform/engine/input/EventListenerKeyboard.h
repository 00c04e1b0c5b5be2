#pragma once
// Key presses and releases. Every keyboard listener gets every key, front-most first; a listener
// cannot swallow a key (only Event::stopPropagation ends the round early).

#include <functional>

#include "engine/input/EventKeyboard.h"
#include "engine/input/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
  public:
    static constexpr const char* LISTENER_ID = "__keyboard";

    static EventListenerKeyboard* create();

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }

    EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
    bool init() { return true; }
};

}  // namespace engine
