// The dream catcher: its rules as tables (the list of each stage, when Next may move on, the idle
// voice's count), and the play-through from the launch: the hub, room 2, the four stages, the
// star dialog that saves the craft, and the hub replaying the stars and showing the craft, at both
// window shapes; a second launch keeps both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/nodes/QZButton.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P002.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/DiySaveType.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/ShowDiyDialog.h"
#include "game/shell/Star.h"
#include "game/widgets/CircleLayer.h"
#include "game/widgets/DecoLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

TEST(P002Rules, EachStageHasItsList) {
    const struct {
        int stage, style;
        const char* prefix;
        int cells;
    } cases[] = {
        {P002::kStageHoop, 5, "P002_circle_", 8},   {P002::kStageColour, 0, "P002_color_", 3},
        {P002::kStageColour, 3, "P002_color3_", 3}, {P002::kStageColour, 7, "P002_color7_", 3},
        {P002::kStageDrops, 2, "P002_drop_", 26},   {P002::kStageOrnaments, 2, "P002_deco_", 11},
        {P002::kStageOrnaments + 1, 0, "", 0},      {-1, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + "/" + std::to_string(c.style));
        const P002::StageList list = P002::stageList(c.stage, c.style);
        EXPECT_EQ(list.prefix, c.prefix);
        EXPECT_EQ(list.cells, c.cells);
    }
}

TEST(P002Rules, NextMovesOnOnlyWhileThePanelStandsStill) {
    const struct {
        ScrollLayerStatus status;
        bool allowed;
    } cases[] = {{kScrollLayerShowing, false},
                 {kScrollLayerShown, true},
                 {kScrollLayerHiding, false},
                 {kScrollLayerHidden, true},
                 {kScrollLayerRebuilding, false}};
    for (const auto& c : cases) EXPECT_EQ(P002::panelAllowsNext(c.status), c.allowed) << c.status;
}

TEST(P002Rules, TheIdleVoiceIsDueAtSevenSecondsAndPastThem) {
    const struct {
        float seconds;
        bool due;
    } cases[] = {{0, false}, {6, false}, {6.9f, false}, {7, true}, {8, true}, {30, true}};
    for (const auto& c : cases) EXPECT_EQ(P002::isIdleVoiceDue(c.seconds), c.due) << c.seconds;
}

template <class Fixture>
class P002Play : public Fixture {
  protected:
    P002* scene() { return dynamic_cast<P002*>(this->play().scene()); }

    void toHub() {
        this->launch();
        const testing_support::PlayScript* hub = testing_support::PlayScript::find(GameP014Main);
        ASSERT_NE(hub, nullptr);
        hub->run(this->play());
        ASSERT_EQ(this->play().failures(), 0);
    }
    void toDreamCatcher() {
        toHub();
        ASSERT_TRUE(this->play().tap("room002"));
        ASSERT_TRUE(this->play().enterScene(GameP002));
        ASSERT_NE(scene(), nullptr);
        ASSERT_NE(scene()->getPanel(), nullptr);
        ASSERT_NE(scene()->getCircleLayer(), nullptr);
    }
    void runScript() {
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP002);
        ASSERT_NE(script, nullptr);
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0);
    }

    // The whole chain: the stars and the craft arrive in the hub.
    void playToHubWithTheCraft() {
        toDreamCatcher();
        runScript();
        EXPECT_TRUE(this->play().sounds().played("P002:011")) << "the intro's end";
        EXPECT_TRUE(this->play().sounds().played("P002:007")) << "the hoop";
        EXPECT_TRUE(this->play().sounds().played("P002:008")) << "the drops";
        EXPECT_TRUE(this->play().sounds().played("P002:013")) << "the ornament stage";
        GameManager* state = GameManager::getInstance();
        EXPECT_EQ(state->getSavedCraftSum(kDiySaveDreamCatcher), 1);
        const std::string file = state->getSavedCraftFileName(kDiySaveDreamCatcher, 1);
        EXPECT_EQ(file.rfind("dream_1_", 0), 0u) << file;
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(state->getAtlasSavePath() + file));
        // The hub replays the stars, then shows the craft in its viewer.
        ShowDiyDialog* viewer = nullptr;
        EXPECT_TRUE(this->play().waitUntil(
            [this, &viewer] {
                return (viewer = this->play().template findFirst<ShowDiyDialog>()) != nullptr;
            },
            8.0f, "the craft viewer in the hub"));
        EXPECT_TRUE(this->play().waitUntil([] { return !GameManager::getInstance()->isExistGameCommand(); },
                                           8.0f, "the hub's replay"));
        EXPECT_EQ(Star::getTotalStar(), 2) << "three drops and one ornament give two stars";
    }
};

using P002PlayTest = P002Play<testing_support::PlayTest>;
using P002WidePlayTest = P002Play<testing_support::WidePlayTest>;

TEST_F(P002PlayTest, FromTheHubThroughTheFourStagesAndBackWithTheCraft) {
    playToHubWithTheCraft();
}

TEST_F(P002WidePlayTest, FromTheHubThroughTheFourStagesAndBackWithTheCraft) {
    playToHubWithTheCraft();
}

TEST_F(P002PlayTest, ASecondLaunchKeepsTheCraftAndTheStars) {
    playToHubWithTheCraft();
    const std::string file = GameManager::getInstance()->getSavedCraftFileName(kDiySaveDreamCatcher, 1);
    relaunch();
    ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
    EXPECT_EQ(Star::getTotalStar(), 2);
    EXPECT_EQ(GameManager::getInstance()->getSavedCraftFileName(kDiySaveDreamCatcher, 1), file);
    EXPECT_EQ(GameManager::getInstance()->getSavedCraftSum(kDiySaveDreamCatcher), 1);
}

// Next while the panel slides only clicks; after the hoop's Next the button rests 2 s while the
// colours come in, and the colour list follows the hoop chosen.
TEST_F(P002PlayTest, NextWaitsForThePanelAndRestsAfterTheHoop) {
    toDreamCatcher();
    ASSERT_TRUE(play().skipTalk());
    ASSERT_TRUE(
        play().waitUntil([this] { return scene()->getPanel()->getLayerStatus() == kScrollLayerShowing; },
                         2.0f, "the panel sliding in"));
    play().sounds().clear();
    scene()->onClickNextButton(nullptr, nullptr);
    play().step();
    EXPECT_EQ(scene()->getStage(), P002::kStageHoop);
    EXPECT_TRUE(play().sounds().played("Common:button"));

    ASSERT_TRUE(play().tapCell(scene()->getPanel(), 3));
    EXPECT_EQ(scene()->getCircleLayer()->getCurrentIndex(), 3);
    ASSERT_TRUE(play().tapNext());
    EXPECT_EQ(scene()->getStage(), P002::kStageColour);
    EXPECT_FALSE(scene()->getNextButton()->isEnabled());
    play().wait(1.9f);
    EXPECT_FALSE(scene()->getNextButton()->isEnabled());
    play().wait(0.2f);
    EXPECT_TRUE(scene()->getNextButton()->isEnabled());
    ASSERT_TRUE(play().panelReady(scene()->getPanel()));
    auto* first = dynamic_cast<ScrollItem*>(scene()->getPanel()->getItemFromIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getScrollItemKey(), "P002_color3_001");
}

// The pictures the play shows are read ahead: the intro's end starts the background snow, and the
// taps of the first stages (the hoop with the Next button's first flash, its colour, the drops with
// the progress bar's first stars) decode no picture on the frame thread.
TEST_F(P002PlayTest, TheFirstStagesTapsDecodeNoPicture) {
    toDreamCatcher();
    ASSERT_TRUE(play().skipTalk());
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // Past the release of unused pictures that follows the talk, and the later pictures read.
    play().wait(2.5f);
    ASSERT_TRUE(play().waitForPreloads("the later pictures", 10));
    EXPECT_NE(play().findFirst<engine::ParticleSystem>(), nullptr) << "the background snow";
    auto decodes = [this, cache](const std::function<bool()>& tap, const char* what) {
        const size_t before = cache->getTextureCount();
        ASSERT_TRUE(tap()) << what;
        play().wait(0.8f);
        EXPECT_EQ(cache->getTextureCount(), before) << what << " decoded a picture";
    };
    ScrollLayer* panel = scene()->getPanel();
    decodes([&] { return play().tapCell(panel, 0); }, "the hoop");
    ASSERT_TRUE(play().tapNextSettled());
    ASSERT_TRUE(play().panelReady(panel));
    decodes([&] { return play().tapCell(panel, 0); }, "its colour");
    ASSERT_TRUE(play().tapNextSettled());
    ASSERT_TRUE(play().panelReady(panel));
    for (int cell = 0; cell < 3; ++cell) decodes([&] { return play().tapCell(panel, cell); }, "a drop");
    EXPECT_GE(scene()->getProgressStarNum(), 2);
}

// A hoop dragged out of the list and let go over the hoop takes its place, as a tapped one does;
// let go elsewhere it flies back and nothing changes.
TEST_F(P002PlayTest, AHoopDraggedOntoTheHoopTakesItsPlace) {
    toDreamCatcher();
    ASSERT_TRUE(play().skipTalk());
    ScrollLayer* panel = scene()->getPanel();
    ASSERT_TRUE(play().panelReady(panel));
    CircleLayer* circle = scene()->getCircleLayer();
    ASSERT_TRUE(play().dragOut(play().cellIcon(panel, 4), engine::Vec2(100, 100), 0.5f, 0.1f));
    play().wait(0.6f);
    EXPECT_EQ(circle->getCurrentIndex(), 0) << "let go off the hoop";
    const engine::Vec2 hoop = testing_support::PlayDriver::centreOf(circle->getCurrentCircle());
    ASSERT_TRUE(play().dragOut(play().cellIcon(panel, 2), hoop, 0.5f, 0.1f));
    play().wait(0.5f);
    EXPECT_EQ(circle->getCurrentIndex(), 2);
    EXPECT_TRUE(play().sounds().played("P002:007"));
    EXPECT_EQ(circle->getCurrentCircle()->getParent(), circle->getCurrentDeco()->getLayer());
}

// The ornament stage's idle voice: every 7 s, counted afresh by each ornament stage (a count left
// past the mark by an earlier scene neither silences nor hurries it), stopped by the star dialog.
TEST_F(P002PlayTest, TheIdleVoiceSpeaksEverySevenSecondsOfTheOrnamentStage) {
    toDreamCatcher();
    ASSERT_TRUE(play().skipTalk());
    ScrollLayer* panel = scene()->getPanel();
    ASSERT_TRUE(play().tapCell(panel, 0));
    ASSERT_TRUE(play().tapNext());
    ASSERT_TRUE(play().tapCell(panel, 0));
    ASSERT_TRUE(play().tapNext());
    for (int cell = 0; cell < 3; ++cell) ASSERT_TRUE(play().tapCell(panel, cell));
    play().sounds().clear();
    ASSERT_TRUE(play().tapNextSettled());
    ASSERT_EQ(scene()->getStage(), P002::kStageOrnaments);
    EXPECT_EQ(P002::getIdleSeconds(), 0);
    play().wait(6.5f);
    EXPECT_FALSE(play().sounds().played(P002::kIdleVoice));
    play().wait(1.0f);
    EXPECT_EQ(play().sounds().count(P002::kIdleVoice), 1);
    play().wait(7.0f);
    EXPECT_EQ(play().sounds().count(P002::kIdleVoice), 2);

    ASSERT_TRUE(play().tapCell(panel, 1));
    ASSERT_TRUE(play().tapNextSettled());
    play().sounds().clear();
    play().wait(8.0f);
    EXPECT_FALSE(play().sounds().played(P002::kIdleVoice)) << "the star dialog stops the voice";
}

// A stored craft name that leaves the writable folder is never deleted when its slot comes round
// again: the new craft takes the slot and the outside file stays.
TEST_F(P002PlayTest, AStoredCraftNameOutsideTheFolderIsNotDeleted) {
    const std::string outside = "qz-p002-outside-" + std::to_string(::getpid()) + ".png";
    const std::string victim = writablePath() + "../" + outside;
    std::ofstream(victim, std::ios::binary) << "not the game's";
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey(GameManager::savedCraftKey(kDiySaveDreamCatcher, 1).c_str(), "../" + outside);
    store->setIntegerForKey(GameManager::savedCraftSumKey(kDiySaveDreamCatcher).c_str(), 6);
    store->flush();
    toDreamCatcher();
    runScript();
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(victim));
    const std::string file = GameManager::getInstance()->getSavedCraftFileName(kDiySaveDreamCatcher, 1);
    EXPECT_EQ(file.rfind("dream_7_", 0), 0u) << file;
    std::remove(victim.c_str());
}

}  // namespace
