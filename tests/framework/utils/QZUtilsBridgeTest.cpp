// QZUtils bridge to the Java side, over the in-process Java port: requests, the pending callback
// and its delivery on the next frame, the answers the bridge handles itself, first-run flags.
#include <string>
#include <utility>
#include <vector>

#include "../FrameworkTest.h"
#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "engine/storage/UserDefault.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"

using engine::InProcessJavaPort;
using Form = engine::JavaPort::Form;

namespace {

// An answer as the callback received it. The text is copied into a string, so it can be compared
// after the callback has returned.
struct Answer {
    int value;
    std::string text;
    bool operator==(const Answer& o) const { return value == o.value && text == o.text; }
};

// One received custom event, its user data read the way its observers read it.
struct Seen {
    std::string name;
    std::string data;  // string value, integer value in decimal, constant text, or "<null>"
    bool operator==(const Seen& o) const { return name == o.name && data == o.data; }
};

// A custom event carries its data as an untyped pointer, so each listener has to be told which
// cast fits. The wrong kind would read the memory as another type.
enum class DataKind { Null, Value, Text };

class QZUtilsBridgeTest : public FrameworkTest {
  protected:
    // Bridge and sound state are reset before the port goes in. Some tests send answers without
    // making a request first, so the bridge is attached here instead of relying on a first
    // request.
    void SetUp() override {
        FrameworkTest::SetUp();
        QZUtils::resetBridgeForTests();
        QZUtils::resetSoundForTests();
        engine::JavaBridge::setPort(&port);
        QZUtils::attachJavaBridge();
    }
    void TearDown() override {
        // The port is a member of the fixture and the bridge holds its address, so it is detached
        // before the fixture goes away.
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        FrameworkTest::TearDown();
    }

    // A callback that appends what it gets to `answers`. It captures the fixture, so it may only
    // run while the test lives; the reset in TearDown comes before that ends.
    std::function<void(int, const char*)> recorder() {
        return [this](int value, const char* text) { answers.push_back({value, text}); };
    }

    // Records events called `name` in `seen`. Listeners for different names share that list, so it
    // also shows the order in which events were dispatched. Listening twice to one name would
    // record each event twice.
    void listen(const std::string& name, DataKind kind) {
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            name, [this, name, kind](engine::EventCustom* e) {
                void* data = e->getUserData();
                std::string text = "<null>";
                // asString() also turns an integer into decimal text, so value 40 compares as
                // "40".
                if (data && kind == DataKind::Value) text = static_cast<engine::Value*>(data)->asString();
                if (data && kind == DataKind::Text) text = static_cast<const char*>(data);
                seen.push_back({name, text});
            });
    }

    InProcessJavaPort port;
    std::vector<Answer> answers;
    std::vector<Seen> seen;
};

TEST_F(QZUtilsBridgeTest, RequestsReachTheJavaSideInTheirForms) {
    port.scriptReturn(33, "Pixel 7");
    QZUtils::callaction_void(43, "playGame,P001");
    // A null text is recorded by the port as an empty string, as the second expected call shows.
    QZUtils::callaction_void(13, nullptr);
    QZUtils::callaction_void_callback(3, 9, "title|message", recorder());
    EXPECT_EQ(QZUtils::callaction_retstr(33, nullptr), "Pixel 7");
    EXPECT_EQ(QZUtils::callaction_retstr(64, ""), "");  // unscripted
    // The fields are form, action, callback type and text. The third is 9 for the callback request
    // and 0 for the forms that have no such argument.
    const std::vector<InProcessJavaPort::Call> expected = {{Form::Void, 43, 0, "playGame,P001"},
                                                           {Form::Void, 13, 0, ""},
                                                           {Form::VoidCallback, 3, 9, "title|message"},
                                                           {Form::ReturnString, 33, 0, ""},
                                                           {Form::ReturnString, 64, 0, ""}};
    EXPECT_EQ(port.calls(), expected);
    // Still 3, although actions 33 and 64 were requested later: only the callback form changes the
    // remembered type.
    EXPECT_EQ(QZUtils::getLastActionCallbackType(), 3);

    // Without a Java side nothing crashes: the text form reads as no answer.
    engine::JavaBridge::setPort(nullptr);
    QZUtils::callaction_void(43, "x");
    EXPECT_EQ(QZUtils::callaction_retstr(33, ""), "");
}

// A request whose Java method is missing fails quietly. The text form gives an empty string
// despite the scripted "Pixel 7", while the callback stays installed and takes an answer that
// arrives later.
TEST_F(QZUtilsBridgeTest, MissingJavaMethodLeavesTheCallbackPending) {
    port.setMissing(Form::VoidCallback, true);
    port.setMissing(Form::ReturnString, true);
    port.scriptReturn(33, "Pixel 7");
    QZUtils::callaction_void_callback(27, 4, "t|m|a|b", recorder());
    EXPECT_EQ(QZUtils::callaction_retstr(33, ""), "");
    port.sendAnswer(4, "later", 27);
    stepFrames(1);
    EXPECT_EQ(answers, (std::vector<Answer>{{4, "later"}}));
}

// There is one callback and one waiting answer. A new request replaces the callback, so `first`
// gets nothing, and the callback is not used up by an answer.
TEST_F(QZUtilsBridgeTest, AnswersReachTheNewestCallbackOnTheNextFrame) {
    std::vector<Answer> first;
    QZUtils::callaction_void_callback(3, 1, "a", [&](int v, const char* t) { first.push_back({v, t}); });
    QZUtils::callaction_void_callback(30, 2, "b", recorder());
    EXPECT_EQ(QZUtils::getLastActionCallbackType(), 30);

    port.sendAnswer(2, "yes", 30);
    EXPECT_TRUE(answers.empty()) << "answers never run inside the Java call";
    stepFrames(1);
    EXPECT_EQ(answers, (std::vector<Answer>{{2, "yes"}}));
    EXPECT_TRUE(first.empty());

    // The callback stays: later answers reach it too; two within one frame give one call.
    port.sendAnswer(5, "one", 44);
    // Takes the place of "one", which has not been delivered yet. Three frames are stepped to show
    // that the single call is not repeated.
    port.sendAnswer(6, "two", 45);
    stepFrames(3);
    EXPECT_EQ(answers, (std::vector<Answer>{{2, "yes"}, {6, "two"}}));

    // Cleared before the answer is sent, so the answer finds no callback. It must not be stored
    // for the next one, which is installed two frames later and still receives nothing.
    QZUtils::clearActionCallback();
    port.sendAnswer(7, "dropped", 44);
    stepFrames(2);
    // A callback installed afterwards does not get the dropped answer.
    QZUtils::callaction_void_callback(3, 1, "c", recorder());
    stepFrames(2);
    EXPECT_EQ(answers.size(), 2u);
}

// A null callback also replaces the pending one. The type becomes 7 even so, and the late answer
// to the first request reaches nobody.
TEST_F(QZUtilsBridgeTest, PlainMessageBoxClearsThePendingCallback) {
    QZUtils::callaction_void_callback(3, 1, "a", recorder());
    QZUtils::callaction_void_callback(7, -1, "message", nullptr);
    EXPECT_EQ(QZUtils::getLastActionCallbackType(), 7);
    port.sendAnswer(1, "late", 3);
    stepFrames(2);
    EXPECT_TRUE(answers.empty());
}

TEST_F(QZUtilsBridgeTest, HandledAnswerDoesNotOverwriteTheWaitingOne) {
    // An event arriving in the same frame must not take the answer slot and free its text.
    listen("yqGetFreeRewardNotif", DataKind::Value);
    QZUtils::callaction_void_callback(3, 11, "a", recorder());
    // Waits for the next frame. The answer sent right after it, action 53, is handled by the
    // bridge as an event and must leave this one in place.
    port.sendAnswer(11, "chosen", 3);
    port.sendAnswer(40, "reward", 53);
    stepFrames(1);
    EXPECT_EQ(answers, (std::vector<Answer>{{11, "chosen"}}));
    stepTime(0.12f);
    EXPECT_EQ(seen, (std::vector<Seen>{{"yqGetFreeRewardNotif", "40"}}));
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(QZUtilsBridgeTest, CallbackMayReplaceItselfWhileItRuns) {
    // The running callback is a copy, so opening another box from it destroys nothing in use.
    std::vector<Answer> second;
    std::string big(200, 'x');  // a capture large enough to live on the heap
    QZUtils::callaction_void_callback(3, 1, "a", [&, big](int v, const char* t) {
        // Replaces the callback that is running at this moment. The new one gets only answers sent
        // afterwards, here "next".
        QZUtils::callaction_void_callback(27, 2, "b", [&](int v2, const char* t2) {
            second.push_back({v2, t2});
        });
        // Reads the captured string after the replacement: "ok" plus the first character of `big`
        // gives "okx", which shows that the capture is still alive.
        answers.push_back({v, std::string(t) + big.substr(0, 1)});
    });
    port.sendAnswer(1, "ok", 3);
    stepFrames(1);
    port.sendAnswer(2, "next", 27);
    stepFrames(1);
    EXPECT_EQ(answers, (std::vector<Answer>{{1, "okx"}}));
    EXPECT_EQ(second, (std::vector<Answer>{{2, "next"}}));
}

// Where the event's data comes from depends on the action: the answer's value for 53 and 91, its
// text for 121 and 122, and a fixed word for 68, 69 and 70, whose own value and text are not
// passed on.
TEST_F(QZUtilsBridgeTest, EventAnswersArriveATenthOfASecondLater) {
    struct Case {
        int action;
        int value;
        const char* text;
        const char* event;
        DataKind kind;
        const char* data;
    };
    const std::vector<Case> cases = {
        {53, 3, "", "yqGetFreeRewardNotif", DataKind::Value, "3"},
        {91, 120, "", "yqOfferwallNotifi", DataKind::Value, "120"},
        {68, 0, "", "yqMoreGameEvent", DataKind::Text, "show"},
        {69, 0, "", "yqMoreGameEvent", DataKind::Text, "close"},
        {70, 0, "", "yqMoreGameEvent", DataKind::Text, "selected"},
        {121, 0, "no fill", "yqInterstitialFailNotif", DataKind::Value, "no fill"},
        {122, 0, "banner", "yqAdsClick", DataKind::Value, "banner"},
    };
    // Installed only so that the last check can show that none of the seven answers reaches it.
    QZUtils::callaction_void_callback(3, 1, "a", recorder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Three cases share the event "yqMoreGameEvent", so the listener of the case before is
        // removed; otherwise the event would be recorded more than once.
        engine::Director::getInstance()->getEventDispatcher()->removeCustomEventListeners(c.event);
        seen.clear();
        listen(c.event, c.kind);
        port.sendAnswer(c.value, c.text, c.action);
        // The two steps stand on either side of the delay: 0.08 s is before the tenth of a second,
        // 0.08 + 0.04 = 0.12 s is past it.
        stepTime(0.08f);
        EXPECT_TRUE(seen.empty());
        stepTime(0.04f);
        EXPECT_EQ(seen, (std::vector<Seen>{{c.event, c.data}}));
    }
    EXPECT_TRUE(answers.empty()) << "handled answers do not reach the callback";
}

TEST_F(QZUtilsBridgeTest, NamedEventIsDispatchedAtOnce) {
    struct Case {
        const char* text;
        std::vector<Seen> expected;
    };
    // The name ends at the first comma, so "pay,load" stays whole and "evt," gives empty data.
    // Without a comma or without a name nothing is dispatched, and a log line is written.
    const std::vector<Case> cases = {
        {"evt,pay,load", {{"evt", "pay,load"}}}, {"evt,", {{"evt", ""}}}, {"evt", {}}, {",evt", {}}, {"", {}},
    };
    listen("evt", DataKind::Value);
    QZUtils::callaction_void_callback(3, 1, "a", recorder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        seen.clear();
        port.sendAnswer(0, c.text, 56);
        // Checked with no frame stepped: the event is dispatched inside the Java call, unlike
        // those that come a tenth of a second later.
        EXPECT_EQ(seen, c.expected);
    }
    EXPECT_TRUE(engine::Log::contains("event answer without", "QZUtils"));
    stepTime(0.2f);
    EXPECT_TRUE(answers.empty());
}

// Value 15 decides here, not action 54. With value 0 the same action silences the sound, stops the
// director and posts its events; with 15 none of this may happen, and the pending callback gets
// nothing either.
TEST_F(QZUtilsBridgeTest, MemoryWarningDoesNothingElse) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const int music = QZUtils::playBackgroundMusic("sound/BGM_001.mp3", 1.0f);
    ASSERT_NE(music, -1);
    listen("yqGetFreeStartedNotif", DataKind::Value);
    QZUtils::callaction_void_callback(3, 15, "a", recorder());
    port.sendAnswer(15, "x", 54);
    stepTime(0.2f);
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_FLOAT_EQ(audio->getAudibleVolume(music), 1.0f);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(answers.empty());
}

// A start answer mutes the sound and stops the director within the call, and the closing answer
// undoes both. The events wait for the frame loop, so those of the start arrive only after the
// closing.
TEST_F(QZUtilsBridgeTest, AdvertisementSilencesAndStopsTheGameUntilItCloses) {
    struct Case {
        int started, closed;
        const char* startedEvent;
        const char* closedEvent;
    };
    const std::vector<Case> cases = {{54, 55, "yqGetFreeStartedNotif", "yqGetFreeClosedNotif"},
                                     {119, 120, "yqInterstitialStartedNotif", "yqInterstitialClosedNotif"}};
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    engine::Director* director = engine::Director::getInstance();
    QZUtils::addEffect("sound/Common_008.mp3");
    const int music = QZUtils::playBackgroundMusic("sound/BGM_001.mp3", 0.6f);
    const int effect = QZUtils::playEffect("Common_008", true, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        seen.clear();
        // The first of these events is posted in both cases, so the listener from the first pass
        // has to go before a new one is added.
        for (const char* name : {"_yqGetFreeStartedQZBase", c.startedEvent, c.closedEvent}) {
            director->getEventDispatcher()->removeCustomEventListeners(name);
            listen(name, DataKind::Value);
        }
        port.sendAnswer(0, "video", c.started);
        EXPECT_FALSE(director->isAnimating());
        EXPECT_FLOAT_EQ(audio->getAudibleVolume(music), 0.0f);
        EXPECT_FLOAT_EQ(audio->getAudibleVolume(effect), 0.0f);
        EXPECT_TRUE(QZUtils::isEffectPlaying(music)) << "silenced, not stopped";
        stepTime(0.5f);  // the frame loop is stopped: nothing is posted yet
        EXPECT_TRUE(seen.empty());

        port.sendAnswer(0, "done", c.closed);
        EXPECT_TRUE(director->isAnimating());
        // Each sound returns to its own volume, 0.6 and 0.5, not to a common one.
        EXPECT_FLOAT_EQ(audio->getAudibleVolume(music), 0.6f);
        EXPECT_FLOAT_EQ(audio->getAudibleVolume(effect), 0.5f);
        stepTime(0.15f);
        // The order matters: both start events come before the closing one, although all three
        // arrive in the same 0.15 s. The first carries no data.
        EXPECT_EQ(seen, (std::vector<Seen>{{"_yqGetFreeStartedQZBase", "<null>"},
                                           {c.startedEvent, "video"},
                                           {c.closedEvent, "done"}}));
    }
}

TEST_F(QZUtilsBridgeTest, SoundAnswersAndAppEnd) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const int music = QZUtils::playBackgroundMusic("sound/BGM_001.mp3", 0.8f);
    port.sendAnswer(0, "", 94);
    EXPECT_FLOAT_EQ(audio->getAudibleVolume(music), 0.0f);
    for (int restore : {76, 95}) {
        // On the first pass action 94 has already silenced the music, so this is a second pause in
        // a row. One restore must still bring back 0.8: pauses are not counted, and the muted
        // volume is not taken for the original.
        QZUtils::pauseGameSound();
        port.sendAnswer(0, "", restore);
        EXPECT_FLOAT_EQ(audio->getAudibleVolume(music), 0.8f) << restore;
    }
    // Checked first, so that the end seen below is known to come from action 16.
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    port.sendAnswer(0, "", 16);
    stepFrames(1);  // the director ends at the next frame
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

// Both flags are true on a fresh store. start() ends the install run at once, but the first run
// after install lasts for the whole launch and ends only when start() is called in the next one.
TEST_F(QZUtilsBridgeTest, FirstRunFlagsAcrossLaunches) {
    EXPECT_TRUE(QZUtils::isInstallRun());
    EXPECT_TRUE(QZUtils::isFirstRunAfterInstall());
    EXPECT_FALSE(QZUtils::isStarted());
    QZUtils::start();
    // If this call counted as another launch, isFirstRunAfterInstall() would already be false
    // below.
    QZUtils::start();  // once only
    EXPECT_TRUE(QZUtils::isStarted());
    EXPECT_FALSE(QZUtils::isInstallRun());
    EXPECT_TRUE(QZUtils::isFirstRunAfterInstall());

    // Second launch: the store is read back from its file.
    engine::UserDefault::resetForTests();
    // Stands for the new process: it clears the started state, without which the start() below
    // would be ignored like the repeated one above.
    QZUtils::resetBridgeForTests();
    // Still true, because the second launch has not been counted until start() runs.
    EXPECT_TRUE(QZUtils::isFirstRunAfterInstall());
    QZUtils::start();
    EXPECT_FALSE(QZUtils::isInstallRun());
    EXPECT_FALSE(QZUtils::isFirstRunAfterInstall());
}

}  // namespace
