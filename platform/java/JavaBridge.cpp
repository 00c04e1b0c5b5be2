/*
 * Routes requests out to the installed port and answers back to the one receiver, both kept in a
 * single process-wide state. With either end absent, the request or answer is logged and dropped
 * instead of failing.
 */
#include "java/JavaBridge.h"

#include <utility>

#include "engine/base/Log.h"
#include "java/JavaPort.h"

namespace engine {

namespace {
constexpr const char* kTag = "JavaBridge";

struct BridgeState {
    JavaPort* port = nullptr;
    JavaBridge::Receiver receiver;
};

BridgeState& state() {
    // Built on first use, so the bridge also works when called from another file's static
    // initialiser.
    static BridgeState s;
    return s;
}
}  // namespace

void JavaBridge::setPort(JavaPort* port) {
    state().port = port;
}

JavaPort* JavaBridge::getPort() {
    return state().port;
}

bool JavaBridge::callVoid(int action, const std::string& text) {
    // The port is checked on each request, so it can be installed or removed at any time between
    // requests.
    if (!state().port) {
        Log::print(kTag, "no Java side: request %d dropped", action);
        return false;
    }
    return state().port->callVoid(action, text);
}

bool JavaBridge::callVoidCallback(int action, int value, const std::string& text) {
    if (!state().port) {
        Log::print(kTag, "no Java side: request %d (value %d) dropped", action, value);
        return false;
    }
    return state().port->callVoidCallback(action, value, text);
}

std::string JavaBridge::callReturnString(int action, const std::string& text) {
    if (!state().port) {
        Log::print(kTag, "no Java side: request %d answered with an empty text", action);
        return std::string();
    }
    return state().port->callReturnString(action, text);
}

void JavaBridge::setReceiver(Receiver receiver) {
    state().receiver = std::move(receiver);
}

void JavaBridge::receive(int value, const std::string& text, int action) {
    // A copy, so that a receiver that replaces itself finishes the call it is in.
    Receiver receiver = state().receiver;
    // Calling an empty std::function would throw std::bad_function_call.
    if (!receiver) {
        Log::print(kTag, "answer (value %d, action %d) dropped: no receiver", value, action);
        return;
    }
    receiver(value, text, action);
}

}  // namespace engine
