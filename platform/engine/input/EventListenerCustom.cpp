#include "engine/input/EventListenerCustom.h"

#include "engine/base/Log.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    if (eventName.empty() || !callback) {
        Log::print("engine", "EventListenerCustom: a name and a callback are needed (name \"%s\")",
                   eventName.c_str());
        return nullptr;
    }
    auto* listener = new (std::nothrow) EventListenerCustom(eventName);
    if (!listener || !listener->init(std::move(callback))) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::init(std::function<void(EventCustom*)> callback) {
    _callback = std::move(callback);
    return static_cast<bool>(_callback);
}

}  // namespace engine
