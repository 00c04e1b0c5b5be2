#pragma once
// Listens to custom events of one name.

#include <functional>
#include <string>

#include "engine/input/EventCustom.h"
#include "engine/input/EventListener.h"

namespace engine {

class EventListenerCustom : public EventListener {
  public:
    // Null (with a log line) for an empty name or a missing callback.
    static EventListenerCustom* create(const std::string& eventName,
                                       std::function<void(EventCustom*)> callback);

    bool checkAvailable() const override { return static_cast<bool>(_callback); }
    void invoke(EventCustom* event) const {
        if (_callback) _callback(event);
    }

    explicit EventListenerCustom(const std::string& name = std::string())
        : EventListener(Type::CUSTOM, name) {}
    bool init(std::function<void(EventCustom*)> callback);

  private:
    std::function<void(EventCustom*)> _callback;
};

}  // namespace engine
