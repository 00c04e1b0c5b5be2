// The shared scene effects on the virtual clock (tags, stacking, end states, nodes without the
// framework mix-in), the particle helpers, the world-space collision tests and the image measures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/PUtils.h"
#include "support/EngineFixture.h"

using engine::Node;
using engine::Vec2;

namespace {

// Adds to the engine fixture what these effects leave behind between tests: the rotation index,
// which is static, and the shared caches. Each test starts from the same index and gives back the
// cached objects it caused to be made.
class PUtilsTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();  // never released: made before the fixture counts objects
        EngineTest::SetUp();
        // The index is static and would carry over from an earlier test. From -1 the next rotating
        // call plays the first file, which the rotation test relies on.
        PUtils::s_prePlayParticleIndex = -1;
    }
    // The caches that sprites and particles fill are emptied so the leak check sees the test alone.
    void TearDown() override {
        // The caches must be emptied before the base TearDown runs, or objects they still hold
        // would be counted as left over by the test.
        QZSpriteShader::releaseAllShaders();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        EngineTest::TearDown();
    }

    // A framework sprite with saved properties (scale 1, position p) on the scene.
    QZSprite* addSprite(const Vec2& p = Vec2(200, 200)) {
        QZSprite* sprite = QZSprite::create();
        sprite->setContentSize(engine::Size(40, 40));
        sprite->setPosition(p);
        // Saving comes after the position is set, because the effects go back to the saved values
        // and not to those current when they start. A sprite moved later without saving again is
        // put back at p.
        sprite->saveCurrentProperties();
        scene()->addChild(sprite);
        return sprite;
    }
    // A plain engine node (no mix-in) with a box of size at p, anchor (0, 0).
    Node* addBox(const Vec2& p, const engine::Size& size = engine::Size(40, 40), Node* parent = nullptr) {
        Node* node = Node::create();
        node->setContentSize(size);
        // With the anchor at the corner, the position is the box's lower left corner, so a 40 by
        // 40 box at (150, 100) covers x 150 to 190 and the expected rectangles can be read
        // straight from the arguments.
        node->setAnchorPoint(Vec2(0, 0));
        node->setPosition(p);
        (parent ? parent : scene())->addChild(node);
        return node;
    }
};

TEST_F(PUtilsTest, BounceLastsItsReturnedTimeAndEndsAtTheSavedScale) {
    QZSprite* sprite = addSprite();
    const float seconds = PUtils::playItemBounceEffect(sprite, 0.1f);
    // One bounce lasts about 4.667 times the given step: 0.1 gives 0.4667, and two bounces give
    // 0.9334.
    EXPECT_NEAR(seconds, 0.4667f, 1e-4f);
    ASSERT_NE(sprite->getActionByTag(PUtils::kTagBounce), nullptr);
    stepTime(0.1f);  // the end of the first step: 1.2
    EXPECT_NEAR(sprite->getScale(), 1.2f, 1e-3f);
    // A second bounce replaces the first rather than stacking on it.
    EXPECT_NEAR(PUtils::playItemBounceEffect(sprite, 2, 0.1f), 0.9334f, 1e-3f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    // Just past the 0.9334 s of the second bounce. It began while the sprite stood at 1.2, so
    // ending at 1.0 shows that the saved scale is the target, not the scale found at the start.
    stepTime(0.94f);
    EXPECT_EQ(sprite->getActionByTag(PUtils::kTagBounce), nullptr);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.0f);
}

TEST_F(PUtilsTest, WaveAndJumpAreSkippedWhileRunningPulsesAndFloatsRestart) {
    QZSprite* sprite = addSprite();
    PUtils::playNodeWaveEffect(sprite, 1);
    stepTime(0.3f);
    // At 0.3 s the 0.2 s restore is over and the swing has run for 0.1 s, so the angle is worth
    // comparing with the one 0.05 s later.
    const float rotation = sprite->getRotation();
    PUtils::playNodeWaveEffect(sprite, 1);  // ignored: the running wave goes on
    stepTime(0.05f);
    EXPECT_NE(sprite->getRotation(), 0.0f);
    EXPECT_NE(sprite->getRotation(), rotation);
    stepTime(1.0f);  // 0.2 s restore + 0.8 s swing
    EXPECT_EQ(sprite->getActionByTag(PUtils::kTagWave), nullptr);
    EXPECT_NEAR(sprite->getRotation(), 0.0f, 1e-3f);

    PUtils::playNodeJumpEffect(sprite, 1);
    stepTime(0.3f);
    PUtils::playNodeJumpEffect(sprite, 3);  // ignored
    // 0.55 s in all covers the single pass asked for first. The tag must be gone by then, so the
    // request for three passes has left nothing running.
    stepTime(0.25f);
    EXPECT_EQ(sprite->getActionByTag(PUtils::kTagJump), nullptr) << "the first jump's single pass ended";
    EXPECT_EQ(sprite->getPosition(), Vec2(200, 200));

    PUtils::playNodeScaleAni(sprite, 1, 0.5f);
    stepTime(0.5f);
    PUtils::playNodeScaleAni(sprite, 1, 0.5f);  // restarts: the new pass runs 0.9 s + 0.5 s from here
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    // One pass lasts 1.4 s. The first, left alone, would have ended by now, 1.7 s after its start;
    // the restarted one is only 1.2 s old and still runs. The next 0.3 s takes it to 1.5 s, past
    // its end.
    stepTime(1.2f);
    EXPECT_NE(sprite->getActionByTag(PUtils::kTagScalePulse), nullptr);
    stepTime(0.3f);
    EXPECT_EQ(sprite->getActionByTag(PUtils::kTagScalePulse), nullptr);

    // The float puts the node back at its saved position and replaces a running float.
    sprite->setPosition(Vec2(50, 50));
    // The sprite was moved without saving, so the float has to jump back to (200, 200) at once,
    // before any time passes.
    PUtils::playSuspenEffect(sprite);
    EXPECT_EQ(sprite->getPosition(), Vec2(200, 200));
    stepTime(1.0f);
    EXPECT_NEAR(sprite->getPositionY(), 215.0f, 1e-3f);
    // Restarted 15 units up. Going back to the saved position first keeps repeated calls from
    // adding their offsets and letting the node drift.
    PUtils::playSuspenEffect(sprite);
    EXPECT_EQ(sprite->getPosition(), Vec2(200, 200));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
}

TEST_F(PUtilsTest, ScalePulsesReachTheMaximumAndStopRestoresTheSavedScale) {
    QZSprite* sprite = addSprite();
    sprite->setScale(2.0f);
    // addSprite saved scale 1, so the new scale must be saved too. The pulse's maximum is a factor
    // on the saved scale: 2.0 times 1.5 gives the 3.0 expected at the peak.
    sprite->saveCurrentScale();
    PUtils::playNodeScaleAniWithMaxScale(sprite, 1, 0.0f, 1.5f);
    stepTime(0.15f);
    EXPECT_NEAR(sprite->getScale(), 3.0f, 1e-3f);
    PUtils::playNodeScaleAniForever(sprite, 1.0f);
    stepTime(0.5f);
    // Stopped in the middle of a pulse. The saved scale must be back at once, as no time is
    // stepped before the check.
    PUtils::stopNodeScaleAction(sprite);
    EXPECT_EQ(sprite->getActionByTag(PUtils::kTagScalePulse), nullptr);
    EXPECT_FLOAT_EQ(sprite->getScale(), 2.0f);
}

TEST_F(PUtilsTest, EffectsNeedingTheMixInLeaveAPlainNodeAlone) {
    Node* plain = addBox(Vec2(10, 10));
    // The time is returned even though nothing plays, 0.3 times 4.667 here, so a caller that
    // schedules its next step by the result still gets a usable delay.
    EXPECT_NEAR(PUtils::playItemBounceEffect(plain, 0.3f), 1.4001f, 1e-3f);
    PUtils::playNodeWaveEffect(plain, 2);
    PUtils::playNodeScaleAni(plain, 2, 0.1f);
    PUtils::playNodeScaleAniForever(plain, 0.1f);
    PUtils::playNodeScaleAniForeverFirst(plain, 0.1f);
    PUtils::stopNodeScaleAction(plain);
    PUtils::runActionMoveTo(plain, Vec2(300, 300), true, true);
    // One check serves all the calls above, since any of them that had started an action would
    // leave the count above zero.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    // Null is accepted where it is documented.
    PUtils::playNodeCircleTipForever(nullptr, 1, 1, true);
    // These calls have no expectations of their own; returning normally is what is tested.
    PUtils::fadeAndRemoveSelf(nullptr, 1);
    PUtils::showParticelFromNodeCenter(true, "particles/starRank001.plist", nullptr, 1);
    PUtils::runActionMoveToWithCallBack(nullptr, Vec2(), nullptr, true, true);
}

TEST_F(PUtilsTest, MoveToAWorldPointReEnablesAndCallsBack) {
    // The holder's offset of (100, 0) makes world and local coordinates differ: the world target
    // (400, 300) is (300, 300) inside the holder. With a holder at the origin a missing conversion
    // would go unnoticed.
    Node* holder = addBox(Vec2(100, 0), engine::Size(10, 10));
    QZSprite* sprite = QZSprite::create();
    holder->addChild(sprite);
    Node* called = nullptr;
    PUtils::runActionMoveToWithCallBack(
        sprite, Vec2(400, 300), [&](Node* n) { called = n; }, false, true);
    // The sprite is disabled from the call until the move ends, then enabled again, so a caller
    // should not expect it to be enabled in between.
    EXPECT_FALSE(sprite->isEnabled());
    stepTime(0.55f);
    EXPECT_EQ(called, sprite);
    EXPECT_TRUE(sprite->isEnabled());
    EXPECT_EQ(sprite->getPosition(), Vec2(300, 300)) << "converted into the parent's space";
}

TEST_F(PUtilsTest, VanishAndFadeRemoveEndHiddenOrGone) {
    QZSprite* photo = addSprite();
    EXPECT_FLOAT_EQ(PUtils::ereasePhotLikeIphone(photo), 0.5f);
    EXPECT_FALSE(photo->isEnabled());
    // A little more than the returned 0.5 s. The photo ends hidden, at a tenth of its scale and
    // 100 units higher, but it stays a child of the scene.
    stepTime(0.55f);
    EXPECT_FALSE(photo->isVisible());
    EXPECT_NEAR(photo->getScale(), 0.1f, 1e-3f);
    EXPECT_NEAR(photo->getPositionY(), 300.0f, 1e-3f);

    Node* gone = addBox(Vec2());
    PUtils::fadeAndRemoveSelf(gone, 1.0f);
    // Removal comes later than the 1.0 s passed in: the node is still in the scene after 1.3 s and
    // gone by 1.6 s.
    stepTime(1.3f);
    EXPECT_EQ(gone->getParent(), scene());
    stepTime(0.3f);
    // The pointer to the removed node may dangle by now, so the test counts the scene's children
    // instead. The one left is the hidden photo.
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
}

TEST_F(PUtilsTest, BlinkingTipRunsFourBlinksThenTheGap) {
    Node* tip = addBox(Vec2());
    // A value other than 0 or 255, so the check after the call shows that the effect itself sets
    // the opacity to 0 before the first fade.
    tip->setOpacity(200);
    PUtils::playNodeCircleTipForever(tip, 2.0f, 0.5f, true);  // "P006:009" has no row: silent
    EXPECT_EQ(tip->getOpacity(), 0);
    // The 0.3 s fade in has just finished, so the tip is fully opaque.
    stepTime(0.3f);
    EXPECT_EQ(tip->getOpacity(), 255);
    // Each blink lasts 0.3 + 0.5 + 0.3 + wait: three of 1.6 s and one of 3.1 s make one 7.9 s cycle.
    stepTime(7.9f);
    EXPECT_EQ(tip->getOpacity(), 255);
    // From the same point one cycle later, the 0.5 s hold and the 0.3 s fade out bring the tip
    // back to 0.
    stepTime(0.8f);
    EXPECT_EQ(tip->getOpacity(), 0);
}

TEST_F(PUtilsTest, ThrownSpriteLeavesTheOriginalAndRemovesItsClone) {
    // The parent sits at the origin without scaling, so the clone's positions below are also world
    // positions.
    Node* parent = addBox(Vec2());
    QZSprite* sprite = addSprite(Vec2(100, 300));
    PUtils::throwSprite(parent, sprite, true);
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    // The parent owns the clone, so this pointer is good only until the clone is removed. After
    // the last step the test looks at the parent's child count alone.
    Node* clone = parent->getChildren()[0];
    EXPECT_EQ(clone->getLocalZOrder(), 100000);
    stepTime(1.0f);
    // One second in, the clone has moved 132 to the right and 76 down from (100, 300). It is gone
    // by 1.2 s, and the original has not moved.
    EXPECT_NEAR(clone->getPositionX(), 232.0f, 1e-2f);
    EXPECT_NEAR(clone->getPositionY(), 224.0f, 1e-2f);
    stepTime(0.2f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(sprite->getPosition(), Vec2(100, 300));
}

TEST_F(PUtilsTest, ParticlesGoUnderTheParticlesFolderAndThreeFilesRotate) {
    Node* parent = addBox(Vec2(), engine::Size(100, 60));
    // The file is named with its folder here and without it in the later calls, and both forms
    // must find it.
    engine::ParticleSystem* one =
        PUtils::playParticle("particles/starRank001.plist", parent, Vec2(5, 6), 3, 77);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getTag(), 77);
    EXPECT_EQ(one->getLocalZOrder(), 3);
    EXPECT_EQ(one->getPosition(), Vec2(5, 6));
    EXPECT_EQ(one->getPositionType(), engine::ParticleSystem::PositionType::RELATIVE);
    // A file that cannot be loaded gives null, so callers have to check the result before using
    // it.
    EXPECT_EQ(PUtils::playParticle("missing.plist", parent, Vec2(), 0, 0), nullptr);
    engine::ParticleSystem* centred = PUtils::playParticelFromNodeCenter("starRank001.plist", parent, 1, 2);
    ASSERT_NE(centred, nullptr);
    // Half of the parent's 100 by 60 size.
    EXPECT_EQ(centred->getPosition(), Vec2(50, 30));

    // Only the first file exists: the calls play it on the first and fourth turn.
    std::vector<bool> played;
    std::vector<int> index;
    // The index moves on whether or not the file could be played. Starting from -1 it goes to 1,
    // then 2, then back to -1, and the fourth call begins the round again with 1. A missing second
    // file therefore costs one silent turn and does not block the third.
    for (int i = 0; i < 4; ++i) {
        played.push_back(PUtils::playParticleForThreeFile("starRank001.plist", "second.plist", "third.plist",
                                                          parent, Vec2(), 0, 0) != nullptr);
        index.push_back(PUtils::s_prePlayParticleIndex);
    }
    EXPECT_EQ(played, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(index, (std::vector<int>{1, 2, -1, 1}));

    // Show starts one named child and reuses it; hide makes it invisible.
    const char* file = "particles/starRank001.plist";
    // A fresh host, so the child count covers only the system that the show calls create.
    Node* host = addBox(Vec2(), engine::Size(50, 50));
    PUtils::showParticelFromNodeCenter(true, file, host, 4);
    PUtils::showParticelFromNodeCenter(false, file, host, 4);
    PUtils::showParticelFromNodeCenter(true, file, host, 4);
    // Show, hide, show leaves one child, found by the file path used as its name. Creating a new
    // system on each show would leave two.
    ASSERT_EQ(host->getChildrenCount(), 1u);
    EXPECT_TRUE(host->getChildByName(file)->isVisible());
    PUtils::showParticelFromNodeCenter(false, file, host, 4);
    EXPECT_FALSE(host->getChildByName(file)->isVisible());
}

TEST_F(PUtilsTest, CollisionOverloadsUseWorldBoxes) {
    Node* holder = addBox(Vec2(100, 100), engine::Size(1, 1));
    // Its local position is (0, 0) while its world corner is (100, 100), so an overload that
    // compared local positions would give wrong answers in the rows below.
    Node* a = addBox(Vec2(0, 0), engine::Size(40, 40), holder);  // world box (100, 100, 40, 40)
    Node* b = addBox(Vec2(150, 100));                            // world box (150, 100, 40, 40)
    Node* c = addBox(Vec2(120, 100));                            // centres 20 apart from a
    Node* d = addBox(Vec2(120.5f, 100));                         // 20.5 apart
    struct Case {
        const char* what;
        bool got;
        bool want;
    };
    // Limits are inclusive: (3, 4) is exactly 5 from the origin and collides. In the box rows a
    // spans x 100 to 140 and b starts at 150. Shifting b by -20 brings it to 130, an overlap,
    // while -5 leaves it at 145. Widening a by 15 takes it to 155, past b's edge. The point at x
    // 145 misses a, but its 10 by 10 rectangle must extend left of the point to reach 140.
    const Case cases[] = {
        {"points at r", PUtils::isOneCollideWithOne(Vec2(0, 0), Vec2(3, 4), 5), true},
        {"points beyond r", PUtils::isOneCollideWithOne(Vec2(0, 0), Vec2(3, 4.1f), 5), false},
        {"boxes apart", PUtils::isOneCollideWithOne(a, b, false, Vec2(), Vec2()), false},
        {"boxes overlap", PUtils::isOneCollideWithOne(a, c, false, Vec2(), Vec2()), true},
        {"centres 20 apart", PUtils::isOneCollideWithOne(a, c, true, Vec2(), Vec2()), true},
        {"centres 20.5 apart", PUtils::isOneCollideWithOne(a, d, true, Vec2(), Vec2()), false},
        {"centres moved together", PUtils::isOneCollideWithOne(a, b, true, Vec2(40, 0), Vec2()), true},
        {"point in box", PUtils::isOneCollideWithOne(Vec2(110, 110), a, false, 0, 0), true},
        {"point out of box", PUtils::isOneCollideWithOne(Vec2(145, 110), a, false, 0, 0), false},
        {"point rectangle reaches box", PUtils::isOneCollideWithOne(Vec2(145, 110), a, true, 10, 10), true},
        {"box shifted onto other", PUtils::isOneCollideWithOne(a, b, -20, 0, 0, 0), true},
        {"box shifted short", PUtils::isOneCollideWithOne(a, b, -5, 0, 0, 0), false},
        {"box grown onto other", PUtils::isOneCollideWithOne(b, a, 0, 0, 15, 0), true},
        {"box grown by size", PUtils::isOneCollideWithOne(b, a, 0, 0, 0, 0), false},
        {"point in shifted box", PUtils::isOneCollideWithOne(Vec2(145, 110), a, 10, 0, 0, 0, false, 0, 0),
         true},
        {"point rectangle vs grown box",
         PUtils::isOneCollideWithOne(Vec2(160, 110), a, 0, 0, 15, 0, true, 10, 10), true},
        {"point rectangle vs short box",
         PUtils::isOneCollideWithOne(Vec2(160, 110), a, 0, 0, 5, 0, true, 10, 10), false},
        {"distance within", PUtils::isOneCollideWithAnotherOne(a, c, 20), true},
        {"distance beyond", PUtils::isOneCollideWithAnotherOne(a, b, 49), false},
    };
    // The calls were all made while the table was built; this loop only compares, and names the
    // row that differs.
    for (const Case& k : cases) EXPECT_EQ(k.got, k.want) << k.what;

    // Measured between world positions, (100, 100) and (150, 100). It is also why a limit of 49
    // fails in the table.
    EXPECT_FLOAT_EQ(PUtils::GetDistance(a, b), 50.0f);
    EXPECT_EQ(PUtils::getPositionWorld(a, nullptr), Vec2(100, 100));
    // With a reference node the result is in that node's space: (150, 100) less the holder's (100,
    // 100). Null instead gives world coordinates.
    EXPECT_EQ(PUtils::getPositionWorld(b, holder), Vec2(50, 0));
    EXPECT_EQ(PUtils::getPositionInWorldFromPoint(a, Vec2(5, 5)), Vec2(105, 105));
    // A plain node's rectangle is its corners' bounds: flipped, it still has a positive width.
    Node* flipped = addBox(Vec2(100, 100));
    // The box mirrors around its left edge at x 100, so its corners fall at x 60 and 100. The
    // rectangle has to start at 60 with width 40, not at 100 with width -40.
    flipped->setScaleX(-1);
    EXPECT_EQ(PUtils::getRectWorld(flipped), engine::Rect(60, 100, 40, 40));
    EXPECT_EQ(PUtils::getRectWorld(nullptr), engine::Rect());
    // Both angles point from the second argument to the first: (1, 1) seen from the origin is at
    // 45 degrees, and (0, 0) seen from (0, 2) lies straight down, at minus half pi. Swapping the
    // arguments turns the result by half a circle.
    EXPECT_NEAR(PUtils::getDegree(Vec2(1, 1), Vec2(0, 0)), 45.0f, 1e-3f);
    EXPECT_NEAR(PUtils::getRadain(Vec2(0, 0), Vec2(0, 2)), -M_PI / 2, 1e-5f);
}

TEST_F(PUtilsTest, ImageMeasuresReadBlackPixelsAndTransparentShare) {
    // Builds an image of one grey level and one alpha. Autorelease hands the reference from new to
    // the pool, so the calls below can use the result inline without releasing it.
    auto image = [](int w, int h, unsigned char r, unsigned char a) {
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = r;
            rgba[i + 3] = a;
        }
        auto* img = new engine::Image();
        img->initWithRawData(rgba.data(), w, h, false);
        img->autorelease();
        return img;
    };
    // Alpha decides the share, not colour: black with alpha 0 is wholly blank, and the same black
    // with alpha 255 is not blank at all.
    EXPECT_FLOAT_EQ(PUtils::getImgBlankspace(image(8, 8, 0, 0)), 1.0f);
    EXPECT_FLOAT_EQ(PUtils::getImgBlankspace(image(8, 8, 0, 255)), 0.0f);
    EXPECT_FLOAT_EQ(PUtils::getImgBlankspace(image(8, 8, 0, 30)), 1.0f) << "alpha below 31 is blank";
    EXPECT_FLOAT_EQ(PUtils::getImgBlankspace(nullptr), 0.0f);

    // Upper half (rows 0..3 from the top) white, lower half black; only the samples in row 0 and
    // row 4 decide the share; made half transparent in the lower rows.
    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Four bytes per pixel, rows stored from the top: the first pixel of row 4 starts at
            // byte (4 * 8 + 0) * 4 = 128.
            unsigned char* p = &rgba[(y * 8 + x) * 4];
            p[0] = p[1] = p[2] = 0;
            p[3] = 0;
        }
    auto* halves = new engine::Image();
    halves->initWithRawData(rgba.data(), 8, 8, false);
    halves->autorelease();
    EXPECT_FLOAT_EQ(PUtils::getImgBlankspace(halves), 0.5f);
    struct Case {
        // The point is measured upwards from the bottom edge, while the pixel rows run downwards,
        // so the row read is the height minus y.
        Vec2 point;
        bool transparent;
    };
    // Points on the border count as transparent whatever the pixel: (3, 8) maps to row 0, which is
    // white, and still gives true. For (3, 0) the row would be 8, past the last row, 7.
    const Case cases[] = {
        {Vec2(3, 0), true},     {Vec2(0, 3), true},  {Vec2(8, 3), true},
        {Vec2(3, 8), true},     {Vec2(3, 6), false},  // row 8 - 6 = 2: white
        {Vec2(3, 2), true},                           // row 6: black
        {Vec2(3, 4), true},                           // row 4: black (row height - y, not height - y - 1)
        {Vec2(3, 4.5f), false},                       // row trunc(3.5) = 3: white
    };
    for (const Case& c : cases)
        EXPECT_EQ(PUtils::getPointImageIsTransparent(halves, c.point), c.transparent)
            << c.point.x << "," << c.point.y;
    EXPECT_FALSE(PUtils::getPointImageIsTransparent(nullptr, Vec2(3, 3)));
}

TEST_F(PUtilsTest, ListenersAreWiredOntoNumberedLayoutNodes) {
    Node* layout = addBox(Vec2());
    // The items hang one level below the layout, so finding them takes more than a look at its
    // direct children.
    Node* group = addBox(Vec2(), engine::Size(1, 1), layout);
    std::vector<QZSprite*> items;
    for (int n = 1; n <= 2; ++n) {
        QZSprite* item = QZSprite::create();
        item->setName(n == 1 ? "item001" : "item002");
        group->addChild(item);
        items.push_back(item);
    }
    // The shadow is a child of the layout and not a sibling of the item. It is found from the
    // layout by the item's name with _shadow added.
    Node* shadow = addBox(Vec2(), engine::Size(1, 1), layout);
    shadow->setName("item001_shadow");
    // The range asks for items 1 to 3 but only two exist, so a number without a node must be
    // passed over. Each item found carries its own number as the user tag.
    PUtils::addListenerWithKey(layout, "item", 1, 3, nullptr, nullptr, nullptr, [](Node*, QZTouchEvent*) {});
    EXPECT_FLOAT_EQ(items[0]->getUserTag(), 1.0f);
    EXPECT_FLOAT_EQ(items[1]->getUserTag(), 2.0f);
    EXPECT_TRUE(items[0]->isRelativeMove());
    EXPECT_TRUE(items[1]->isTouchSwallowsTouches());
    PUtils::setNodeShadowVisible(layout, items[0], false);
    EXPECT_FALSE(shadow->isVisible());
    PUtils::setNodeShadowVisible(layout, items[1], false);  // no shadow: nothing happens

    // Moves the item from the group to the layout with the given z order. Automatic touch
    // registration must read as on afterwards, so that the item still responds under its new
    // parent.
    PUtils::addQZChildToAnotherParent(items[1], layout, 7);
    EXPECT_EQ(items[1]->getParent(), layout);
    EXPECT_EQ(items[1]->getLocalZOrder(), 7);
    EXPECT_TRUE(items[1]->isAutoRegisterTouchEventListener());
}

}  // namespace
