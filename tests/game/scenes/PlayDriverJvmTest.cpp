// The play-through driver with the project's Java test class in the embedded JVM as the app's
// side: scripted answers and the call record cross real JNI.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/utils/QZUtils.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

class PlayDriverJvmTest : public testing_support::PlayTest {
  protected:
    std::unique_ptr<testing_support::PlayJavaSide> makeJavaSide() override {
        return testing_support::makeJvmPlayJavaSide();
    }
};

TEST_F(PlayDriverJvmTest, ScriptsAndRecordsTheJavaSideOverJni) {
    EXPECT_EQ(QZUtils::getPlatformStoreName(), "Google");
    EXPECT_TRUE(QZUtils::isMoreGameEnabled());
    QZUtils::callaction_void(14, "over jni");
    const auto calls = java().callsOf(14);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].form, 0);
    EXPECT_EQ(calls[0].text, "over jni");
    java().clearCalls();
    EXPECT_TRUE(java().callsOf(14).empty());
}

// A whole play-through with the Java side over JNI: the splash's end, the banner and the room's
// analytics event reach the Java test class, and the scripted answers steer the hub.
TEST_F(PlayDriverJvmTest, TheHubPlayThroughRunsOverJni) {
    standIn(GameP001);
    launch();
    const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP014Main);
    ASSERT_NE(script, nullptr);
    script->run(play());
    ASSERT_EQ(play().failures(), 0);
    EXPECT_EQ(java().callsOf(14).size(), 1u) << "the splash's end";
    ASSERT_TRUE(play().tap("room001"));
    ASSERT_TRUE(play().enterScene(GameP001));
    const auto calls = java().calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const testing_support::PlayJavaSide::Call& c) {
        return c.text.find("playGame") != std::string::npos && c.text.find("P001") != std::string::npos;
    }));
    play().wait(1.0f);
    ASSERT_TRUE(play().tapHome());
    EXPECT_TRUE(play().enterScene(GameP014Main));
}

}  // namespace
