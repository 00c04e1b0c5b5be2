// Start-up and sessions on the virtual clock with the in-process Java side: the launch sequence on
// several screen shapes, the store-channel switches, the 30000 ms session rule and the session
// timers, and the small advertisement and sign-in services of Common.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLContextAttrs.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/AppShell.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/EngineFixture.h"

namespace {

using engine::Director;
using engine::InProcessJavaPort;

// The splash stands in as a plain scene with a name the tests look for.
engine::Scene* createTestSplash() {
    engine::Scene* scene = engine::Scene::create();
    scene->setName("testSplash");
    return scene;
}
// Fills the splash slot while globals are initialised, before a test body runs, so launch() has a
// first scene to enter. The slot refuses later registrations, as
// SplashSlotKeepsTheFirstRegistration checks.
const bool g_splashRegistered = PLoader::registerSplash(createTestSplash);

const char* const kRateMessage = "If you like this game please rate it to keep free updates coming. Thanks!";

// Each test gets its own port, which records requests to the Java side and gives back scripted
// answers. A test starts the application with launch(), moves time on, then reads the recorded
// texts through sent().
class AppShellTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();  // never released: created before the fixture counts objects
        EngineTest::SetUp();
        // The bridge, services, click debounce and sounds are process-wide state, so they are put
        // back here; otherwise an earlier test's channel or debounce time could change what this
        // one sees.
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        QZUtils::resetClickDebounce();
        QZUtils::resetSoundForTests();
        Common::sound.reset();
        engine::JavaBridge::setPort(&port);
    }
    void TearDown() override {
        // The application goes first, while the port and the engine it may use in its destructor
        // are still there. The port must be detached before the fixture dies, because the bridge
        // was given the address of one of its members.
        app.reset();
        Common::sound.reset();
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        EngineTest::TearDown();
    }

    // Looked up afresh on each call, because a test may take the view away and a launch may then
    // create another.
    static engine::GLView* view() { return Director::getInstance()->getOpenGLView(); }

    // Sets the frame size before the application exists, so that start-up sees the wanted screen
    // shape. With no view the two sizes go unused and start-up has to make its own window. Call
    // app.reset() before launching again: the assignment below builds the new AppShell before it
    // destroys the old one, so two would exist for a moment.
    void launch(float frameWidth = 1363, float frameHeight = 768) {
        if (view()) view()->setFrameSize(frameWidth, frameHeight);
        app = std::make_unique<AppShell>();
        EXPECT_TRUE(app->applicationDidFinishLaunching());
        stepFrames(1);  // the first scene enters
    }

    // The recorded requests with `action`.
    std::vector<std::string> sent(int action) const {
        // Texts come back in the order they were sent, counted from the last port.clearCalls().
        // Comparing the whole vector therefore also checks that no extra request went out.
        std::vector<std::string> texts;
        for (const auto& call : port.calls()) {
            if (call.action == action) texts.push_back(call.text);
        }
        return texts;
    }

    // Declared before app, so it is destroyed after it even without the explicit reset in
    // TearDown.
    InProcessJavaPort port;
    std::unique_ptr<AppShell> app;
};

TEST_F(AppShellTest, LaunchOnScreenShapes) {
    const struct {
        float width, height;
        bool wide;
        // The height is fixed at 768, so the visible width is width * 768 / height, and the scale
        // is that width over 1363. 1024x768 gives 1024 / 1363, about 0.751; 1920x1080 gives
        // 1365.33 / 1363, about 1.0017, which the 1e-4 tolerance still tells apart from 1. For
        // 2160x1080 the same sum would give 1536 / 1363, about 1.13, but a wide screen is expected
        // to stay at 1.
        float scaleWidth;
    } cases[] = {
        {1024, 768, false, 1024.0f / 1363.0f},
        {1920, 1080, false, (1920.0f * 768.0f / 1080.0f) / 1363.0f},
        {2160, 1080, true, 1.0f},
        {2436, 1125, true, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        launch(c.width, c.height);
        EXPECT_EQ(view()->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
        EXPECT_FLOAT_EQ(Director::getInstance()->getVisibleSize().height, 768.0f);
        EXPECT_EQ(Common::isWideScreenDevice(), c.wide);
        EXPECT_NEAR(TO_SCALE_WIDTH, c.scaleWidth, 1e-4f);
        EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 1.0f);
        app.reset();
    }
}

TEST_F(AppShellTest, LaunchSetsLanguageFrameLoopAndRunsTheSplash) {
    // Cleared first so that the target line looked for below can only come from this launch.
    engine::Log::clear();
    launch();
    Director* director = Director::getInstance();
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getRunningScene()->getName(), "testSplash");
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(QZUtils::isStarted());
    // The default of -1 keeps a missing key from passing as the stored value 1.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("LanguageType", -1), 1);
    const auto paths = engine::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_TRUE(QZUtils::endWith(paths.front(), "zh-cn/")) << paths.front();
    EXPECT_TRUE(engine::Log::contains("applicationDidFinishLaunching: -- APP TARGET Google --", "QZUtils"));
    // The shared sound groups are registered with the effect registry.
    EXPECT_NE(Common::sound.findConParam("Common:008"), nullptr);
    EXPECT_NE(Common::sound.findConParam("Home:002"), nullptr);
    EXPECT_GE(QZUtils::getEffectIndexByKey("Home_002"), 0);
    EXPECT_EQ(Common::sound.findConParam("P001:001"), nullptr);

    // Every launch puts the Chinese folder back in front.
    engine::FileUtils::getInstance()->addSearchPath("other/", true);
    // The old application is destroyed before the second launch; the search paths outlive it, so
    // "other/" is still in the list when start-up runs again.
    app.reset();
    launch();
    EXPECT_TRUE(QZUtils::endWith(engine::FileUtils::getInstance()->getSearchPaths().front(), "zh-cn/"));
}

TEST_F(AppShellTest, LaunchWithoutViewCreatesTheGameWindow) {
    // Without a view, launch() skips setFrameSize, so the title and scale checked below come from
    // the window that start-up makes itself.
    Director::getInstance()->setOpenGLView(nullptr);
    launch();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->getTitle(), "Tavimo Game");
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, 1.0f);
}

TEST_F(AppShellTest, SplashSlotKeepsTheFirstRegistration) {
    EXPECT_TRUE(g_splashRegistered);
    // Had this creator been accepted, later launches in the same process would get a null splash
    // scene.
    EXPECT_FALSE(PLoader::registerSplash([]() -> engine::Scene* { return nullptr; }));
    EXPECT_FALSE(PLoader::registerSplash(nullptr));
    EXPECT_EQ(PLoader::getSplashCreator(), &createTestSplash);
}

TEST_F(AppShellTest, AppInitHookMakesTheApplicationAndContextAttributes) {
    engine::Log::clear();
    // createAppShell() hands over a raw pointer that this test owns. The fixture's app stays null,
    // so TearDown has no application to destroy.
    std::unique_ptr<AppShell> shell(createAppShell());
    EXPECT_EQ(engine::Application::getInstance(), shell.get());
    EXPECT_EQ(shell->getBackgroundTime(), 0);
    EXPECT_FALSE(engine::Log::lines().empty());
    // Looks at the last line only, so the "main" line must be the final thing logged while the
    // application is made.
    EXPECT_EQ(engine::Log::lines().back().tag, "main");

    shell->initGLContextAttrs();
    const engine::GLContextAttrs& a = engine::GLContextAttrs::get();
    EXPECT_EQ(a.redBits, 8);
    EXPECT_EQ(a.greenBits, 8);
    EXPECT_EQ(a.blueBits, 8);
    EXPECT_EQ(a.alphaBits, 8);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
}

TEST_F(AppShellTest, StoreChannelSwitchesAdvertisementsOff) {
    const struct {
        const char* channel;
        bool adsOff;
    } cases[] = {
        {"Ardent_Wave", true}, {"8052", true}, {"Vantor_Kiosk", false}, {"Google", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // Services are reset inside the loop because SetUp runs once for all five channels; the
        // previous channel's switch must not carry over. The answer to request 78 has to be
        // scripted before launch(), since the switch is checked straight after it.
        QZUtils::resetServicesForTests();
        port.clearScript();
        port.scriptReturn(78, c.channel);
        launch();
        EXPECT_EQ(QZUtils::isAdsDisabled(), c.adsOff);
        // Drops what the launch itself sent, so the counts of 0 or 1 belong to the two calls
        // below.
        port.clearCalls();
        Common::showAds();
        Common::showChartBoost(QZChartboostLocationStartup, false, false);
        EXPECT_EQ(sent(12).size(), c.adsOff ? 0u : 1u);
        EXPECT_EQ(sent(31).size(), c.adsOff ? 0u : 1u);
        app.reset();
    }
}

TEST_F(AppShellTest, StartTimerRefreshesMoreGamesAndRatingTwoSecondsAfterLaunch) {
    launch();
    port.clearCalls();
    // 1.95 s and then 0.1 s more bracket the two-second mark: nothing at 1.95, both requests by
    // 2.05.
    stepTime(1.95f);
    EXPECT_TRUE(sent(21).empty());
    stepTime(0.1f);
    const std::string appId = Common::getSetting("Google:THIS_APP_ID");
    const std::string storeUrl = Common::getSetting("Google:THIS_APP_STORE_URL");
    // An empty id would weaken the ending check below to a bare trailing comma, so the settings
    // are checked first.
    ASSERT_FALSE(appId.empty());
    ASSERT_FALSE(storeUrl.empty());
    const auto more = sent(21);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].substr(0, 1), ",");  // the empty text leads
    EXPECT_TRUE(QZUtils::endWith(more[0], ("," + appId).c_str())) << more[0];
    const auto rating = sent(22);
    ASSERT_EQ(rating.size(), 1u);
    EXPECT_NE(rating[0].find(std::string(kRateMessage) + "," + storeUrl), std::string::npos) << rating[0];
    stepTime(5.0f);  // once per launch
    EXPECT_EQ(sent(21).size(), 1u);
    EXPECT_EQ(sent(22).size(), 1u);
}

TEST_F(AppShellTest, KioskChannelTimersDoNothing) {
    port.scriptReturn(78, "Vantor_Kiosk");
    launch();
    app->applicationDidEnterBackground();
    // 60000 ms is twice the session limit, so this return counts as a new session. The 3 s that
    // follow would cover both the launch timer and the session timer, yet neither request 21 nor
    // 22 may appear.
    advanceWall(60000);
    app->applicationWillEnterForeground();
    stepTime(3.0f);
    EXPECT_TRUE(sent(21).empty());
    EXPECT_TRUE(sent(22).empty());
    EXPECT_EQ(sent(31), std::vector<std::string>{"2"});  // the resume interstitial still runs
}

TEST_F(AppShellTest, SessionRuleOnReturningToTheForeground) {
    const struct {
        long long away;
        // The limit itself starts a new session: 29999 ms resumes the old one, 30000 ms does not.
        // A negative time away, as when the clock was set back, counts as a short absence.
        bool newSession;
    } cases[] = {{29999, false}, {30000, true}, {120000, true}, {0, false}, {-5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        launch();
        // Left pending, the launch timer would send its own 21 and 22 during the checks below and
        // look like a new session's.
        stepTime(2.5f);  // the launch timer is done
        port.clearCalls();
        engine::Log::clear();
        const int music = QZUtils::playBackgroundMusic("sound/BGM_001.mp3", 1.0f);
        ASSERT_GE(music, 0);
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();

        app->applicationDidEnterBackground();
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        EXPECT_EQ(audio->getState(music), engine::AudioEngine::AudioState::PAUSED);
        EXPECT_EQ(app->getBackgroundTime(), QZUtils::millisecond());
        advanceWall(c.away);
        app->applicationWillEnterForeground();
        EXPECT_TRUE(Director::getInstance()->isAnimating());
        EXPECT_EQ(audio->getState(music), engine::AudioEngine::AudioState::PLAYING);

        // The log line and the new session exclude each other: the line must be there for a short
        // absence and missing for a long one.
        EXPECT_EQ(engine::Log::contains("applicationWillEnterForeground: session resume less than: 30000"),
                  !c.newSession);
        EXPECT_EQ(sent(31), c.newSession ? std::vector<std::string>{"2"} : std::vector<std::string>{});
        // The two-second wait starts again from the return to the foreground, so the same bracket
        // of 1.95 s and 2.05 s applies here.
        stepTime(1.95f);
        EXPECT_TRUE(sent(22).empty());
        stepTime(0.1f);
        EXPECT_EQ(sent(21).size(), c.newSession ? 1u : 0u);
        EXPECT_EQ(sent(22).size(), c.newSession ? 1u : 0u);
        QZUtils::stopBackgroundMusic();
        app.reset();
    }
}

TEST_F(AppShellTest, DestroyedApplicationLeavesNoTimerBehind) {
    launch();
    app.reset();
    port.clearCalls();
    // Runs past the two-second mark at which the start timer would have fired, so a timer that
    // outlived its application would show up as a request 21.
    stepTime(3.0f);
    EXPECT_TRUE(sent(21).empty());
}

TEST_F(AppShellTest, CommonAdvertisementAndSignInRequests) {
    launch();  // starts the bridge, which the banner needs
    port.clearCalls();
    // Scripted before getAdsSize() asks for it: the text "{320,50}" must come back as a width of
    // 320 and a height of 50.
    port.scriptReturn(102, "{320,50}");
    Common::showAds();
    Common::showVantorSignInButton();
    Common::hideVantorSignInButton();
    Common::showChartBoost(QZChartboostLocationPhoto, false, false);
    const engine::Size size = Common::getAdsSize();
    EXPECT_FLOAT_EQ(size.width, 320);
    EXPECT_FLOAT_EQ(size.height, 50);

    const std::string adId = Common::getSetting("Google:GOOGLE_ADS_ID");
    ASSERT_FALSE(adId.empty());
    // The advertisement id from the settings is the sixth of eight comma-separated fields.
    EXPECT_EQ(sent(12), std::vector<std::string>{"5,-2,-2,0,0," + adId + ",0,0"});
    EXPECT_EQ(sent(115), std::vector<std::string>{""});
    EXPECT_EQ(sent(116), std::vector<std::string>{""});
    EXPECT_EQ(sent(31), std::vector<std::string>{"0"});
    EXPECT_EQ(sent(102), std::vector<std::string>{"5"});

    // The play-button interstitial: nothing on the installation's very first play, then forced
    // once the framework's 3 s debounce has passed.
    port.clearCalls();
    Common::showChartBoostOnPlayButton(false);
    EXPECT_TRUE(sent(31).empty());
    // 3100 ms clears the 3 s debounce, so the second press is judged on its own. The single "1"
    // expected afterwards also shows that the first press sent nothing late.
    advanceWall(3100);
    Common::showChartBoostOnPlayButton(false);
    EXPECT_EQ(sent(31), std::vector<std::string>{"1"});

    // A missing setting gives an empty string and leaves its key in the log; clearing first ties
    // that line to this lookup.
    engine::Log::clear();
    EXPECT_EQ(Common::getSetting("Google:NO_SUCH_SETTING"), "");
    EXPECT_TRUE(engine::Log::contains("Google:NO_SUCH_SETTING"));
}

}  // namespace
