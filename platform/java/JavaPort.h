#pragma once
// The seam between native code and the app's Java side. Requests go out in three forms, each an
// integer action code with one text; answers and events come back through JavaBridge::receive().
// Implementations: JniPort (real JNI, on a device or over an embedded JVM) and InProcessJavaPort
// (a scripted stand-in for tests and the desktop host).
// Texts are UTF-8 on the native side. Main (GL) thread, unless an implementation says otherwise.

#include <string>

namespace engine {

class JavaPort {
  public:
    enum class Form {
        Void,          // fire and forget
        VoidCallback,  // fire; the answer comes later through JavaBridge::receive()
        ReturnString,  // answered at once with a text
    };

    virtual ~JavaPort() = default;

    // False when the Java side could not take the request (method missing, Java exception);
    // the reason is logged.
    virtual bool callVoid(int action, const std::string& text) = 0;
    virtual bool callVoidCallback(int action, int value, const std::string& text) = 0;
    // The Java side's answer; "" when it has none, returned null, or the call failed (logged).
    virtual std::string callReturnString(int action, const std::string& text) = 0;
};

}  // namespace engine
