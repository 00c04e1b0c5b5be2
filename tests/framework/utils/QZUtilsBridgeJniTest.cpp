// The QZUtils bridge over real JNI: the project's Java test class in an embedded JVM plays the
// app's side, so requests, answers and events cross the same native entry point as on a device.
#include <memory>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "EmbeddedJvm.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "java/JavaBridge.h"
#include "java/JniPort.h"

using testing_support::JavaTestApp;

namespace {

// Two-byte and three-byte UTF-8 characters together: a conversion that only copes with ASCII, on
// the way into Java or back, would change the text and fail the comparison.
const std::string kNonAscii = "Grüße, 你好, こんにちは";

class QZUtilsBridgeJniTest : public FrameworkTest {
  protected:
    // The port goes in last, once the Java side and the bridge have been reset. Without a JVM the
    // assertion leaves this method early and no port is installed.
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_NE(testing_support::embeddedJvm(), nullptr);
        port = std::make_unique<engine::JniPort>(testing_support::embeddedJvm());
        JavaTestApp::reset();
        QZUtils::resetBridgeForTests();
        engine::JavaBridge::setPort(port.get());
    }
    void TearDown() override {
        // The bridge was given a raw pointer, so it lets go of the port before the fixture
        // destroys it.
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        if (JNIEnv* env = testing_support::embeddedEnv()) {
            // A Java exception still pending here was left behind by one of the test's calls.
            EXPECT_FALSE(env->ExceptionCheck());
        }
        FrameworkTest::TearDown();
    }

    std::unique_ptr<engine::JniPort> port;
};

TEST_F(QZUtilsBridgeJniTest, RequestsAnswersAndEventsCrossTheRealEntryPoint) {
    std::vector<std::string> events;
    for (const char* name : {"evt", "yqAdsClick"}) {
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            name, [&events](engine::EventCustom* e) {
                events.push_back(e->getEventName() + "=" +
                                 static_cast<engine::Value*>(e->getUserData())->asString());
            });
    }
    std::vector<std::string> answers;
    // The answer to action 3 is scripted with value 9, hence the "9:" in the recorded string.
    JavaTestApp::scriptAnswer(3, 9, kNonAscii.c_str(), 3);
    JavaTestApp::scriptReturn(33, "Pixel 7");

    QZUtils::callaction_void_callback(3, 9, "title|message", [&](int value, const char* text) {
        answers.push_back(std::to_string(value) + ":" + text);
    });
    // The callback waits for the next frame even when the answer is already scripted.
    EXPECT_TRUE(answers.empty());
    stepFrames(1);
    EXPECT_EQ(answers, std::vector<std::string>{"9:" + kNonAscii});
    EXPECT_EQ(QZUtils::callaction_retstr(33, nullptr), "Pixel 7");
    QZUtils::callaction_void(43, "playGame,P001");

    // Action 56 splits its text at the first comma and dispatches inside the call: "evt,a,b" gives
    // event "evt" with data "a,b", with no frame stepped. Action 122 below needs its delay to
    // pass.
    JavaTestApp::answer(0, "evt,a,b", 56);
    EXPECT_EQ(events, std::vector<std::string>{"evt=a,b"});
    JavaTestApp::answer(0, "banner", 122);
    stepTime(0.15f);
    EXPECT_EQ(events, (std::vector<std::string>{"evt=a,b", "yqAdsClick=banner"}));
    EXPECT_EQ(answers.size(), 1u);

    const auto calls = JavaTestApp::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].form, JavaTestApp::Callback);
    EXPECT_EQ(calls[0].text, "title|message");
    EXPECT_EQ(calls[1].form, JavaTestApp::ReturnString);
    EXPECT_FALSE(calls[1].isNull) << "a null text goes as an empty String";
    EXPECT_EQ(calls[2].action, 43);
    EXPECT_EQ(calls[2].text, "playGame,P001");
}

}  // namespace
