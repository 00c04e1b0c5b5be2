// The snowman's magic wand: picked by a tap or dragged out of the panel, resting on the
// placeholder, one effect per drag once it has been waved over the snowman for 500 ms (the old
// effect stopping), the swish at most every 3200 ms, the effect's name in the snowman store, and
// the cancel cell and a new wand layer forgetting it.
#include <gtest/gtest.h>

#include "SnowmanFixture.h"
#include "engine/render/ParticleSystem.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/DecoSnowman.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/Snowman.h"
#include "game/widgets/Wand.h"

using engine::ParticleSystem;
using engine::Rect;
using engine::Vec2;

namespace {

class WandTest : public SnowmanFixture {
  protected:
    void SetUp() override {
        SnowmanFixture::SetUp();
        deco = snowman->getDecoration();
        wand = deco->getWand();
        ASSERT_NE(wand, nullptr);
        QZSkeletonAnimation* skeleton = snowman->getSnowman();
        skeleton->setVisible(true);
        skeleton->setPositionX(p003->getSubNode("snowmanLayer")->getContentSize().width / 2);
        deco->getList()->show(0, 165);
        stepTime(0.6f);
        deco->getList()->initScrollLayerAgain(DecoSnowman::kWandCategory);
        stepTime(0.8f);
        const Rect box = worldBox(skeleton);
        overSnowman = Vec2(box.getMinX() + 260, box.getMinY() + 200);
    }
    // Drags wand cell `index` out of the panel to the snowman, waves it there for `seconds` and
    // keeps the finger down.
    void waveFromPanel(int index, float seconds) {
        const Vec2 from = startDragOut(deco->getList(), index);
        for (int i = 1; i <= 10; ++i) {
            touchMove(1, from + (overSnowman - from) * (static_cast<float>(i) / 10));
            stepFrames(1);
        }
        wave(seconds);
    }
    // Small moves over the snowman, one per frame.
    void wave(float seconds) {
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            touchMove(1, overSnowman + Vec2(i % 2 == 0 ? 6.0f : -6.0f, 0));
            stepFrames(1);
        }
    }
    void release() {
        touchEnd(1, overSnowman);
        stepTime(0.5f);
    }
    void tapCell0() {
        tap(1, iconPoint(deco->getList(), 0));
        stepTime(0.1f);
    }
    ParticleSystem* effect() const { return static_cast<ParticleSystem*>(wand->getRecord()->getUserData()); }
    Vec2 restPoint() const { return Vec2(wand->getRecord()->x, wand->getRecord()->y); }

    DecoSnowman* deco = nullptr;
    Wand* wand = nullptr;
    Vec2 overSnowman;
};

TEST_F(WandTest, TheRecordStandsOnTheHiddenPlaceholder) {
    EXPECT_FALSE(p003->getSubNode("wand")->isVisible());
    EXPECT_EQ(wand->getRecord()->name, "wand");
    EXPECT_EQ(restPoint(), p003->getSubNode("wand")->getPosition());
    EXPECT_FALSE(wand->getRecord()->placed);
}

TEST_F(WandTest, OneEffectPerDragAfter500MsOfWaving) {
    waveFromPanel(2, 0.3f);
    EXPECT_EQ(effect(), nullptr);  // not yet 500 ms
    EXPECT_NE(wand->getTrail(), nullptr);
    wave(0.4f);
    ParticleSystem* first = effect();
    ASSERT_NE(first, nullptr);
    const engine::RefPtr<ParticleSystem> watch(first);
    EXPECT_EQ(CreateSnowman::getInstance()->getWandEffect(), "snowmanwand002.plist");
    EXPECT_EQ(first->getParent(), p003->getSubNode("snowmanLayer"));
    EXPECT_TRUE(played("P003:010"));
    EXPECT_FALSE(wand->isArmed());
    wave(1.5f);
    EXPECT_EQ(effect(), first);  // one per drag
    release();
    // Released anywhere, the wand rests on the placeholder; the trail is gone.
    engine::Node* placed = wand->getRecord()->node;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getParent(), p003);
    EXPECT_LT(placed->getPosition().distance(restPoint()), 16);  // floating
    EXPECT_EQ(wand->getTrail(), nullptr);
    EXPECT_EQ(snowman->getSnowman()->getAnimationName(0), "aniClick");

    // The placed wand waved again: a new effect, the old one stops emitting 0.3 s later.
    const Rect box = worldBox(placed);
    touchBegin(1, Vec2(box.getMidX(), box.getMidY()));
    for (int i = 1; i <= 10; ++i) {
        touchMove(1, Vec2(box.getMidX(), box.getMidY()) +
                         (overSnowman - Vec2(box.getMidX(), box.getMidY())) * (i / 10.0f));
        stepFrames(1);
    }
    wave(0.6f);
    ASSERT_NE(effect(), nullptr);
    EXPECT_NE(effect(), first);
    wave(0.4f);
    EXPECT_FALSE(first->isActive());
    release();
}

TEST_F(WandTest, TheSwishPlaysAtMostEvery3200Ms) {
    waveFromPanel(1, 0.1f);
    const int firstSwish = lastSoundId("P003:029");
    ASSERT_GE(firstSwish, 0);
    wave(2.5f);
    EXPECT_EQ(lastSoundId("P003:029"), firstSwish);
    wave(1.0f);
    EXPECT_NE(lastSoundId("P003:029"), firstSwish);
    release();
}

TEST_F(WandTest, TappingTheCellOfThePlacedWandOnlyPulsesIt) {
    deco->onClickItem(cellOf(deco->getList(), 3), nullptr, nullptr);
    engine::Node* placed = wand->getRecord()->node;
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(wand->getRecord()->index, 3);
    EXPECT_FLOAT_EQ(placed->getRotation(), -25);
    EXPECT_FLOAT_EQ(placed->getScale(), 0.7f);
    EXPECT_EQ(placed->getPosition(), restPoint());
    stepTime(0.6f);
    deco->onClickItem(cellOf(deco->getList(), 3), nullptr, nullptr);
    EXPECT_EQ(wand->getRecord()->node, placed);
    stepTime(0.6f);
    deco->onClickItem(cellOf(deco->getList(), 4), nullptr, nullptr);
    EXPECT_NE(wand->getRecord()->node, placed);
    EXPECT_EQ(wand->getRecord()->index, 4);
}

TEST_F(WandTest, CancelTakesTheWandTheEffectAndItsRememberedName) {
    waveFromPanel(2, 0.7f);
    release();
    ParticleSystem* applied = effect();
    ASSERT_NE(applied, nullptr);
    const engine::RefPtr<ParticleSystem> watch(applied);
    ASSERT_FALSE(CreateSnowman::getInstance()->getWandEffect().empty());
    tapCell0();
    EXPECT_EQ(wand->getRecord()->node, nullptr);
    EXPECT_FALSE(wand->getRecord()->placed);
    EXPECT_EQ(wand->getRecord()->index, -1);
    EXPECT_EQ(effect(), nullptr);
    EXPECT_TRUE(CreateSnowman::getInstance()->getWandEffect().empty());
    stepTime(0.4f);
    EXPECT_FALSE(applied->isActive());
}

TEST_F(WandTest, ANewWandLayerForgetsTheEffectOfAnEarlierRun) {
    CreateSnowman::getInstance()->setWandEffect("snowmanwand004.plist");
    Wand* again = Wand::create(p003);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(CreateSnowman::getInstance()->getWandEffect().empty());
}

}  // namespace
