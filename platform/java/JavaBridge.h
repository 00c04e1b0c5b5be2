#pragma once
// The process-wide meeting point of native code and the Java side: the installed port for
// requests, and the one receiver that every answer from the Java side goes to.
// Main (GL) thread: the Java side calls its native entry point on that thread.

#include <functional>
#include <string>

namespace engine {

class JavaPort;

class JavaBridge {
  public:
    // value, text, action: the order of the Java side's native entry point.
    using Receiver = std::function<void(int value, const std::string& text, int action)>;

    // The port is not owned and must outlive its installation; null removes it. Without a port
    // the requests do nothing: the void forms return false and the text form returns "".
    static void setPort(JavaPort* port);
    static JavaPort* getPort();

    static bool callVoid(int action, const std::string& text);
    static bool callVoidCallback(int action, int value, const std::string& text);
    static std::string callReturnString(int action, const std::string& text);

    // Replaces the receiver; an empty one makes answers drop (with a log line).
    static void setReceiver(Receiver receiver);
    // Hands one answer to the receiver. Called by the ports' Java-to-native paths; may run inside
    // a request when the Java side answers at once.
    static void receive(int value, const std::string& text, int action);
};

}  // namespace engine
