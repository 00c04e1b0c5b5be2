// The player survey over the pack's survey layouts: gender and age answers reach the Java side
// once and are remembered, the digit rules of the age input, the back key, and types or layouts
// that give no survey.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "components/YQModalDialog.h"
#include "components/YQPlayerSurvey.h"
#include "components/YQToolbar.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/EngineFixture.h"
#include "support/TestPaths.h"

using engine::EventKeyboard;
using engine::InProcessJavaPort;
using engine::Vec2;
using Form = engine::JavaPort::Form;

namespace {

// Opens surveys through the static show calls and answers them with taps on named layout buttons.
// What an answer causes is read in three places: the calls recorded by the in-process Java port,
// the flag in UserDefault, and the counter raised by the done callback. Bridge, sound, toolbar and
// language state are shared between tests, so set-up and teardown put them back.
class YQPlayerSurveyTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();  // never released: created before the fixture counts objects
        EngineTest::SetUp();
        QZUtils::resetBridgeForTests();
        QZUtils::resetSoundForTests();
        QZUtils::resetClickDebounce();
        YQToolbar::resetSharedStateForTests();
        engine::JavaBridge::setPort(&port);
        QZUtils::attachJavaBridge();
        // Maps the "close" effect to a known file, which closeEffectPlayed then looks for by name.
        QZUtils::addEffect("close", "fixtures/sound/half.mp3");
    }
    void TearDown() override {
        // The language is global, and the kids' age test expects "ageEN" without setting one, so a
        // test that switched to Chinese must not leave it behind.
        engine::Application::setCurrentLanguage(engine::LanguageType::ENGLISH);
        // The port is a member and dies with the fixture, so the bridge must let go of the pointer
        // first.
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        QZUtils::resetSoundForTests();
        YQToolbar::resetSharedStateForTests();
        // The last test silences the log for errors it provokes on purpose.
        engine::Log::setEchoToStderr(true);
        EngineTest::TearDown();
    }

    // Looks the survey up afresh among the scene's direct children, so no test holds a pointer to
    // one that has been removed. Null means no survey is open, and the tests use it as that check.
    YQPlayerSurvey* survey() const {
        for (engine::Node* child : scene()->getChildren())
            if (auto* s = dynamic_cast<YQPlayerSurvey*>(child)) return s;
        return nullptr;
    }
    // A press and release on the named button of the open survey.
    void tap(const char* name) {
        engine::Node* button = survey()->getLayout()->getSubNode(name);
        ASSERT_NE(button, nullptr) << name;
        // Half the button's size is its middle in its own coordinates, for example (50, 25) for
        // 100 x 50. Converting to world space takes in the position and scale of its parents.
        const Vec2 p = button->convertToWorldSpace(
            Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        touchBegin(1, p);
        touchEnd(1, p);
        advanceWall(100);
    }
    std::string input() const { return survey()->getLayout()->getSubLabel("age_input_label")->getString(); }
    bool deleteShown() const { return survey()->getLayout()->getSubNode("delete_button")->isVisible(); }
    // Gathers the texts sent under action 43, oldest first. Comparing the whole list also catches
    // an answer that was sent twice.
    std::vector<std::string> analytics() const {
        std::vector<std::string> out;
        for (const InProcessJavaPort::Call& call : port.calls())
            if (call.action == 43) out.push_back(call.text);
        return out;
    }
    bool closeEffectPlayed() const {
        for (int id : engine::AudioEngine::getInstance()->getAudioIds())
            if (engine::AudioEngine::getInstance()->getFile(id).find("half.mp3") != std::string::npos)
                return true;
        return false;
    }
    // A key that was never written reads as false, the same as not answered.
    static bool answered(const char* key) {
        return engine::UserDefault::getInstance()->getBoolForKey(key, false);
    }

    InProcessJavaPort port;
    int done = 0;
    // Captures the fixture, so the count is visible to the test body; it rises for a skipped
    // survey just as for an answered one.
    YQPlayerSurvey::DoneCallback onDone = [this] { ++done; };
};

TEST_F(YQPlayerSurveyTest, GenderIsAskedOnceAndSentInTheLanguageOfTheEngine) {
    struct Case {
        engine::LanguageType language;
        const char* button;
        const char* event;
    };
    const Case cases[] = {
        {engine::LanguageType::ENGLISH, "boy_button", "genderEN,boy"},
        {engine::LanguageType::CHINESE, "girl_button", "genderCN,girl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The first round leaves the flag set, and a set flag makes showGenderDialog skip the
        // survey, so each round must clear it.
        engine::UserDefault::getInstance()->setBoolForKey(YQPlayerSurvey::kGenderKey, false);
        engine::Application::setCurrentLanguage(c.language);
        port.clearCalls();
        done = 0;

        YQPlayerSurvey::showGenderDialog(onDone, nullptr, 50);
        ASSERT_NE(survey(), nullptr) << "on the running scene";
        EXPECT_EQ(survey()->getLocalZOrder(), 50);
        EXPECT_EQ(survey()->getSurveyType(), YQPlayerSurvey::kSurveyGender);
        stepTime(0.6f);
        YQModalDialog* dialog = survey()->getDialog();
        EXPECT_TRUE(dialog->isShown());
        EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 72);
        // The layout's own point (300, 200) has to land on the middle of the window.
        EXPECT_EQ(survey()->getLayout()->convertToWorldSpace(Vec2(300, 200)),
                  Vec2(engine::Director::getInstance()->getWinSize().width / 2,
                       engine::Director::getInstance()->getWinSize().height / 2))
            << "centred";

        tap(c.button);
        // In the first round this is a different answer from the one given, so a leak would show
        // up as a second event "genderEN,girl".
        tap("girl_button");  // a second answer while closing is ignored
        EXPECT_EQ(analytics(), std::vector<std::string>{c.event});
        EXPECT_TRUE(answered(YQPlayerSurvey::kGenderKey));
        engine::UserDefault::resetForTests();  // a relaunch reads the store back from its file
        EXPECT_TRUE(answered(YQPlayerSurvey::kGenderKey)) << "the store's worker wrote the answer";
        EXPECT_TRUE(closeEffectPlayed());
        // Checked before any time is stepped: the caller goes on at the answer and does not wait
        // for the close animation.
        EXPECT_EQ(done, 1);
        stepTime(0.75f);
        EXPECT_EQ(survey(), nullptr) << "the survey leaves with its dialog";

        // Answered: the callback runs at once and nothing is shown.
        YQPlayerSurvey::showGenderDialog(onDone, scene(), 50);
        EXPECT_EQ(done, 2);
        EXPECT_EQ(survey(), nullptr);
        stepFrames(1);
    }
}

TEST_F(YQPlayerSurveyTest, AgeInputTakesTwoDigitsWithoutALeadingZero) {
    // The hint text is fetched from the Java side, so the reply is scripted first; the same text
    // must come back in the hint call below.
    port.scriptReturn(114, "Please tell us your age");
    YQPlayerSurvey::showAgeDialogKids(onDone, nullptr, 50);
    ASSERT_NE(survey(), nullptr);
    EXPECT_EQ(survey()->getSurveyType(), YQPlayerSurvey::kSurveyAgeKids);
    stepTime(0.6f);
    engine::Label* label = survey()->getLayout()->getSubLabel("age_input_label");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 40);
    EXPECT_EQ(input(), "");
    EXPECT_FALSE(deleteShown());

    tap("ok_button");  // nothing typed: the hint, and the survey stays
    EXPECT_EQ(port.calls().back(),
              (InProcessJavaPort::Call{Form::VoidCallback, 7, -1, "Please tell us your age"}));
    tap("number_0");
    EXPECT_EQ(input(), "") << "no leading zero";
    EXPECT_FALSE(deleteShown());
    for (const char* digit : {"number_1", "number_2", "number_3"}) tap(digit);
    EXPECT_EQ(input(), "12") << "two digits at most";
    EXPECT_TRUE(deleteShown());
    // One press clears the whole input, "12" to "", and not just the last digit. The button hides
    // again with nothing left to delete.
    tap("delete_button");
    EXPECT_EQ(input(), "");
    EXPECT_FALSE(deleteShown());
    tap("number_7");
    // Zero is refused as the first digit only: after 7 it gives "70".
    tap("number_0");
    EXPECT_EQ(input(), "70");
    // Typing alone sends nothing and does not call back; that waits for the ok button.
    EXPECT_TRUE(analytics().empty());
    EXPECT_EQ(done, 0);

    tap("ok_button");
    EXPECT_EQ(analytics(), std::vector<std::string>{"ageEN,70"});
    EXPECT_TRUE(answered(YQPlayerSurvey::kAgeKey));
    // Age and gender are remembered under separate keys, so answering one leaves the other open.
    EXPECT_FALSE(answered(YQPlayerSurvey::kGenderKey));
    EXPECT_EQ(done, 1);
    stepTime(0.75f);
    EXPECT_EQ(survey(), nullptr);

    // Either age survey counts: the girls' one is not asked again.
    YQPlayerSurvey::showAgeDialogGirls(onDone, nullptr, 50);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(survey(), nullptr);
}

TEST_F(YQPlayerSurveyTest, TheBackKeyClosesWithoutAnAnswerAndTheCallerGoesOn) {
    engine::Application::setCurrentLanguage(engine::LanguageType::CHINESE);
    YQPlayerSurvey::showAgeDialogGirls(onDone, nullptr, 50);
    stepTime(0.6f);
    // A digit is typed before leaving, so the checks prove that a half-entered age is dropped and
    // not sent.
    tap("number_9");
    advanceWall(1000);
    key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(analytics().empty());
    EXPECT_FALSE(answered(YQPlayerSurvey::kAgeKey)) << "asked again next time";
    stepTime(0.75f);
    EXPECT_EQ(survey(), nullptr);

    // The flag was not set by the back key, so the survey opens a second time. A single digit is
    // accepted as an age, and the event now carries the Chinese form.
    YQPlayerSurvey::showAgeDialogGirls(onDone, nullptr, 50);
    stepTime(0.6f);
    tap("number_8");
    tap("ok_button");
    EXPECT_EQ(analytics(), std::vector<std::string>{"ageCN,8"});
    EXPECT_EQ(done, 2);
    stepTime(0.75f);
}

TEST_F(YQPlayerSurveyTest, AnUnknownTypeOrAMissingLayoutGivesNoSurvey) {
    engine::Log::setEchoToStderr(false);
    EXPECT_EQ(YQPlayerSurvey::showDialog(4, onDone, nullptr, 50), nullptr);
    EXPECT_TRUE(engine::Log::contains("no survey of type 4"));

    // An empty folder as asset root makes the layouts impossible to load; each attempt logs the
    // path it wanted.
    engine::FileUtils::getInstance()->setAssetRoot(testing_support::makeTempDir("qz-no-survey"));
    EXPECT_EQ(YQPlayerSurvey::showDialog(YQPlayerSurvey::kSurveyGender, onDone, nullptr, 50), nullptr);
    EXPECT_TRUE(engine::Log::contains("survey/GenderSurvey.json"));
    YQPlayerSurvey::showAgeDialogKids(onDone, nullptr, 50);
    EXPECT_TRUE(engine::Log::contains("survey/AgeSurveyKids.json"));

    EXPECT_EQ(survey(), nullptr);
    // Unlike an already answered survey, a failed one does not run the callback.
    EXPECT_EQ(done, 0);
}

}  // namespace
