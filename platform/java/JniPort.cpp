/*
 * Calls static Java methods for C++ and hands Java's native callback on to JavaBridge::receive().
 * Each request fetches the calling thread's environment, resolves class and method through
 * lookUp(), turns its text into a Java string, makes the call and clears whatever Java threw.
 * Failures are logged and come back as false or an empty string, so the caller has no pending Java
 * exception to deal with. Text crosses the border as UTF-16 in both directions and is UTF-8 on the
 * C++ side.
 */
#include "java/JniPort.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "java/JavaBridge.h"
#include "java/JavaText.h"

namespace engine {

namespace {
constexpr const char* kTag = "JavaBridge";

// Detaches, at thread exit, a thread that this code attached.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        // vm is set only by env(), after it has attached the thread itself. A thread the JVM
        // already knew keeps null here and is left attached.
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// Logs and clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* what, int action) {
    if (!env->ExceptionCheck()) return false;
    jthrowable error = env->ExceptionOccurred();
    // Has to come before the lookups below: while an exception is pending, JNI permits little more
    // than inspecting it and releasing references.
    env->ExceptionClear();
    std::string detail;
    if (error) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID toString =
            throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto text = static_cast<jstring>(env->CallObjectMethod(error, toString));
            if (env->ExceptionCheck()) {
                // toString() may throw as well. That second exception is dropped and detail stays
                // empty, which the log line shows as "an exception".
                env->ExceptionClear();
            } else {
                detail = JniPort::readJavaString(env, text);
            }
            if (text) env->DeleteLocalRef(text);
        } else {
            // A failed class or method lookup leaves an error of its own pending.
            env->ExceptionClear();
        }
        if (throwable) env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(error);
    }
    Log::print(kTag, "%s for request %d threw %s", what, action,
               detail.empty() ? "an exception" : detail.c_str());
    return true;
}
}  // namespace

JniPort::JniPort(JavaVM* vm, std::string className) : _vm(vm), _className(std::move(className)) {
    JNIEnv* e = env();
    if (!e) return;
    jclass local = e->FindClass(_className.c_str());
    if (!local) {
        e->ExceptionClear();
        Log::print(kTag, "Java class %s not found", _className.c_str());
        return;
    }
    // A local reference is valid only in this thread and native frame, so the port can keep only a
    // global one. If this yields null, lookUp() falls back to searching by name.
    _class = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
}

JniPort::~JniPort() {
    if (!_class) return;
    // Releasing a global reference needs an environment too, so env() may attach the thread that
    // destroys the port.
    if (JNIEnv* e = env()) e->DeleteGlobalRef(_class);
}

JNIEnv* JniPort::env() const {
    if (!_vm) {
        Log::print(kTag, "no Java VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    // A JNIEnv belongs to a single thread, so it is asked for on each call and not stored in the
    // port.
    const jint got = _vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got == JNI_EDETACHED) {
        if (_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
            t_attachment.vm = _vm;
            return env;
        }
        Log::print(kTag, "cannot attach this thread to the Java VM");
        return nullptr;
    }
    Log::print(kTag, "the Java VM does not offer JNI 1.6 (error %d)", static_cast<int>(got));
    return nullptr;
}

// Both ways of finding the class yield a local reference, even when _class is held, so callers
// release *cls the same way in either case. On success that reference belongs to the caller.
bool JniPort::lookUp(JNIEnv* env, const char* method, const char* signature, jclass* cls,
                     jmethodID* id) const {
    *cls = _class ? static_cast<jclass>(env->NewLocalRef(_class)) : env->FindClass(_className.c_str());
    if (!*cls) {
        env->ExceptionClear();
        Log::print(kTag, "Java class %s not found", _className.c_str());
        return false;
    }
    *id = env->GetStaticMethodID(*cls, method, signature);
    if (!*id) {
        // GetStaticMethodID leaves an error pending when nothing matches; it must be gone before
        // further JNI calls are made.
        env->ExceptionClear();
        env->DeleteLocalRef(*cls);
        *cls = nullptr;
        Log::print(kTag, "Java method %s.%s%s not found", _className.c_str(), method, signature);
        return false;
    }
    return true;
}

bool JniPort::callVoid(int action, const std::string& text) {
    JNIEnv* e = env();
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!e || !lookUp(e, "cpp_actionvoid", "(ILjava/lang/String;)V", &cls, &id)) return false;
    jstring arg = newJavaString(e, text);
    bool ok = arg != nullptr;
    if (ok) {
        e->CallStaticVoidMethod(cls, id, static_cast<jint>(action), arg);
        // A Java exception turns into false. arg and cls are released on either outcome, since a
        // caller that loops inside one native frame would otherwise pile up local references.
        ok = !clearException(e, "cpp_actionvoid", action);
        e->DeleteLocalRef(arg);
    }
    e->DeleteLocalRef(cls);
    return ok;
}

// Both integers precede the text here, while the native cppcallback has the text between them. The
// signature string must follow this order exactly, or the lookup fails.
bool JniPort::callVoidCallback(int action, int value, const std::string& text) {
    JNIEnv* e = env();
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!e || !lookUp(e, "cpp_actionvoid_callback", "(IILjava/lang/String;)V", &cls, &id)) return false;
    jstring arg = newJavaString(e, text);
    bool ok = arg != nullptr;
    if (ok) {
        e->CallStaticVoidMethod(cls, id, static_cast<jint>(action), static_cast<jint>(value), arg);
        ok = !clearException(e, "cpp_actionvoid_callback", action);
        e->DeleteLocalRef(arg);
    }
    e->DeleteLocalRef(cls);
    return ok;
}

// An empty result can mean a failed lookup, a Java exception, a null or a real empty answer. The
// return value does not tell them apart; only the log does.
std::string JniPort::callReturnString(int action, const std::string& text) {
    JNIEnv* e = env();
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!e || !lookUp(e, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;", &cls, &id)) {
        return std::string();
    }
    std::string answer;
    jstring arg = newJavaString(e, text);
    if (arg) {
        auto result =
            static_cast<jstring>(e->CallStaticObjectMethod(cls, id, static_cast<jint>(action), arg));
        if (!clearException(e, "cpp_action_retstring", action)) {
            // The Java side should answer "" when it has nothing; a null is read the same way.
            if (!result) Log::print(kTag, "cpp_action_retstring for request %d returned null", action);
            answer = readJavaString(e, result);
        }
        if (result) e->DeleteLocalRef(result);
        e->DeleteLocalRef(arg);
    }
    e->DeleteLocalRef(cls);
    return answer;
}

bool JniPort::registerNatives(JNIEnv* env, const char* className) {
    jclass cls = env->FindClass(className);
    if (!cls) {
        env->ExceptionClear();
        Log::print(kTag, "Java class %s not found", className);
        return false;
    }
    // The signature spells (int, String, int) returning void. It must agree with the Java
    // declaration and with the C++ parameters that follow the environment and the class.
    JNINativeMethod method{const_cast<char*>("cppcallback"), const_cast<char*>("(ILjava/lang/String;I)V"),
                           reinterpret_cast<void*>(&Java_qz_utils_QZUtils_cppcallback)};
    const bool ok = env->RegisterNatives(cls, &method, 1) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        Log::print(kTag, "%s has no native cppcallback(int, String, int)", className);
    }
    env->DeleteLocalRef(cls);
    return ok;
}

jstring JniPort::newJavaString(JNIEnv* env, const std::string& utf8) {
    bool malformed = false;
    const std::u16string utf16 = JavaText::toUtf16(utf8, &malformed);
    if (malformed) Log::print(kTag, "text is not valid UTF-8; bad bytes sent as U+FFFD");
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 code unit");
    // NewString takes plain UTF-16 units. NewStringUTF would expect JNI's modified UTF-8, which
    // has no four-byte form, so a character such as U+1F600 would need re-encoding; here it simply
    // becomes two jchars.
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (!s) {
        env->ExceptionClear();
        Log::print(kTag, "cannot make a Java string of %zu characters", utf16.size());
    }
    return s;
}

std::string JniPort::readJavaString(JNIEnv* env, jstring text) {
    if (!text) return std::string();
    const jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    // The region is copied into our own buffer, so no JVM memory has to be released afterwards.
    // The length counts UTF-16 units, not characters.
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&utf16[0]));
    bool malformed = false;
    std::string utf8 = JavaText::toUtf8(utf16, &malformed);
    if (malformed) Log::print(kTag, "Java text holds unpaired surrogates; read as U+FFFD");
    return utf8;
}

}  // namespace engine

// The value comes first and the action last, and receive() takes them in the same order. A C++
// exception out of receive() ends as a log line, and Java sees a normal return.
extern "C" JNIEXPORT void JNICALL Java_qz_utils_QZUtils_cppcallback(JNIEnv* env, jclass, jint value,
                                                                    jstring text, jint action) {
    const std::string utf8 = engine::JniPort::readJavaString(env, text);
    // Nothing may unwind into the JVM.
    try {
        engine::JavaBridge::receive(static_cast<int>(value), utf8, static_cast<int>(action));
    } catch (const std::exception& e) {
        engine::Log::print("JavaBridge", "answer (value %d, action %d) failed: %s", static_cast<int>(value),
                           static_cast<int>(action), e.what());
    } catch (...) {
        engine::Log::print("JavaBridge", "answer (value %d, action %d) failed", static_cast<int>(value),
                           static_cast<int>(action));
    }
}
