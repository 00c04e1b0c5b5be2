/*
 * Tests the JNI port against a real JVM: requests go from JavaBridge through JniPort into the Java
 * test class, which records them, and answers return through the native entry point to the
 * bridge's receiver. The JVM and the Java class's state outlive a single test, so the fixture
 * resets that state and reinstalls port and receiver each time. Later tests call ports directly,
 * to check thread attachment and to count local references by replacing the JNI function table.
 */
#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

#include "EmbeddedJvm.h"
#include "engine/base/Log.h"
#include "java/JavaBridge.h"
#include "java/JniPort.h"

using engine::JavaBridge;
using engine::JniPort;
using engine::Log;
using testing_support::JavaTestApp;

namespace {

using Received = std::tuple<int, std::string, int>;

// This text and the next must equal samples 0 and 1 built by the Java test class, because
// answerSample results are compared with them.
const std::string kNonAscii = "Grüße, 你好, こんにちは";
// The length is given because a plain C string would end at the NUL: 6 + 4 bytes up to the emoji's
// end, 9 for " and NUL ", 1 for the NUL and 7 for " inside" make 27.
const std::string kEmojiAndNul = std::string("emoji \xF0\x9F\x8E\x88 and NUL \0 inside", 27);

class JniPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks the environment for null.
        ASSERT_NE(testing_support::embeddedJvm(), nullptr);
        port = std::make_unique<JniPort>(testing_support::embeddedJvm());
        JavaTestApp::reset();
        Log::clear();
        JavaBridge::setPort(port.get());
        JavaBridge::setReceiver([this](int value, const std::string& text, int action) {
            received.emplace_back(value, text, action);
        });
    }
    void TearDown() override {
        JavaBridge::setPort(nullptr);
        JavaBridge::setReceiver(nullptr);
        if (JNIEnv* env = testing_support::embeddedEnv()) {
            EXPECT_FALSE(env->ExceptionCheck());
        }
    }

    std::unique_ptr<JniPort> port;
    std::vector<Received> received;
};

TEST_F(JniPortTest, RequestsReachJavaWithTheirTextsIntact) {
    EXPECT_TRUE(JavaBridge::callVoid(43, "playGame,P001"));
    EXPECT_TRUE(JavaBridge::callVoidCallback(3, -7, kNonAscii));
    EXPECT_EQ(JavaBridge::callReturnString(114, kEmojiAndNul), "");
    EXPECT_TRUE(JavaBridge::callVoid(13, ""));

    const auto calls = JavaTestApp::calls();
    ASSERT_EQ(calls.size(), 4u);
    struct Expect {
        int form, action, value;
        std::string text;
    } expected[] = {{JavaTestApp::Void, 43, 0, "playGame,P001"},
                    {JavaTestApp::Callback, 3, -7, kNonAscii},
                    {JavaTestApp::ReturnString, 114, 0, kEmojiAndNul},
                    {JavaTestApp::Void, 13, 0, ""}};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].form, expected[i].form) << i;
        EXPECT_EQ(calls[i].action, expected[i].action) << i;
        EXPECT_EQ(calls[i].value, expected[i].value) << i;
        EXPECT_EQ(calls[i].text, expected[i].text) << i;
        EXPECT_FALSE(calls[i].isNull) << i;  // "" goes as an empty String, never null
    }
}

TEST_F(JniPortTest, TextAnswersComeFromTheScriptAndNullReadsAsEmpty) {
    JavaTestApp::scriptReturn(33, "Pixel 7");
    JavaTestApp::scriptReturn(114, kNonAscii.c_str());
    JavaTestApp::scriptReturn(18, nullptr);
    EXPECT_EQ(JavaBridge::callReturnString(33, ""), "Pixel 7");
    EXPECT_EQ(JavaBridge::callReturnString(114, "settings"), kNonAscii);
    EXPECT_EQ(JavaBridge::callReturnString(64, ""), "");  // unscripted
    // Has to come before request 18: an unscripted request gives an empty String and logs nothing,
    // while a null one reads the same but leaves a log line.
    EXPECT_FALSE(Log::contains("returned null"));
    EXPECT_EQ(JavaBridge::callReturnString(18, ""), "");
    EXPECT_TRUE(Log::contains("returned null", "JavaBridge"));
}

TEST_F(JniPortTest, AnswersComeBackThroughTheNativeEntryPoint) {
    // Inside the request, as a Java side that answers at once does.
    JavaTestApp::scriptAnswer(3, 12, "Y", 3);
    // Adds a second answer to request 3 rather than replacing the first; both arrive, in this
    // order, before the request returns.
    JavaTestApp::scriptAnswer(3, 15, kNonAscii.c_str(), 54);
    EXPECT_TRUE(JavaBridge::callVoidCallback(3, 12, "title|message"));
    EXPECT_EQ(received, (std::vector<Received>{{12, "Y", 3}, {15, kNonAscii, 54}}));

    // On its own, including a null text and texts made in Java.
    received.clear();
    JavaTestApp::answer(1, "yqAdsClick,banner", 56);
    JavaTestApp::answer(0, nullptr, 55);
    JavaTestApp::answerSample(0, 2, 91);
    JavaTestApp::answerSample(1, 3, 92);
    EXPECT_EQ(received,
              (std::vector<Received>{
                  {1, "yqAdsClick,banner", 56}, {0, "", 55}, {2, kNonAscii, 91}, {3, kEmojiAndNul, 92}}));
}

TEST_F(JniPortTest, BadTextsCrossAsReplacementCharactersWithALogLine) {
    // C3 opens a two-byte sequence but a space follows, so the lone byte becomes U+FFFD (EF BF BD
    // in UTF-8) and the space is kept.
    EXPECT_TRUE(JavaBridge::callVoid(1, "bad \xC3 byte"));
    ASSERT_EQ(JavaTestApp::calls().size(), 1u);
    EXPECT_EQ(JavaTestApp::calls()[0].text, "bad \xEF\xBF\xBD byte");
    EXPECT_TRUE(Log::contains("not valid UTF-8", "JavaBridge"));

    JavaTestApp::answerSample(2, 0, 91);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(std::get<1>(received[0]), "lone \xEF\xBF\xBD surrogate");
    EXPECT_TRUE(Log::contains("unpaired surrogates", "JavaBridge"));
}

TEST_F(JniPortTest, MissingClassOrMethodsFailQuietlyAndLeaveNoException) {
    for (const char* className : {"qz/test/Bare", "qz/none/Missing"}) {
        Log::clear();
        JniPort broken(testing_support::embeddedJvm(), className);
        JavaBridge::setPort(&broken);
        EXPECT_FALSE(JavaBridge::callVoid(1, "x")) << className;
        EXPECT_FALSE(JavaBridge::callVoidCallback(3, 1, "x")) << className;
        EXPECT_EQ(JavaBridge::callReturnString(33, "x"), "") << className;
        EXPECT_TRUE(Log::contains("not found", "JavaBridge")) << className;
        // A failed class or method lookup leaves a Java exception pending, which would spoil the
        // next JNI call if the port did not clear it.
        EXPECT_FALSE(testing_support::embeddedEnv()->ExceptionCheck()) << className;
    }
    // The real port still works afterwards.
    JavaBridge::setPort(port.get());
    EXPECT_TRUE(JavaBridge::callVoid(1, "after"));
    // Only the last request counts: those sent through the broken ports did not reach the
    // recording class.
    EXPECT_EQ(JavaTestApp::calls().size(), 1u);
}

TEST_F(JniPortTest, JavaExceptionsAreLoggedAndCleared) {
    JavaTestApp::scriptReturn(33, "never returned");
    for (int action : {1, 3, 33}) JavaTestApp::scriptThrow(action, true);
    EXPECT_FALSE(JavaBridge::callVoid(1, "x"));
    EXPECT_FALSE(JavaBridge::callVoidCallback(3, 1, "x"));
    EXPECT_EQ(JavaBridge::callReturnString(33, "x"), "");
    EXPECT_TRUE(Log::contains("scripted failure of request 33", "JavaBridge"));
    EXPECT_FALSE(testing_support::embeddedEnv()->ExceptionCheck());
    EXPECT_TRUE(JavaBridge::callVoid(2, "next request"));
    // Java records a request before it throws, so the three failed ones count along with the one
    // that succeeded.
    EXPECT_EQ(JavaTestApp::calls().size(), 4u);
}

TEST_F(JniPortTest, AThreadUnknownToTheJvmIsAttached) {
    std::string answer;
    jint attachedAfter = JNI_EDETACHED;
    JavaTestApp::scriptReturn(40, "/tmp/");
    std::thread worker([&] {
        // Called on the port itself, so that only attachment is tested. The thread's state has to
        // be read on the worker, as GetEnv reports on the calling thread; the results are checked
        // after the join.
        answer = port->callReturnString(40, "from a worker");
        JNIEnv* env = nullptr;
        attachedAfter =
            testing_support::embeddedJvm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    });
    worker.join();
    EXPECT_EQ(answer, "/tmp/");
    EXPECT_EQ(attachedAfter, JNI_OK);
    const auto calls = JavaTestApp::calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "from a worker");
}

// Counts the local references that JNI calls hand out and those deleted, by swapping the calling
// thread's function table for a copy whose reference-making entries count.
class LocalRefCounter {
  public:
    // The JNIEnv methods of C++ call through `functions`, so pointing it at the changed copy
    // catches the port's calls without touching the port. The variadic Call...Method wrappers
    // forward to the V entries, which is why those are replaced. The table is a member, so the
    // counter must stay in place and be destroyed on the thread it was made for.
    explicit LocalRefCounter(JNIEnv* env) : _env(env), _saved(env->functions), _table(*env->functions) {
        s_saved = _saved;
        s_live = 0;
        _table.FindClass = [](JNIEnv* e, const char* n) { return counted(s_saved->FindClass(e, n)); };
        _table.NewLocalRef = [](JNIEnv* e, jobject o) { return counted(s_saved->NewLocalRef(e, o)); };
        _table.NewString = [](JNIEnv* e, const jchar* c, jsize l) {
            return counted(s_saved->NewString(e, c, l));
        };
        _table.ExceptionOccurred = [](JNIEnv* e) { return counted(s_saved->ExceptionOccurred(e)); };
        _table.CallStaticObjectMethodV = [](JNIEnv* e, jclass c, jmethodID m, va_list a) {
            return counted(s_saved->CallStaticObjectMethodV(e, c, m, a));
        };
        _table.CallObjectMethodV = [](JNIEnv* e, jobject o, jmethodID m, va_list a) {
            return counted(s_saved->CallObjectMethodV(e, o, m, a));
        };
        _table.DeleteLocalRef = [](JNIEnv* e, jobject o) {
            // Deleting null is allowed in JNI and does nothing, so it must not lower the count.
            if (o) --s_live;
            s_saved->DeleteLocalRef(e, o);
        };
        env->functions = &_table;
    }
    ~LocalRefCounter() { _env->functions = _saved; }
    int live() const { return s_live; }

  private:
    template <typename T>
    static T counted(T ref) {
        // A null result made no reference and needs no delete.
        if (ref) ++s_live;
        return ref;
    }
    // Table entries are plain function pointers, so their lambdas cannot capture and reach the
    // original table and the count through statics. Hence only one counter may exist at a time.
    static inline const JNINativeInterface_* s_saved = nullptr;
    static inline int s_live = 0;
    JNIEnv* _env;
    const JNINativeInterface_* _saved;
    JNINativeInterface_ _table;
};

TEST_F(JniPortTest, EveryPathDeletesTheLocalReferencesItMade) {
    JavaTestApp::scriptReturn(33, "x");
    JavaTestApp::scriptReturn(18, nullptr);
    JavaTestApp::scriptThrow(5, true);
    JniPort bare(testing_support::embeddedJvm(), "qz/test/Bare");
    JniPort missing(testing_support::embeddedJvm(), "qz/none/Missing");
    // Created after the scripting calls, so that only references made by the ports are counted.
    // The requests below cover success, a null answer, an exception, a missing method and a
    // missing class.
    LocalRefCounter counter(testing_support::embeddedEnv());
    EXPECT_TRUE(port->callVoid(1, "a"));
    EXPECT_TRUE(port->callVoidCallback(3, 1, "b"));
    EXPECT_EQ(port->callReturnString(33, "c"), "x");
    EXPECT_EQ(port->callReturnString(18, "null answer"), "");
    EXPECT_FALSE(port->callVoid(5, "throws"));
    EXPECT_EQ(port->callReturnString(5, "throws"), "");
    EXPECT_FALSE(bare.callVoid(1, "no method"));
    EXPECT_EQ(bare.callReturnString(1, "no method"), "");
    EXPECT_FALSE(missing.callVoidCallback(1, 2, "no class"));
    EXPECT_EQ(counter.live(), 0);
}

}  // namespace
