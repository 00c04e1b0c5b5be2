#pragma once
// The Java side over real JNI: class "qz/utils/QZUtils" with the static methods
//   void   cpp_actionvoid(int action, String text)
//   void   cpp_actionvoid_callback(int action, int value, String text)
//   String cpp_action_retstring(int action, String text)
// and the native method cppcallback(int value, String text, int action), exported below, through
// which the Java side answers (it hands every answer to JavaBridge::receive()).
//
// The class is looked up once, by the constructing thread, and kept as a global reference: a
// thread that native code attached later searches only the system class loader and would not find
// an app class. (When the class is missing then, each request looks it up again.) Each request
// looks the method up, calls, and deletes its local references, so it can run in any frame of the
// caller. A thread that the JVM does not know is attached on first use and detached when it ends.
// A Java exception thrown by a request is logged and cleared.

#include <jni.h>

#include <string>

#include "java/JavaPort.h"

namespace engine {

class JniPort : public JavaPort {
  public:
    // `vm` is not owned and must outlive the port. `className` in JNI form ("a/b/C").
    // Construct on a thread that can see the app's classes (the main thread, or JNI_OnLoad).
    explicit JniPort(JavaVM* vm, std::string className = "qz/utils/QZUtils");
    ~JniPort() override;
    JniPort(const JniPort&) = delete;
    JniPort& operator=(const JniPort&) = delete;

    bool callVoid(int action, const std::string& text) override;
    bool callVoidCallback(int action, int value, const std::string& text) override;
    std::string callReturnString(int action, const std::string& text) override;

    // The environment of the calling thread, attaching it when needed; null (logged) on failure.
    JNIEnv* env() const;

    // Binds the class's native cppcallback to the entry point below. A device's JVM finds the
    // exported symbol by name; an embedded JVM does not look into the executable. False (logged)
    // when the class or the method is missing.
    static bool registerNatives(JNIEnv* env, const char* className = "qz/utils/QZUtils");

    // UTF-8 -> a new local Java string (null only when the JVM is out of memory, logged).
    static jstring newJavaString(JNIEnv* env, const std::string& utf8);
    // A Java string -> UTF-8; a null reference reads as "".
    static std::string readJavaString(JNIEnv* env, jstring text);

  private:
    // Finds the class and static method; on failure clears the Java exception, logs and returns
    // false with nothing to release.
    bool lookUp(JNIEnv* env, const char* method, const char* signature, jclass* cls, jmethodID* id) const;

    JavaVM* _vm;
    std::string _className;
    jclass _class = nullptr;  // global reference; null when the class was missing at construction
};

}  // namespace engine

// The Java side's answers and events. Must be called on the main (GL) thread.
extern "C" JNIEXPORT void JNICALL Java_qz_utils_QZUtils_cppcallback(JNIEnv* env, jclass cls, jint value,
                                                                    jstring text, jint action);
