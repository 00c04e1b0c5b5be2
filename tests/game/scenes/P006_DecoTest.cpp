// The wreath: its rules as tables (the list of each stage, the decoration limit), the whole chain
// from the hub through the garland and the wreath back to the hub with the craft, and the scene's
// guards: taps while the wreath is busy, the decoration limit with the undo cell making room, a
// tapped decoration with no flower to sit on, Next while the panel slides; and the flowers'
// skeletons held for the scene.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "game/scenes/P006_Deco.h"
#include "game/shell/DiySaveType.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/ShowDiyDialog.h"
#include "game/shell/Star.h"
#include "game/widgets/DecoFlower.h"
#include "game/widgets/MarkFlower.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

namespace {

TEST(P006DecoRules, EachStageHasItsList) {
    const struct {
        int stage;
        const char* prefix;
        int cells;
    } cases[] = {{P006_Deco::kStageFlowers, "P006_flower_", 8},
                 {P006_Deco::kStageDecorations, "P006_deco_", 12},
                 {P006_Deco::kStageFinished, "", 0},
                 {-1, "", 0}};
    for (const auto& c : cases) {
        const P006_Deco::StageList list = P006_Deco::stageList(c.stage);
        EXPECT_EQ(list.prefix, c.prefix) << c.stage;
        EXPECT_EQ(list.cells, c.cells) << c.stage;
    }
}

TEST(P006DecoRules, AtMostNinetyNineDecorationsTakePart) {
    const struct {
        int count;
        bool accepted;
    } cases[] = {{0, true}, {98, true}, {99, true}, {100, false}, {150, false}};
    for (const auto& c : cases) EXPECT_EQ(P006_Deco::acceptsDecoration(c.count), c.accepted) << c.count;
}

template <class Fixture>
class P006DecoPlay : public Fixture {
  protected:
    P006_Deco* scene() { return dynamic_cast<P006_Deco*>(this->play().scene()); }
    void run(GameNumber number) {
        const testing_support::PlayScript* script = testing_support::PlayScript::find(number);
        ASSERT_NE(script, nullptr);
        script->run(this->play());
        ASSERT_EQ(this->play().failures(), 0);
    }
    void playTheChain() {
        this->launch();
        run(GameP014Main);
        ASSERT_TRUE(this->play().tap("room006"));
        ASSERT_TRUE(this->play().enterScene(GameP006Garland));
        run(GameP006Garland);
        run(GameP006Deco);
        EXPECT_TRUE(this->play().sounds().played("P006:013")) << "a flower";
        EXPECT_TRUE(this->play().sounds().played("P006:016")) << "a decoration";
        GameManager* state = GameManager::getInstance();
        EXPECT_EQ(state->getSavedCraftSum(kDiySaveGarland), 1);
        const std::string file = state->getSavedCraftFileName(kDiySaveGarland, 1);
        EXPECT_EQ(file.rfind("garland_1_", 0), 0u) << file;
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(state->getAtlasSavePath() + file));
        EXPECT_TRUE(this->play().waitUntil(
            [this] { return this->play().template findFirst<ShowDiyDialog>() != nullptr; }, 8.0f,
            "the craft viewer in the hub"));
        EXPECT_TRUE(this->play().waitUntil([] { return !GameManager::getInstance()->isExistGameCommand(); },
                                           8.0f, "the hub's replay"));
        EXPECT_EQ(Star::getTotalStar(), 3) << "five different flowers";
    }
    // The wreath opened from the hub (no garland before it).
    void toWreath() {
        this->launch();
        run(GameP014Main);
        ASSERT_TRUE(Loading::gotoScene(GameP006Deco, nullptr));
        ASSERT_TRUE(this->play().enterScene(GameP006Deco));
        ASSERT_NE(scene(), nullptr);
        ASSERT_NE(scene()->getWreath(), nullptr);
        ASSERT_TRUE(this->play().panelReady(scene()->getPanel()));
    }
};

using P006DecoPlayTest = P006DecoPlay<testing_support::PlayTest>;
using P006DecoWidePlayTest = P006DecoPlay<testing_support::WidePlayTest>;

TEST_F(P006DecoPlayTest, FromTheHubThroughTheGarlandAndTheWreathBackWithTheCraft) {
    playTheChain();
}

TEST_F(P006DecoWidePlayTest, FromTheHubThroughTheGarlandAndTheWreathBackWithTheCraft) {
    playTheChain();
}

TEST_F(P006DecoPlayTest, ASecondLaunchKeepsTheWreathAndTheStars) {
    playTheChain();
    const std::string file = GameManager::getInstance()->getSavedCraftFileName(kDiySaveGarland, 1);
    relaunch();
    ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
    EXPECT_EQ(Star::getTotalStar(), 3);
    EXPECT_EQ(GameManager::getInstance()->getSavedCraftFileName(kDiySaveGarland, 1), file);
}

TEST_F(P006DecoPlayTest, AFlowerTapWhileTheWreathPulsesDoesNothing) {
    toWreath();
    DecoFlower* wreath = scene()->getWreath();
    auto placed = [wreath] {
        int n = 0;
        for (const MarkFlower* place : wreath->getPlaces()) n += place->placed;
        return n;
    };
    ASSERT_TRUE(play().tap(wreath->getBase(), "the wreath's base"));
    ASSERT_EQ(wreath->getBase()->getUserTag(), DecoFlower::kBaseBusy) << "the base pulses after a tap";
    ASSERT_TRUE(play().tap(play().cellIcon(scene()->getPanel(), 1), "flower cell 1"));
    EXPECT_EQ(placed(), 0);
    ASSERT_TRUE(
        play().waitUntil([wreath] { return wreath->getBase()->getUserTag() != DecoFlower::kBaseBusy; }, 2.0f,
                         "the wreath free"));
    ASSERT_TRUE(play().tap(play().cellIcon(scene()->getPanel(), 1), "flower cell 1"));
    EXPECT_EQ(placed(), 1);
}

// The flowers' skeletons read on the workers stay through the releases of unused resources, so a
// tap makes its flower from the cache rather than reading its skeleton on the frame thread.
TEST_F(P006DecoPlayTest, TheFlowersSkeletonsAreHeldForTheScene) {
    toWreath();
    const P006_Deco::StageList flowers = P006_Deco::stageList(P006_Deco::kStageFlowers);
    const auto skeletons = ScrollItem::getPreloadSkeletons(flowers.prefix.c_str(), flowers.cells);
    ASSERT_EQ(skeletons.size(), 8u);
    ASSERT_TRUE(play().waitForPreloads("the flowers' skeletons"));
    QZSkeletonDataCache* cache = QZSkeletonDataCache::getInstance();
    cache->removeUnusedSkeletonData();
    for (const auto& skeleton : skeletons)
        EXPECT_NE(cache->getSkeletonData(skeleton.first.c_str()), nullptr) << skeleton.first;
}

TEST_F(P006DecoPlayTest, AFlowerDraggedOntoAPlaceTakesIt) {
    toWreath();
    DecoFlower* wreath = scene()->getWreath();
    ASSERT_TRUE(
        play().waitUntil([wreath] { return wreath->getBase()->getUserTag() != DecoFlower::kBaseBusy; }, 3.0f,
                         "the wreath free"));
    MarkFlower* place = wreath->getPlaces()[2];
    const engine::Vec2 tip = testing_support::PlayDriver::centreOf(place->tip);
    ASSERT_TRUE(play().dragOut(play().cellIcon(scene()->getPanel(), 3), tip, 0.5f, 0.1f));
    play().wait(0.5f);
    EXPECT_TRUE(place->placed);
    EXPECT_EQ(place->index, 3);
    EXPECT_TRUE(play().sounds().played("P006:013"));
}

// Decorations stop at the limit and the undo cell makes room; a tapped decoration with no flower
// to sit on is refused rather than dropped at a corner.
TEST_F(P006DecoPlayTest, DecorationsStopAtTheLimitAndATapWithNoPlaceIsRefused) {
    toWreath();
    scene()->onClickNextButton(nullptr, nullptr);  // the decorations, on a wreath without flowers
    ASSERT_EQ(scene()->getStage(), P006_Deco::kStageDecorations);
    ScrollLayer* panel = scene()->getPanel();
    ASSERT_TRUE(play().panelReady(panel));
    DecoFlower* wreath = scene()->getWreath();
    engine::Log::clear();
    ASSERT_TRUE(play().tapCell(panel, 1));
    EXPECT_EQ(wreath->getDecoNum(), 0);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
    EXPECT_TRUE(engine::Log::contains("no place on the flowers"));

    wreath->setDecoNum(P006_Deco::kMaxDecorations + 1);
    play().sounds().clear();
    ASSERT_TRUE(play().tapCell(panel, 1));
    EXPECT_EQ(wreath->getDecoNum(), P006_Deco::kMaxDecorations + 1);
    EXPECT_FALSE(play().sounds().played("P006:016"));
    ASSERT_TRUE(play().tapCell(panel, 0));  // the undo cell
    EXPECT_EQ(wreath->getDecoNum(), P006_Deco::kMaxDecorations);
    EXPECT_TRUE(P006_Deco::acceptsDecoration(wreath->getDecoNum()));
}

TEST_F(P006DecoPlayTest, NextWhileThePanelSlidesOnlyClicks) {
    toWreath();
    scene()->onClickNextButton(nullptr, nullptr);
    ASSERT_EQ(scene()->getStage(), P006_Deco::kStageDecorations);
    play().step();
    ASSERT_NE(scene()->getPanel()->getLayerStatus(), kScrollLayerShown);
    play().sounds().clear();
    scene()->onClickNextButton(nullptr, nullptr);
    play().step();
    EXPECT_EQ(scene()->getStage(), P006_Deco::kStageDecorations);
    EXPECT_TRUE(play().sounds().played("Common:button"));
}

}  // namespace
