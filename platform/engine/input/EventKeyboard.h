#pragma once
// A key press or release. The device's back key is KEY_BACK (the desktop host maps Escape to it);
// the menu key is KEY_MENU.

#include "engine/input/Event.h"

namespace engine {

class EventKeyboard : public Event {
  public:
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_BACK,
        KEY_MENU,
        KEY_ENTER,
        KEY_SPACE,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
    };

    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), _code(code), _pressed(pressed) {}

    KeyCode getKeyCode() const { return _code; }
    bool isPressed() const { return _pressed; }

  private:
    KeyCode _code;
    bool _pressed;
};

}  // namespace engine
