// The garland over a stand-in layout: four cuttable leaves (slots leaf001, leaf003, leaf004 and
// c3; leaf002 is never one), scissors dragged over them with injected touches, one cut per cut
// animation, the scissors rising and sinking, the finishing swipe and the hand-over to the wreath
// scene with its star command, on the virtual clock.

#include <gtest/gtest.h>

#include <string>

#include "RecordingScene.h"
#include "WidgetsTest.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSaveStarCommand.h"
#include "game/shell/Loading.h"
#include "game/widgets/GarlandLayer.h"
#include "game/widgets/GestureSprite.h"
#include "game/widgets/MarkLeaf.h"
#include "game/widgets/Scissor.h"

using namespace engine;

namespace {

class GarlandTest : public widgets_test::WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        Loading::s_isLoading = false;
        host = RecordingScene::create();
        scene()->addChild(host);
        layout = QZLayerJson::create("fixtures/widgets/garland.json");
        ASSERT_NE(layout, nullptr);
        host->addChild(layout);
        garland = GarlandLayer::create(layout, host);
        ASSERT_NE(garland, nullptr);
        host->addChild(garland, 9999);
        scissor = Scissor::create(layout, garland);
        ASSERT_NE(scissor, nullptr);
        host->addChild(scissor);
        garland->setScissor(scissor);
        stepTime(1);
    }
    void TearDown() override {
        GameManager::resetForTests();
        Loading::s_isLoading = false;
        WidgetsTest::TearDown();
    }

    int fallingLeaves() const {
        int n = 0;
        for (Node* child : layout->getChildren())
            if (auto* sprite = dynamic_cast<QZSprite*>(child))
                n += sprite->getSpriteFileName().find("p006/leaf0") != std::string::npos;
        return n;
    }
    // The scissors come up (400 points over 0.5 s), pulse and become usable.
    void raiseScissors() {
        scissor->setStaticCutVisible(true, 0);
        stepTime(1.8f);
    }
    // The scissors' will-move-to test runs before they move: a second move at the point tests there.
    void dragTo(const Vec2& point) {
        touchMove(1, point);
        touchMove(1, point + Vec2(0, 1));
    }
    bool swipeOn() const { return garland->getArrow()->getTouchListener()->isEnabled(); }

    RecordingScene* host = nullptr;
    QZLayerJson* layout = nullptr;
    GarlandLayer* garland = nullptr;
    Scissor* scissor = nullptr;
};

TEST_F(GarlandTest, LeavesComeFromTheSlotsWithTheirTouchNodes) {
    const auto& leaves = garland->getLeaves();
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves[0]->name, "leaf001");
    EXPECT_EQ(leaves[1]->name, "leaf003") << "leaf 2 is never a leaf to cut";
    EXPECT_EQ(leaves[3]->name, "c3");
    EXPECT_EQ(leaves[1]->node, layout->getSubNode("touch003"));
    EXPECT_EQ(leaves[3]->node, layout->getSubNode("touch009"));
    EXPECT_NEAR(leaves[1]->angle, -20, 0.01);
    EXPECT_NEAR(leaves[3]->angle, 30, 0.01) << "c3: its bone alone";
    EXPECT_NEAR(leaves[1]->x, 600, 0.5);
    EXPECT_EQ(leaves[0]->cutsLeft, 1);
    EXPECT_FALSE(swipeOn());
    EXPECT_FALSE(layout->getSubNode("arrow")->isVisible());
    EXPECT_EQ(GarlandLayer::create(QZLayerJson::create("fixtures/widgets/dreamcatcher_one.json"), host),
              nullptr);
}

TEST_F(GarlandTest, ScissorsCutOneLeafPerCutAndSinkAfterTheLast) {
    raiseScissors();
    QZSkeletonAnimation* cut = scissor->getCut();
    EXPECT_EQ(cut->getSavedPosition(), Vec2(300, 500));
    EXPECT_TRUE(garland->getLeaves().size() == 4u) << "rising over no leaf cuts nothing";

    touchBegin(1, Vec2(300, 500));
    EXPECT_TRUE(played("P006:020"));
    dragTo(Vec2(400, 500));  // over leaf001
    EXPECT_EQ(garland->getLeaves().size(), 3u);
    EXPECT_TRUE(played("P006:010"));
    EXPECT_EQ(cut->getPlayingAnimationName(0), "aniCut");
    EXPECT_EQ(fallingLeaves(), 1);
    dragTo(Vec2(500, 500));  // leaf002's node: not a leaf
    dragTo(Vec2(600, 500));  // leaf003 while the cut still runs
    EXPECT_EQ(garland->getLeaves().size(), 3u);
    stepTime(0.6f);
    dragTo(Vec2(600, 502));  // the same drag cuts it once the cut is over
    EXPECT_EQ(garland->getLeaves().size(), 2u);
    for (const Vec2& leaf : {Vec2(700, 500), Vec2(900, 500)}) {
        stepTime(0.6f);
        dragTo(leaf);
    }
    EXPECT_TRUE(garland->getLeaves().empty());
    EXPECT_EQ(fallingLeaves(), 4);
    // (The stand-in animations key the first slot's colour, so leaf001's alpha is theirs.)
    EXPECT_EQ(garland->getGarland()->getSlotOpacity("leaf003"), 0) << "the cut leaf leaves the garland";
    EXPECT_EQ(garland->getGarland()->getSlotOpacity("leaf002"), 255);
    EXPECT_FALSE(played("P006:008"));
    stepTime(0.6f);
    EXPECT_TRUE(played("P006:008")) << "the last cut animation has ended";

    touchEnd(1, Vec2(900, 500));
    EXPECT_FALSE(swipeOn());
    stepTime(2);
    EXPECT_LT(cut->getPositionY(), 200) << "the scissors sank away";
    EXPECT_TRUE(swipeOn());
    EXPECT_TRUE(layout->getSubNode("arrow")->isVisible());
    stepTime(3);
    EXPECT_EQ(fallingLeaves(), 0) << "fallen leaves go";
}

TEST_F(GarlandTest, OnlyAQuickSwipeRightAndDownRollsTheGarlandUpAndHandsOver) {
    garland->setGuestureVisible(true);
    touchBegin(2, Vec2(600, 600));  // still
    stepTime(0.4f);
    touchEnd(2, Vec2(600, 600));
    touchBegin(2, Vec2(600, 600));  // too slow
    stepTime(0.4f);
    touchMove(2, Vec2(700, 400));
    touchEnd(2, Vec2(700, 400));
    touchBegin(2, Vec2(600, 600));  // right but not down enough
    touchMove(2, Vec2(700, 540));
    stepTime(0.4f);
    touchEnd(2, Vec2(700, 540));
    EXPECT_EQ(garland->getGarland()->getAnimationName(0), "aniIdle");

    touchBegin(2, Vec2(600, 600));
    touchMove(2, Vec2(640, 510));
    stepTime(0.35f);
    touchEnd(2, Vec2(640, 510));
    EXPECT_EQ(garland->getGarland()->getAnimationName(0), "aniGarland");
    EXPECT_FALSE(swipeOn());
    EXPECT_FALSE(layout->getSubNode("arrow")->isVisible());
    stepTime(1.2f);
    EXPECT_EQ(host->starCalls, std::vector<int>({1}));
    EXPECT_TRUE(played("P006:012"));
    EXPECT_FALSE(GameManager::getInstance()->isExistGameCommand());
    stepTime(2);
    auto* command = dynamic_cast<GameSaveStarCommand*>(GameManager::getInstance()->getFirstGameCommand());
    ASSERT_NE(command, nullptr);
    // The scene change to the wreath (game number 10), which this test program does not register.
    EXPECT_TRUE(Loading::s_isLoading || Log::contains("no scene registered for game number 10"));
}

}  // namespace
