/*
 * Runs a Java VM inside the test process and drives the static controls of a Java test class
 * through JNI. The VM and the native binding are made together on first use. After that a control
 * fetches the calling thread's environment, looks up the class and a static method by signature,
 * makes the call, turns a pending Java exception into a test failure and deletes the local
 * references it made. Recorded requests are read back one by one into plain C++ structs.
 */
#include "EmbeddedJvm.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "java/JniPort.h"

namespace testing_support {

namespace {
constexpr const char* kApp = "qz/utils/QZUtils";

JavaVM* startJvm() {
    // The options hold bare pointers into this string, so it must stay alive until
    // JNI_CreateJavaVM has returned.
    std::string classPath = std::string("-Djava.class.path=") + QZ_JAVA_CLASSES;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},  // JNI misuse aborts the test
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    // An option the VM does not know makes creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        std::fprintf(stderr, "JNI_CreateJavaVM failed: %d\n", static_cast<int>(rc));
        return nullptr;
    }
    if (!engine::JniPort::registerNatives(env, kApp)) {
        std::fprintf(stderr, "cannot bind %s.cppcallback\n", kApp);
        return nullptr;
    }
    return vm;
}

// With no Java caller on the stack, FindClass uses the system class loader, which reads the class
// path set in startJvm. The result is a local reference that the caller deletes.
jclass appClass(JNIEnv* env) {
    jclass cls = env->FindClass(kApp);
    EXPECT_NE(cls, nullptr) << kApp;
    return cls;
}

jmethodID method(JNIEnv* env, jclass cls, const char* name, const char* sig) {
    jmethodID id = env->GetStaticMethodID(cls, name, sig);
    EXPECT_NE(id, nullptr) << name << sig;
    return id;
}

// Has to follow each call into Java, since very few JNI functions may be called while an exception
// is pending. The stack trace is printed first, because the clear discards it.
void checkNoException(JNIEnv* env, const char* what) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << what;
    }
}

// Null stays a null String instead of becoming an empty one. A C string ends at its first NUL, so
// a text with a NUL inside cannot come this way; answerSample covers that.
jstring javaText(JNIEnv* env, const char* text) {
    return text ? engine::JniPort::newJavaString(env, text) : nullptr;
}
}  // namespace

JavaVM* embeddedJvm() {
    // Initialised once, so a failed start is remembered as null and not tried again.
    static JavaVM* vm = startJvm();
    return vm;
}

JNIEnv* embeddedEnv() {
    JavaVM* vm = embeddedJvm();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

void JavaTestApp::reset() {
    JNIEnv* env = embeddedEnv();
    jclass cls = appClass(env);
    env->CallStaticVoidMethod(cls, method(env, cls, "reset", "()V"));
    checkNoException(env, "reset");
    // No native method returns to Java here, so nothing frees local references by itself; without
    // this they would pile up from test to test.
    env->DeleteLocalRef(cls);
}

void JavaTestApp::scriptReturn(int action, const char* text) {
    JNIEnv* env = embeddedEnv();
    jclass cls = appClass(env);
    jstring s = javaText(env, text);
    env->CallStaticVoidMethod(cls, method(env, cls, "scriptReturn", "(ILjava/lang/String;)V"), action, s);
    checkNoException(env, "scriptReturn");
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
}

// `action` is the request to react to and `answerAction` the one the answer carries: (3, 15, text,
// 54) makes request 3 answer with (15, text, 54). Further calls for the same request add answers.
void JavaTestApp::scriptAnswer(int action, int value, const char* text, int answerAction) {
    JNIEnv* env = embeddedEnv();
    jclass cls = appClass(env);
    jstring s = javaText(env, text);
    env->CallStaticVoidMethod(cls, method(env, cls, "scriptAnswer", "(IILjava/lang/String;I)V"), action,
                              value, s, answerAction);
    checkNoException(env, "scriptAnswer");
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
}

void JavaTestApp::scriptThrow(int action, bool on) {
    JNIEnv* env = embeddedEnv();
    jclass cls = appClass(env);
    env->CallStaticVoidMethod(cls, method(env, cls, "scriptThrow", "(IZ)V"), action,
                              on ? JNI_TRUE : JNI_FALSE);
    checkNoException(env, "scriptThrow");
    env->DeleteLocalRef(cls);
}

std::vector<JavaTestApp::Call> JavaTestApp::calls() {
    JNIEnv* env = embeddedEnv();
    jclass cls = appClass(env);
    std::vector<Call> out;
    const jint n = env->CallStaticIntMethod(cls, method(env, cls, "callCount", "()I"));
    checkNoException(env, "callCount");
    jmethodID form = method(env, cls, "callForm", "(I)I");
    jmethodID action = method(env, cls, "callAction", "(I)I");
    jmethodID value = method(env, cls, "callValue", "(I)I");
    jmethodID text = method(env, cls, "callText", "(I)Ljava/lang/String;");
    for (jint i = 0; i < n; ++i) {
        Call c;
        c.form = env->CallStaticIntMethod(cls, form, i);
        checkNoException(env, "callForm");
        c.action = env->CallStaticIntMethod(cls, action, i);
        checkNoException(env, "callAction");
        c.value = env->CallStaticIntMethod(cls, value, i);
        checkNoException(env, "callValue");
        auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, text, i));
        checkNoException(env, "callText");
        // Taken from the reference itself, so that a null String can be told from an empty one.
        c.isNull = s == nullptr;
        c.text = engine::JniPort::readJavaString(env, s);
        if (s) env->DeleteLocalRef(s);
        out.push_back(c);
    }
    env->DeleteLocalRef(cls);
    return out;
}

void JavaTestApp::answer(int value, const char* text, int action) {
    JNIEnv* env = embeddedEnv();
    jclass cls = appClass(env);
    jstring s = javaText(env, text);
    env->CallStaticVoidMethod(cls, method(env, cls, "answer", "(ILjava/lang/String;I)V"), value, s, action);
    checkNoException(env, "answer");
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
}

// The String goes from Java back to Java without a conversion here, so even a lone surrogate,
// which valid UTF-8 cannot express, reaches the entry point unchanged.
void JavaTestApp::answerSample(int which, int value, int action) {
    JNIEnv* env = embeddedEnv();
    jclass cls = appClass(env);
    auto s = static_cast<jstring>(
        env->CallStaticObjectMethod(cls, method(env, cls, "sample", "(I)Ljava/lang/String;"), which));
    checkNoException(env, "sample");
    env->CallStaticVoidMethod(cls, method(env, cls, "answer", "(ILjava/lang/String;I)V"), value, s, action);
    checkNoException(env, "answer");
    if (s) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
}

}  // namespace testing_support
