/*
 * Checks the scripted, JVM-free Java side together with the static bridge that the program's
 * requests go through. A request passes from JavaBridge to the port, which records it and then
 * plays the answers scripted for its action back into the bridge's receiver, before the request
 * returns. Port and receiver are process-wide state, so the fixture installs both before a test
 * and takes them out afterwards.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/base/Log.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"

using engine::InProcessJavaPort;
using engine::JavaBridge;
using engine::JavaPort;
using engine::Log;
using Form = engine::JavaPort::Form;

namespace {

using Received = std::tuple<int, std::string, int>;

class InProcessJavaPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        JavaBridge::setPort(&port);
        JavaBridge::setReceiver([this](int value, const std::string& text, int action) {
            received.emplace_back(value, text, action);
        });
    }
    void TearDown() override {
        // The bridge was given the address of a fixture member and a lambda holding `this`; both
        // have to go before the fixture is destroyed.
        JavaBridge::setPort(nullptr);
        JavaBridge::setReceiver(nullptr);
    }

    InProcessJavaPort port;
    std::vector<Received> received;
};

TEST_F(InProcessJavaPortTest, RecordsEveryRequestInOrder) {
    EXPECT_TRUE(JavaBridge::callVoid(43, "playGame,P001"));
    EXPECT_TRUE(JavaBridge::callVoidCallback(3, 12, "标题|消息"));
    EXPECT_EQ(JavaBridge::callReturnString(64, ""), "");
    // The two forms without a value argument are recorded with value 0.
    const std::vector<InProcessJavaPort::Call> expected = {
        {Form::Void, 43, 0, "playGame,P001"},
        {Form::VoidCallback, 3, 12, "标题|消息"},
        {Form::ReturnString, 64, 0, ""},
    };
    EXPECT_EQ(port.calls(), expected);
    EXPECT_TRUE(received.empty());
}

TEST_F(InProcessJavaPortTest, AnswersFromTheScriptArriveInsideTheRequest) {
    port.scriptReturn(114, "Réglages");
    // An answer carries its own action, which need not be that of the request: the second one here
    // answers request 3 under 99.
    port.scriptAnswers(3, {{1, "Y", 3}, {7, "second", 99}});
    port.scriptAnswers(114, {{15, "", 0}});

    size_t seenDuringCall = 0;
    JavaBridge::setReceiver([&](int value, const std::string& text, int action) {
        // The request is already recorded when its answer comes in.
        seenDuringCall = port.calls().size();
        received.emplace_back(value, text, action);
    });
    EXPECT_TRUE(JavaBridge::callVoidCallback(3, 5, "q"));
    EXPECT_EQ(seenDuringCall, 1u);
    EXPECT_EQ(received, (std::vector<Received>{{1, "Y", 3}, {7, "second", 99}}));

    received.clear();
    EXPECT_EQ(JavaBridge::callReturnString(114, "key"), "Réglages");
    EXPECT_EQ(received, (std::vector<Received>{{15, "", 0}}));

    // The script is per action: other actions get nothing.
    received.clear();
    EXPECT_EQ(JavaBridge::callReturnString(33, ""), "");
    // The script looks at the action and not at the form, so the plain request 3 sets off the same
    // two answers as the callback form did.
    EXPECT_TRUE(JavaBridge::callVoid(3, "plain form, same action"));
    EXPECT_EQ(received.size(), 2u);

    port.sendAnswer(53, "on its own", 53);
    EXPECT_EQ(received.back(), Received(53, "on its own", 53));
}

TEST_F(InProcessJavaPortTest, MissingMethodsFailPerForm) {
    port.scriptReturn(33, "phone");
    port.scriptAnswers(3, {{1, "Y", 3}});
    // Missing is set per form, so the plain form keeps working while the other two fail, and their
    // scripted text and answers stay unused.
    port.setMissing(Form::VoidCallback, true);
    port.setMissing(Form::ReturnString, true);
    EXPECT_TRUE(JavaBridge::callVoid(13, ""));
    EXPECT_FALSE(JavaBridge::callVoidCallback(3, 1, "q"));
    EXPECT_EQ(JavaBridge::callReturnString(33, ""), "");
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(Log::contains("missing", "JavaBridge"));
    // Requests that fail for a missing method are recorded too, so all three count.
    EXPECT_EQ(port.calls().size(), 3u);

    port.clearScript();
    // clearScript also lifts the missing mark, so this form succeeds again, while the scripted
    // "phone" does not come back.
    EXPECT_TRUE(JavaBridge::callVoidCallback(3, 1, "q"));
    EXPECT_EQ(JavaBridge::callReturnString(33, ""), "");
}

TEST_F(InProcessJavaPortTest, WithoutPortOrReceiverNothingBreaks) {
    JavaBridge::setPort(nullptr);
    EXPECT_FALSE(JavaBridge::callVoid(1, "x"));
    EXPECT_FALSE(JavaBridge::callVoidCallback(3, 1, "x"));
    EXPECT_EQ(JavaBridge::callReturnString(33, "x"), "");
    EXPECT_TRUE(Log::contains("no Java side", "JavaBridge"));
    EXPECT_TRUE(port.calls().empty());

    JavaBridge::setReceiver(nullptr);
    JavaBridge::receive(1, "lost", 3);
    EXPECT_TRUE(Log::contains("dropped: no receiver", "JavaBridge"));
    EXPECT_TRUE(received.empty());
}

TEST_F(InProcessJavaPortTest, AReceiverMayReplaceItselfAndSendRequests) {
    // Request 3 brings "first" to the outer receiver, which installs the inner one and sends
    // request 7 while request 3 is still running. Only "second", sent afterwards, reaches the
    // inner one. Request 7 has no scripted answer, so the nesting ends there.
    port.scriptAnswers(3, {{1, "first", 3}});
    std::vector<std::string> later;
    JavaBridge::setReceiver([&](int, const std::string& text, int) {
        JavaBridge::setReceiver([&](int, const std::string& t, int) { later.push_back(t); });
        // Still running after replacing itself: the copy it runs from stays alive.
        received.emplace_back(0, text, 0);
        JavaBridge::callVoid(7, "from the receiver");
    });
    JavaBridge::callVoidCallback(3, 0, "q");
    port.sendAnswer(2, "second", 3);
    EXPECT_EQ(received, (std::vector<Received>{{0, "first", 0}}));
    EXPECT_EQ(later, (std::vector<std::string>{"second"}));
    EXPECT_EQ(port.calls().back().text, "from the receiver");
}

}  // namespace
