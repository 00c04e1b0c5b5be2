/*
 * Creates listeners for one named custom event, refusing bad arguments before anything is
 * allocated.
 */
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
    // The name is passed apart from the callback: the constructor takes it as the listener id,
    // while init stores the callback and reports failure if it is empty.
    return createWith<EventListenerCustom>(
        [&](EventListenerCustom* listener) { return listener->init(std::move(callback)); }, eventName);
}

bool EventListenerCustom::init(std::function<void(EventCustom*)> callback) {
    _callback = std::move(callback);
    return static_cast<bool>(_callback);
}

}  // namespace engine
