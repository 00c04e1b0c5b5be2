#pragma once
// A touch event: the phase and the touches that changed in it (owned by the GL view, or by the
// sender, for the duration of the dispatch).

#include <vector>

#include "engine/input/Event.h"

namespace engine {

class Touch;

class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::TOUCH), _code(code), _touches(std::move(touches)) {}

    EventCode getEventCode() const { return _code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }

  private:
    EventCode _code;
    std::vector<Touch*> _touches;
};

}  // namespace engine
