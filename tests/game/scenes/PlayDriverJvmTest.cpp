// The play-through driver with the project's Java test class in the embedded JVM as the app's
// side: scripted answers and the call record cross real JNI.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/utils/QZUtils.h"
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

}  // namespace
