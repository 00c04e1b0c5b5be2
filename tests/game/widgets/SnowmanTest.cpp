// The snowman's building: the shovel's dig, pour and spill through injected drags, the five stages
// and the drift, the rub gesture on the all-at-once listener (its left/right counting against the
// engine clock, its sounds and steps), the finished snowman's star, the rubbish into the box and the
// walk to the decoration stage, the snowman and squirrel clicks.
#include <gtest/gtest.h>

#include "SnowmanFixture.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/shell/PBase.h"
#include "game/widgets/DecoSnowman.h"
#include "game/widgets/MulGestureSprite.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/Snowman.h"
#include "game/widgets/Tools.h"

using engine::Rect;
using engine::Vec2;

namespace {

using SnowmanTest = SnowmanFixture;

TEST_F(SnowmanTest, SetUpHidesTheStagesTheShadowAndTheGloves) {
    EXPECT_EQ(snowman->getStages().size(), 5u);
    EXPECT_EQ(snowman->getRubbish().size(), 4u);
    for (QZSprite* stage : snowman->getStages()) EXPECT_FALSE(stage->isVisible());
    EXPECT_FALSE(snowman->getShadow()->isVisible());
    EXPECT_EQ(snowman->getStaticSnowman()->getOpacity(), 0);
    EXPECT_FALSE(snowman->getSnowman()->isVisible());
    EXPECT_FALSE(p003->getSubNode("gloveL")->isVisible());
    EXPECT_FALSE(snowman->getGesture()->getEventListener()->isEnabled());
    for (QZSprite* piece : snowman->getRubbish()) EXPECT_FALSE(piece->isEnabled());
    EXPECT_EQ(snowman->getEnterTimes(), 0);
}

TEST_F(SnowmanTest, APourDigsFromTheDriftAndGrowsThePile) {
    slideShovelIn();
    EXPECT_TRUE(tools->getShovel()->isEnabled());
    const float pourY = p003->getSubNode("pourPoint")->getPositionY();
    pourOnce();
    EXPECT_TRUE(played("P003:012"));
    EXPECT_TRUE(played("P003:013"));
    EXPECT_EQ(snowman->getEnterTimes(), 1);
    EXPECT_FLOAT_EQ(Tools::getDriftScale(), 0.95f);
    EXPECT_NEAR(snowman->getDrift()->getScale(), 0.95f, 1e-4);
    EXPECT_TRUE(snowman->getShadow()->isVisible());
    EXPECT_EQ(snowman->getShadow()->getOpacity(), 255);
    EXPECT_TRUE(snowman->getStages()[0]->isVisible());
    EXPECT_EQ(snowman->getStages()[0]->getOpacity(), 255);
    EXPECT_FLOAT_EQ(p003->getSubNode("pourPoint")->getPositionY(), pourY + 80);
    // Back home, empty and ready for the next dig.
    EXPECT_FALSE(tools->isLoaded());
    EXPECT_TRUE(tools->getShovel()->isEnabled());
}

TEST_F(SnowmanTest, FivePoursRemoveTheDriftAndBringTheGloves) {
    const float pourY = p003->getSubNode("pourPoint")->getPositionY();
    buildPile();
    EXPECT_EQ(snowman->getEnterTimes(), 5);
    EXPECT_EQ(snowman->getDrift(), nullptr);
    EXPECT_EQ(p003->getSubNode("drift"), nullptr);  // gone from the layout's names too
    EXPECT_EQ(tools->getShovel(), nullptr);
    EXPECT_EQ(p003->getSubNode("shovel"), nullptr);
    EXPECT_FLOAT_EQ(p003->getSubNode("pourPoint")->getPositionY(), pourY + 400);
    // Each stage replaced the one before it.
    for (size_t i = 0; i + 1 < snowman->getStages().size(); ++i)
        EXPECT_EQ(snowman->getStages()[i]->getOpacity(), 0) << i;
    EXPECT_EQ(snowman->getStages()[4]->getOpacity(), 255);
    EXPECT_TRUE(p003->getSubNode("gloveL")->isVisible());
    EXPECT_TRUE(p003->getSubNode("gloveR")->isVisible());
    EXPECT_TRUE(snowman->getGesture()->getEventListener()->isEnabled());
}

TEST_F(SnowmanTest, ALoadedShovelReleasedOffThePileSpillsTheSnowBack) {
    slideShovelIn();
    const Rect drift = worldBox(p003->getSubNode("drift"));
    const Vec2 centre = worldBox(tools->getShovel()).origin + Vec2(60, 100);
    const Vec2 toDrift = Vec2(drift.getMidX(), drift.getMidY()) - centre;
    ASSERT_TRUE(dragShovel(toDrift));
    // A second pass over the heap while loaded takes no more snow.
    touchMove(1, centre + toDrift + Vec2(0, 150));
    stepFrames(1);
    touchMove(1, centre + toDrift);
    stepFrames(1);
    EXPECT_FLOAT_EQ(Tools::getDriftScale(), 0.95f);
    touchEnd(1, centre + toDrift);
    stepTime(1.5f);  // home, the spill, its end
    EXPECT_EQ(snowman->getEnterTimes(), 0);
    EXPECT_FALSE(tools->isLoaded());
    EXPECT_FLOAT_EQ(Tools::getDriftScale(), 1.0f);
    EXPECT_NEAR(snowman->getDrift()->getScale(), 1.0f, 1e-4);
    EXPECT_TRUE(tools->getShovel()->isEnabled());
    EXPECT_FALSE(played("P003:013"));
}

TEST_F(SnowmanTest, AnUnloadedShovelDroppedAnywhereJustGoesHome) {
    slideShovelIn();
    const Vec2 home = tools->getShovel()->getSavedPosition();
    EXPECT_FALSE(dragShovel(Vec2(-100, -50)));
    const Vec2 at = worldBox(tools->getShovel()).origin + Vec2(60, 100);
    touchEnd(1, at);
    stepTime(0.5f);
    EXPECT_NEAR(tools->getShovel()->getPosition().distance(home), 0, 16);  // floating again
    EXPECT_TRUE(tools->getShovel()->isEnabled());
    EXPECT_FALSE(played("P003:012"));
}

// Rubs as (side, milliseconds after the previous rub); the count and the rub sounds after them.
struct RubCase {
    const char* name;
    std::vector<std::pair<bool, int>> rubs;
    int count;
    int steps;  // interval listener calls
};

class RubCountTest : public SnowmanFixture, public testing::WithParamInterface<RubCase> {};

TEST_P(RubCountTest, CountsEachSideAtMostOncePer500Ms) {
    MulGestureSprite* gesture = snowman->getGesture();
    int steps = 0;
    gesture->setTouchIntervalListenver([&steps] { ++steps; });
    gesture->setGuestureVisible(true);
    for (const auto& [left, gap] : GetParam().rubs) {
        if (gap > 0) stepTime(static_cast<float>(gap) / 1000);
        rub(left);
    }
    EXPECT_EQ(gesture->getRubCount(), GetParam().count);
    EXPECT_EQ(steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Rubs, RubCountTest,
    testing::Values(RubCase{"oneRubPlaysNothing", {{true, 0}}, 1, 0},
                    RubCase{
                        "fastOnOneSideCountsOnce", {{true, 0}, {true, 100}, {true, 100}, {true, 100}}, 1, 0},
                    RubCase{"bothSidesCountTwiceWithin500Ms", {{true, 0}, {false, 100}}, 2, 1},
                    RubCase{"oneSideAgainAfter500Ms", {{true, 0}, {true, 520}}, 2, 1},
                    RubCase{"theSixthFinishesTheGesture",
                            {{true, 0},
                             {false, 0},
                             {true, 520},
                             {false, 0},
                             {true, 520},
                             {false, 0},
                             {true, 520},
                             {false, 0}},
                            6,
                            5},
                    RubCase{"outsideBothRectsNeverCounts", {}, 0, 0}),
    [](const testing::TestParamInfo<RubCase>& info) { return std::string(info.param.name); });

TEST_F(SnowmanTest, RubsOutsideBothRectsAndBeforeTheGlovesShowCountNothing) {
    rub(true);  // the gesture is hidden: its listener is off
    EXPECT_EQ(snowman->getGesture()->getRubCount(), 0);
    snowman->setGuestureVisible(true);
    touchBegin(1, Vec2(1200, 300));  // right of the right rect (560 + a quarter of the width)
    touchMove(1, Vec2(1200, 320));
    touchEnd(1, Vec2(1200, 320));
    EXPECT_EQ(snowman->getGesture()->getRubCount(), 0);
}

TEST_F(SnowmanTest, RubStepsShapeTheSnowmanAndTheSixthRubFinishesIt) {
    buildPile();
    for (int i = 0; i < 5; ++i) {
        rub(i % 2 == 0);
        stepTime(0.6f);
    }
    // Rubs 2 to 5 are four steps: the picture 0 -> 180, the last stage 255 -> 75; stages that
    // faded out before stay at 0.
    EXPECT_EQ(snowman->getStaticSnowman()->getOpacity(), 4 * 45);
    EXPECT_EQ(snowman->getStages()[4]->getOpacity(), 255 - 4 * 45);
    EXPECT_EQ(snowman->getStages()[0]->getOpacity(), 0);
    EXPECT_EQ(base->getProgressStarNum(), 0);
    EXPECT_FALSE(played("P003:028"));

    rub(true);
    stepTime(0.1f);
    EXPECT_TRUE(played("P003:028"));
    EXPECT_FALSE(snowman->getGesture()->getEventListener()->isEnabled());
    EXPECT_FALSE(p003->getSubNode("gloveL")->isVisible());
    stepTime(2.0f);  // the box slides in, the picture shows whole, the magic ends
    EXPECT_EQ(snowman->getStaticSnowman()->getOpacity(), 255);
    EXPECT_EQ(p003->getSubNode("snowman001"), nullptr);  // the stages are gone
    EXPECT_EQ(base->getProgressStarNum(), 1);
    EXPECT_TRUE(played("P003:009"));  // the box arrived
    for (QZSprite* piece : snowman->getRubbish()) EXPECT_TRUE(piece->isEnabled());
}

TEST_F(SnowmanTest, RubbishShortOfTheBoxFliesBackAndTheFourthPieceEndsTheCleaning) {
    buildPile();
    finishSnowman();
    ASSERT_EQ(base->getProgressStarNum(), 1);
    QZSprite* first = snowman->getRubbish()[0];
    const Vec2 home = first->getPosition();
    throwRubbish(0, false);
    EXPECT_EQ(snowman->getGarbage(), 0);
    EXPECT_EQ(first->getPosition(), home);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(played("P003:016"));

    for (int thrown = 1; thrown <= 3; ++thrown) {
        throwRubbish(0, true);
        EXPECT_EQ(snowman->getGarbage(), thrown);
        EXPECT_TRUE(played("P003:016"));
    }
    EXPECT_EQ(snowman->getRubbish().size(), 1u);
    EXPECT_EQ(p003->getSubNode("garbage001"), nullptr);
    stepTime(1.5f);
    EXPECT_FALSE(snowman->getSnowman()->isVisible());  // three pieces do not end it

    throwRubbish(0, true);
    EXPECT_EQ(snowman->getGarbage(), 4);
    stepTime(2.5f);  // the box's pulse ends the cleaning, the box slides out
    EXPECT_EQ(tools->getBox(), nullptr);
    EXPECT_EQ(p003->getSubNode("box_s"), nullptr);
    stepTime(6.0f);  // the picture leaves, the skeleton walks in
    QZSkeletonAnimation* skeleton = snowman->getSnowman();
    EXPECT_TRUE(skeleton->isVisible());
    EXPECT_TRUE(snowman->isSwitched());
    EXPECT_NEAR(skeleton->getPositionX(), p003->getSubNode("snowmanLayer")->getContentSize().width / 2, 0.01);
    EXPECT_NEAR(snowman->getStaticSnowman()->getPositionX(), 560 - 800, 0.01);
    EXPECT_TRUE(played("P003:030"));
    EXPECT_TRUE(played("P003:007"));
    stepTime(2.0f);
    EXPECT_TRUE(snowman->getDecoration()->getList()->getScrollIsShowed());
    // The shadow now follows the skeleton.
    const Vec2 feet = skeleton->getParent()->convertToWorldSpace(skeleton->getPosition()) + Vec2(0, 15);
    EXPECT_LT(worldOf(snowman->getShadow()).distance(feet), 0.01);
}

TEST_F(SnowmanTest, SnowmanClicksAreDebouncedAndOnlyTheNarrowedBoxReacts) {
    walkToDecoration();
    QZSkeletonAnimation* skeleton = snowman->getSnowman();
    const Rect layer = worldBox(p003->getSubNode("snowmanLayer"));
    skeleton->playAnimation("aniIdle", true, 0);
    tap(1, Vec2(layer.getMinX() + 100, layer.getMinY() + 100));  // in the left 200
    EXPECT_TRUE(played("P003:026"));
    EXPECT_EQ(skeleton->getAnimationName(0), "aniIdle");
    stepTime(1.3f);
    tap(1, Vec2(layer.getMidX(), layer.getMinY() + 100));
    EXPECT_EQ(skeleton->getAnimationName(0), "aniClick");
    skeleton->playAnimation("aniIdle", true, 0);
    stepTime(0.5f);
    tap(1, Vec2(layer.getMidX(), layer.getMinY() + 100));  // within 1200 ms
    EXPECT_EQ(skeleton->getAnimationName(0), "aniIdle");
}

TEST_F(SnowmanTest, TheSquirrelHopsInPlaceAndBreathesAgain) {
    QZSprite* squirrel = snowman->getSquirrel();
    const Vec2 home = squirrel->getPosition();
    tap(1, worldOf(squirrel));
    stepTime(0.15f);  // the top of the first of two hops
    EXPECT_FALSE(squirrel->isEnabled());
    EXPECT_GT(squirrel->getPositionY(), home.y);
    stepTime(0.5f);
    EXPECT_TRUE(squirrel->isEnabled());
    EXPECT_EQ(squirrel->getPosition(), home);
}

}  // namespace
