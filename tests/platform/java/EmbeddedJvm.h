#pragma once
// The tests' JVM: OpenJDK started inside the test process with the project's Java test classes on
// its class path, and controls for the Java test class qz.utils.QZUtils (the app's side).
// One JVM per process (a JVM cannot be created twice); it is never destroyed.

#include <jni.h>

#include <string>
#include <vector>

namespace testing_support {

// Starts the JVM on first use (from the main thread) and binds QZUtils.cppcallback to the native
// entry point. Null when it cannot start (the reason is printed).
JavaVM* embeddedJvm();
// The main thread's environment.
JNIEnv* embeddedEnv();

// The Java test class's controls, called through JNI. Java exceptions fail the running test.
class JavaTestApp {
  public:
    enum Form { Void = 0, Callback = 1, ReturnString = 2 };
    struct Call {
        int form;
        int action;
        int value;
        std::string text;
        bool isNull;  // the text arrived as a null String
    };

    static void reset();
    // `text` null makes the request return a null String.
    static void scriptReturn(int action, const char* text);
    static void scriptAnswer(int action, int value, const char* text, int answerAction);
    static void scriptThrow(int action, bool on);
    static std::vector<Call> calls();
    // The Java side calls its native entry point; `text` null sends a null String.
    static void answer(int value, const char* text, int action);
    // A text made on the Java side (0: non-ASCII, 1: emoji and NUL, 2: a lone surrogate), passed
    // back through the entry point as an answer with `action`.
    static void answerSample(int which, int value, int action);
};

}  // namespace testing_support
