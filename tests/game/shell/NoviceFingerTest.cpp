// The tutorial finger on the virtual clock: idle set-up, a hint's slide, tags and end, the delayed
// endless hint's rhythm and the notifications that stop it.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/NoviceFinger.h"
#include "support/EngineFixture.h"

using engine::Vec2;

namespace {

// Drives the tutorial finger through timed steps and reads its state from the hand sprite:
// position, opacity, user tag and the action tagged as the move. The finger is placed in the scene
// by SetUp, and its hints are started, delayed, stopped or interrupted by notifications. Points
// are passed in world space, while the hand's own position is in the layer's space, so positions
// are converted before they are compared.
class NoviceFingerTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();
        EngineTest::SetUp();
        finger = NoviceFinger::create();
        ASSERT_NE(finger, nullptr);
        // Off the window centre, so layer space differs from world space by (100, 50).
        finger->setPosition(Vec2(781.5f, 434));
        scene()->addChild(finger);
    }
    void TearDown() override {
        QZSpriteShader::releaseAllShaders();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        EngineTest::TearDown();
    }

    QZSprite* hand() const { return finger->getFingerSprite(); }
    Vec2 handWorld() const { return finger->convertToWorldSpace(hand()->getPosition()); }
    // Looks for the tagged action, not for a visible hand: it stays true in the pause after a
    // slide, when the opacity is already 0.
    bool running() const { return hand()->getActionByTag(NoviceFinger::kActionTagMove) != nullptr; }
    void post(const char* name) { engine::NotificationCenter::getInstance()->postNotification(name); }

    NoviceFinger* finger = nullptr;
};

TEST_F(NoviceFingerTest, StartsIdleAndTransparent) {
    EXPECT_EQ(finger->getContentSize(), engine::Size(1363, 768));
    EXPECT_EQ(finger->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(finger->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(hand()->getLocalZOrder(), NoviceFinger::kFingerZOrder);
    EXPECT_EQ(hand()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(hand()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(hand()->getUserTag(), 4997.0f);
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 0u);
}

TEST_F(NoviceFingerTest, AHintSlidesAtThreeHundredPointsPerSecondThenStops) {
    // The offset (300, 400) is 500 points long, so at 300 points per second the slide takes 1.667
    // s. One pass is asked for, with a 0.5 s pause.
    finger->startMoveFingerTips(Vec2(100, 100), Vec2(400, 500), 1, 0.5f);
    ASSERT_TRUE(running());
    stepFrames(1);
    EXPECT_EQ(hand()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(hand()->getUserTag(), 4996.0f);
    // With the frame already stepped this stops about 0.02 s before the end, where some 6 points
    // remain, inside the 1 to 12 checked below.
    stepTime(500.0f / 300.0f - 1.0f / 60.0f - 0.02f);
    EXPECT_LT(handWorld().distance(Vec2(400, 500)), 12.0f);
    EXPECT_GT(handWorld().distance(Vec2(400, 500)), 1.0f) << "still sliding just before 1.67 s";
    // About 0.01 s past the arrival: the hand rests on the target and has yet to be hidden.
    stepTime(0.03f);
    EXPECT_LT(handWorld().distance(Vec2(400, 500)), 1e-2f);
    // The hand stays 0.1 s at the target, until about 1.767 s, and this step ends just after that.
    stepTime(0.1f);
    EXPECT_EQ(hand()->getOpacity(), 0);
    EXPECT_TRUE(running()) << "the pause after the pass";
    // The 0.5 s pause runs out at about 2.267 s, and with it the only pass.
    stepTime(0.5f);
    EXPECT_FALSE(running());

    // Negative times start nothing; zero runs until stopped.
    finger->startMoveFingerTips(Vec2(100, 100), Vec2(400, 500), -1, 0);
    EXPECT_FALSE(running());
    finger->startMoveFingerTipsForever(Vec2(100, 100), Vec2(400, 500), 0);
    // At about 1.77 s a pass this covers more than a dozen of them, so a hint with a hidden limit
    // of a few passes would have ended.
    stepTime(30.0f);
    EXPECT_TRUE(running());
    finger->stopMoveFingerTips();
    EXPECT_FALSE(running());
    EXPECT_EQ(hand()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(hand()->getUserTag(), 4997.0f);
}

TEST_F(NoviceFingerTest, DelayedEndlessHintRunsTwoPassesEveryDelayPlusTwoSlides) {
    const Vec2 a(100, 100), b(400, 500);  // 500 points: a 1.667 s slide
    finger->delayStartMoveFingerTipsForever(a, b, 1.0f, 5.0f);
    // Just short of the 5 s delay; the next step crosses it.
    stepTime(4.9f);
    EXPECT_FALSE(running());
    EXPECT_EQ(hand()->getOpacity(), 0);
    stepTime(0.15f);
    EXPECT_TRUE(running());
    EXPECT_EQ(hand()->getOpacity(), 255);
    // Two passes of 1.667 + 0.1 + 1.0 s end at 10.53 s; the next pair starts at 5 + 5 + 3.33 s.
    stepTime(5.6f);  // 10.65 s
    EXPECT_FALSE(running());
    // The last moment before the restart due at 13.33 s; the step after it crosses that time.
    stepTime(2.6f);  // 13.25 s
    EXPECT_FALSE(running());
    stepTime(0.2f);  // 13.45 s
    EXPECT_TRUE(running());
    finger->stopMoveFingerTips();
    // Restarts come every 8.33 s, so a surviving one would fire at about 21.67 and 30 s. The check
    // at about 33.45 s would fall inside the second pair, which lasts 5.53 s, and not in a quiet
    // gap.
    stepTime(20.0f);
    EXPECT_FALSE(running()) << "stopping also ends the layer's restarts";

    // The limited hint takes its delay last: one pass, no pause, a start after 2 s, checked at 1.9
    // and 2.1 s.
    finger->delayStartMoveFingerTips(a, b, 1, 0, 2.0f);
    stepTime(1.9f);
    EXPECT_FALSE(running());
    stepTime(0.2f);
    EXPECT_TRUE(running());
}

TEST_F(NoviceFingerTest, NotificationsStopTheHintAndHideOrShowTheFinger) {
    finger->startMoveFingerTipsForever(Vec2(100, 100), Vec2(400, 500), 0);
    stepTime(0.5f);
    post("gameStartPhoto");
    EXPECT_FALSE(running());
    EXPECT_EQ(hand()->getOpacity(), 0);
    // The end of the photo doesn't resume the hint that its start stopped.
    post("gameEndPhoto");
    EXPECT_FALSE(running());

    finger->startMoveFingerTipsForever(Vec2(100, 100), Vec2(400, 500), 0);
    post("hideScroll");
    EXPECT_FALSE(running());
    EXPECT_FALSE(hand()->isVisible());
    finger->startMoveFingerTipsForever(Vec2(100, 100), Vec2(400, 500), 0);
    // Showing the finger again also stops a hint started while it was hidden.
    post("showScroll");
    EXPECT_FALSE(running());
    EXPECT_TRUE(hand()->isVisible());

    // Out of the scene it listens to none of them.
    finger->retain();
    // The extra reference taken above keeps the finger alive here, since removal drops the scene's
    // own.
    finger->removeFromParent();
    finger->startMoveFingerTipsForever(Vec2(100, 100), Vec2(400, 500), 0);
    post("gameStartPhoto");
    post("hideScroll");
    EXPECT_TRUE(running());
    EXPECT_TRUE(hand()->isVisible());
    // Nothing stopped this hint, so it is ended by hand before the reference is given back; the
    // finger must not be used after that.
    finger->stopMoveFingerTips();
    finger->release();
}

}  // namespace
