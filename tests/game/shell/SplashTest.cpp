// The splash's hand-over at 3000 ms (or at once after a slow build) with Java action 14 once, the
// off-screen warm-up of the prepared hub before it, the test menu in place of a hub that is not
// there, the menu's grid and its items, and the start scene opened through the test menu's path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DrawCounter.h"
#include "ShellTestFixture.h"
#include "TestScene.h"
#include "components/YQModalDialog.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileUtilsDelegate.h"
#include "game/shell/PLoader.h"
#include "game/shell/Splash.h"
#include "game/shell/TestGameMenu.h"

namespace {

using engine::Director;
using engine::Vec2;

// The hub: built in `s_buildMs` of wall time, or not at all; with a shown and a hidden counter.
struct Hub {
    static long long s_buildMs;
    static bool s_missing;
    static DrawCounter* s_shown;
    static DrawCounter* s_hidden;
    static engine::Node* create(void* parameter) {
        if (s_missing) return nullptr;
        engine::EngineClock::instance().advanceWall(s_buildMs);
        engine::Node* hub = TestScene<GameP014Main>::createSceneNode(parameter);
        if (hub) {
            s_shown = DrawCounter::create();
            s_hidden = DrawCounter::create();
            s_hidden->setVisible(false);
            hub->addChild(s_shown);
            hub->addChild(s_hidden);
        }
        return hub;
    }
};
long long Hub::s_buildMs = 0;
bool Hub::s_missing = false;
DrawCounter* Hub::s_shown = nullptr;
DrawCounter* Hub::s_hidden = nullptr;

const PLoader g_hub(GameP014Main, Hub::create, nullptr);
const PLoader g_room(GameP002, TestScene<GameP002>::createSceneNode, nullptr);

class SplashTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        Hub::s_buildMs = 0;
        Hub::s_missing = false;
        Hub::s_shown = Hub::s_hidden = nullptr;
        Splash::setStartGameNumber(0);
    }
    void TearDown() override {
        Splash::setStartGameNumber(0);
        ShellTest::TearDown();
    }
    // Runs the splash as the first scene of the launch; the wall time when it started.
    long long runSplash() {
        Director::getInstance()->replaceScene(Splash::createScene());
        stepFrames(1);
        return QZUtils::millisecond();
    }
    engine::Scene* running() const { return Director::getInstance()->getRunningScene(); }
    // The hub layer in the running scene, or null.
    PBase* runningHub() const {
        for (engine::Node* child : running()->getChildren())
            if (auto* base = dynamic_cast<PBase*>(child)) return base;
        return nullptr;
    }
    TestGameMenu* runningMenu() const {
        for (engine::Node* child : running()->getChildren())
            if (auto* dialog = dynamic_cast<YQModalDialog*>(child))
                if (auto* menu = dynamic_cast<TestGameMenu*>(dialog->getContentNode())) return menu;
        return nullptr;
    }
    // Steps until the hub runs; the wall milliseconds since `start` when it did.
    long long switchTime(long long start) {
        for (int i = 0; i < 400 && !runningHub(); ++i) {
            EXPECT_TRUE(sent(14).empty()) << "action 14 only once the hub runs";
            stepFrames(1);
        }
        return QZUtils::millisecond() - start;
    }
};

TEST_F(SplashTest, AQuickHubBuildWaitsForTheThreeSeconds) {
    Hub::s_buildMs = 1000;
    const long long start = runSplash();
    const long long at = switchTime(start);
    ASSERT_NE(runningHub(), nullptr);
    EXPECT_GE(at, 3000);
    EXPECT_LE(at, 3000 + 40);
    EXPECT_EQ(sent(14).size(), 1u);
    stepTime(1.0f);
    EXPECT_EQ(sent(14).size(), 1u) << "sent once";
}

TEST_F(SplashTest, ThePreparedHubIsDrawnOffScreenOnceBeforeTheSwitch) {
    Hub::s_buildMs = 1000;
    const long long start = runSplash();
    stepFrames(90);
    ASSERT_NE(Hub::s_shown, nullptr);
    ASSERT_EQ(runningHub(), nullptr) << "still the splash, 1.5 s after the build";
    // The warm-up drew the shown part once, the hidden one never, and the screen shows nothing yet.
    EXPECT_EQ(Hub::s_shown->draws, 1);
    EXPECT_EQ(Hub::s_shown->drawsBeforeRunning, 1);
    EXPECT_EQ(Hub::s_hidden->draws, 0);
    EXPECT_EQ(running()->getChildrenCount(), 1u);
    switchTime(start);
    ASSERT_NE(runningHub(), nullptr);
    stepFrames(2);
    EXPECT_EQ(Hub::s_shown->drawsBeforeRunning, 1) << "no warm-up after the switch";
    EXPECT_GE(Hub::s_shown->draws, 2) << "drawn on screen once it runs";
}

// Records the font files the main thread reads.
class FontReads : public engine::FileUtilsDelegate {
  public:
    explicit FontReads(std::vector<std::string>* files) : _files(files), _main(std::this_thread::get_id()) {}
    bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override {
        const std::string ext = fullPath.substr(fullPath.find_last_of('.') + 1);
        if ((ext == "ttf" || ext == "fnt") && std::this_thread::get_id() == _main)
            _files->push_back(fullPath.substr(fullPath.rfind('/') + 1));
        return engine::FileUtils::readFileFromDisk(fullPath, out);
    }

  private:
    std::vector<std::string>* _files;
    std::thread::id _main;
};

// Every scene's star counter has a TrueType place-holder label and a bitmap-font number: the
// splash, made at the launch, reads and opens those fonts, so the hub's build in a splash frame
// reads no font file.
TEST_F(SplashTest, TheLaunchReadsTheStarCountersFontsBeforeTheBuild) {
    engine::Scene* splash = Splash::createScene();
    std::vector<std::string> inBuild;
    engine::FileUtils::setDelegate(std::make_unique<FontReads>(&inBuild));
    Director::getInstance()->replaceScene(splash);
    stepFrames(2);
    engine::FileUtils::setDelegate(nullptr);
    ASSERT_NE(Hub::s_shown, nullptr) << "the hub was built";
    EXPECT_EQ(inBuild, std::vector<std::string>{});
}

TEST_F(SplashTest, ASlowHubBuildSwitchesAtOnce) {
    Hub::s_buildMs = 3500;
    const long long start = runSplash();
    const long long at = switchTime(start);
    ASSERT_NE(runningHub(), nullptr);
    EXPECT_LE(at, 3500 + 40) << "no wait after a build longer than the splash";
    EXPECT_EQ(sent(14).size(), 1u);
}

TEST_F(SplashTest, WithoutAHubTheTestMenuComesFirst) {
    Hub::s_missing = true;
    runSplash();
    stepTime(3.1f);
    TestGameMenu* menu = runningMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(runningHub(), nullptr);
    EXPECT_EQ(sent(14).size(), 1u);
}

TEST_F(SplashTest, TheTestMenuGridAndItsItems) {
    TestGameMenu::show();
    stepTime(0.6f);
    TestGameMenu* menu = runningMenu();
    ASSERT_NE(menu, nullptr);
    const engine::Size win = Director::getInstance()->getWinSize();
    const float x0 = (win.width - 1000) / 2 + 125, y0 = win.height - (win.height - 480) / 2;
    for (int i : {1, 4, 5, 24, 30}) {
        SCOPED_TRACE(i);
        engine::Node* item = menu->getItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getPosition(), Vec2(x0 + ((i - 1) % 4) * 250.0f, y0 - ((i - 1) / 4) * 60.0f));
        auto* label = dynamic_cast<engine::Label*>(item->getChildren().front());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), Common::getGameName(static_cast<GameNumber>(i)));
    }
    EXPECT_EQ(menu->getItem(0)->getPosition(), Vec2(win.width / 2, y0 - 7 * 60.0f - 100)) << "Back";
    auto centre = [](engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    };

    // An unregistered entry does nothing; a registered one opens through the curtain.
    tap(centre(menu->getItem(25)));
    EXPECT_FALSE(Loading::s_isLoading);
    tap(centre(menu->getItem(9)));
    EXPECT_FALSE(Loading::s_isLoading) << "P006Garland is not registered here";
    tap(centre(menu->getItem(2)));
    EXPECT_TRUE(Loading::s_isLoading);
    stepTime(1.7f);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(runningMenu(), nullptr) << "the curtain took the menu away with the old scene";
    ASSERT_NE(runningHub(), nullptr);
    EXPECT_EQ(runningHub()->getGameNumber(), GameP002);

    // Back closes the menu.
    TestGameMenu::show();
    stepTime(0.6f);
    tap(centre(runningMenu()->getItem(0)));
    stepTime(0.8f);
    EXPECT_EQ(runningMenu(), nullptr);
}

TEST_F(SplashTest, TheStartSceneOpensThroughTheTestMenusPath) {
    Hub::s_missing = true;
    Splash::setStartGameNumber(GameP002);
    runSplash();
    stepTime(3.1f);
    EXPECT_TRUE(Loading::s_isLoading) << "the change to the start scene runs";
    stepTime(1.7f);
    ASSERT_NE(runningHub(), nullptr);
    EXPECT_EQ(runningHub()->getGameNumber(), GameP002);

    // An unregistered start number is logged and leaves the test menu.
    engine::Log::clear();
    Splash::setStartGameNumber(21);
    runSplash();
    stepTime(3.1f);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_TRUE(engine::Log::contains("no scene registered for game number 21"));
    EXPECT_NE(runningMenu(), nullptr);
}

}  // namespace
