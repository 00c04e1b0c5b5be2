// Key frames driven through an action timeline run on real nodes.

#include <gtest/gtest.h>

#include <ostream>

#include "TimelineTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/EngineFixture.h"
#include "timeline/AlphaFrame.h"
#include "timeline/AnchorPointFrame.h"
#include "timeline/ColorFrame.h"
#include "timeline/InnerActionFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/RotationSkewFrame.h"
#include "timeline/ScaleFrame.h"
#include "timeline/TextureFrame.h"
#include "timeline/VisibleFrame.h"
#include "timeline/ZOrderFrame.h"

namespace {

using namespace engine;
using namespace engine::timeline;
using timeline_test::addKey;
using timeline_test::addTrack;
using timeline_test::makeTimeline;

// Extends the engine fixture with a GL context for the suite and with cleanup of the render
// caches, so that tests can use real sprites and textures.
class KeyFrameTest : public testing_support::EngineTest {
  protected:
    // Texture key frames need real textures, hence a GL context.
    static void SetUpTestSuite() { context = GLContext::createHeadless(64, 64); }
    static void TearDownTestSuite() { context.reset(); }
    // Caches and programs are engine objects too; the leak check must not count them.
    void TearDown() override {
        // The nodes go first because sprites hold textures, then the caches, and the base class
        // comes last because it compares the live object count.
        scene()->removeAllChildren();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        GLProgramCache::destroyInstance();
        EngineTest::TearDown();
    }
    // Shared by the tests of one suite. InnerActionFrameTest inherits the suite hooks and this
    // same variable, so the context is created and reset once for each of the two suites.
    static std::unique_ptr<GLContext> context;

    // A node with action tag `tag` in the running scene.
    Node* addNode(int tag) {
        Node* node = Node::create();
        node->setUserData(tag);
        scene()->addChild(node);
        return node;
    }
};

TEST_F(KeyFrameTest, InterpolatingKindsFollowTheirEasingBetweenKeyFrames) {
    Node* node = addNode(3);
    // Several tracks drive one node at the same time with different easings, so an easing applied
    // to the wrong track would show.
    ActionTimeline* tl = makeTimeline(60);
    Timeline* position = addTrack(tl, 3);
    // The easing between two key frames comes from the earlier one: quad-in is set at frame 0,
    // while the key frame at 60 keeps the linear default.
    addKey<PositionFrame>(
        position, 0, [](PositionFrame* f) { f->setPosition(Vec2(0, 10)); }, true, kTweenQuadIn);
    addKey<PositionFrame>(position, 60, [](PositionFrame* f) { f->setPosition(Vec2(120, 70)); });
    Timeline* scale = addTrack(tl, 3);
    addKey<ScaleFrame>(
        scale, 0,
        [](ScaleFrame* f) {
            f->setScaleX(1);
            f->setScaleY(2);
        },
        true, kTweenSineOut);
    addKey<ScaleFrame>(scale, 60, [](ScaleFrame* f) {
        f->setScaleX(3);
        f->setScaleY(0);
    });
    Timeline* skew = addTrack(tl, 3);
    // The tween type is left linear here and for colour and anchor, so their expected values use t
    // itself.
    addKey<RotationSkewFrame>(skew, 0, [](RotationSkewFrame* f) {
        f->setSkewX(0);
        f->setSkewY(-90);
    });
    addKey<RotationSkewFrame>(skew, 60, [](RotationSkewFrame* f) {
        f->setSkewX(360);
        f->setSkewY(90);
    });
    Timeline* colour = addTrack(tl, 3);
    addKey<ColorFrame>(colour, 0, [](ColorFrame* f) { f->setColor(Color3B(0, 200, 255)); });
    addKey<ColorFrame>(colour, 60, [](ColorFrame* f) { f->setColor(Color3B(240, 0, 255)); });
    Timeline* alpha = addTrack(tl, 3);
    addKey<AlphaFrame>(
        alpha, 0, [](AlphaFrame* f) { f->setAlpha(255); }, true, kTweenCubicOut);
    addKey<AlphaFrame>(alpha, 60, [](AlphaFrame* f) { f->setAlpha(0); });
    Timeline* anchor = addTrack(tl, 3);
    addKey<AnchorPointFrame>(anchor, 0, [](AnchorPointFrame* f) { f->setAnchorPoint(Vec2(0, 1)); });
    addKey<AnchorPointFrame>(anchor, 60, [](AnchorPointFrame* f) { f->setAnchorPoint(Vec2(1, 0)); });
    // A custom curve given by points, as the editor stores them.
    Timeline* custom = addTrack(tl, 4);
    // The curve gets a second node, because two position tracks on one node would overwrite each
    // other.
    Node* other = addNode(4);
    // addKey takes no curve points, so the returned frame is kept and given them afterwards.
    PositionFrame* curved = addKey<PositionFrame>(
        custom, 0, [](PositionFrame* f) { f->setPosition(Vec2(0, 0)); }, true, kTweenCustom);
    const std::vector<float> points = {0, 0, 0.42f, 0, 0.58f, 1, 1, 1};
    curved->setEasingParams(points);
    addKey<PositionFrame>(custom, 60, [](PositionFrame* f) { f->setPosition(Vec2(100, 0)); });

    // The timeline runs on the scene because tracks bind within the tree of the node it runs on,
    // and the two nodes are siblings.
    scene()->runAction(tl);
    ASSERT_TRUE(tl->gotoFrameAndPlay(0, false));
    // At frame 60 the timeline finishes and the action manager drops it (with its key frames).
    for (int frame : {15, 30, 45, 60}) {
        stepFrames(15);
        float t = frame / 60.0f;
        // At frame 30, t is 0.5 and quad-in gives 0.25, so x is 120 * 0.25 = 30 and y is 10 + 60 *
        // 0.25 = 25.
        float q = ease(kTweenQuadIn, {}, t), s = ease(kTweenSineOut, {}, t), c = ease(kTweenCubicOut, {}, t);
        EXPECT_NEAR(node->getPositionX(), 120 * q, 1e-3f) << frame;
        EXPECT_NEAR(node->getPositionY(), 10 + 60 * q, 1e-3f) << frame;
        EXPECT_NEAR(node->getScaleX(), 1 + 2 * s, 1e-4f) << frame;
        EXPECT_NEAR(node->getScaleY(), 2 - 2 * s, 1e-4f) << frame;
        EXPECT_NEAR(node->getRotationSkewX(), 360 * t, 1e-3f) << frame;
        EXPECT_NEAR(node->getRotationSkewY(), -90 + 180 * t, 1e-3f) << frame;
        EXPECT_EQ(node->getColor(), Color3B(static_cast<uint8_t>(std::lround(240 * t)),
                                            static_cast<uint8_t>(std::lround(200 - 200 * t)), 255))
            << frame;
        // Opacity is rounded, not cut off: at t 0.5 cubic-out gives 0.875, and 255 - 223.125 =
        // 31.875 becomes 32.
        EXPECT_EQ(node->getOpacity(), static_cast<uint8_t>(std::lround(255 - 255 * c))) << frame;
        EXPECT_NEAR(node->getAnchorPoint().x, t, 1e-5f) << frame;
        EXPECT_NEAR(node->getAnchorPoint().y, 1 - t, 1e-5f) << frame;
        EXPECT_NEAR(other->getPositionX(), 100 * customBezierEase(points, t), 1e-3f) << frame;
    }
    // The node keeps the last applied position after the timeline has been dropped.
    EXPECT_NEAR(other->getPositionX(), 100, 1e-4f);
}

TEST_F(KeyFrameTest, FirstKeyFrameHoldsBeforeItAndTweenOffJumps) {
    Node* node = addNode(3);
    ActionTimeline* tl = makeTimeline(60);
    Timeline* track = addTrack(tl, 3);
    // With tween off the value holds until the next key frame: x is still 100 at frame 39 and
    // becomes 200 at 40.
    addKey<PositionFrame>(
        track, 20, [](PositionFrame* f) { f->setPosition(Vec2(100, 0)); }, false);
    addKey<PositionFrame>(track, 40, [](PositionFrame* f) { f->setPosition(Vec2(200, 0)); });
    // This differs from both key frames, so the first case, checked after no steps at all, shows
    // that starting to play applied the first one.
    node->setPosition(Vec2(-5, -5));
    node->runAction(tl);
    tl->gotoFrameAndPlay(0, false);
    const struct {
        int frame;
        float x;
    } cases[] = {{0, 100}, {10, 100}, {20, 100}, {39, 100}, {40, 200}, {60, 200}};
    for (const auto& c : cases) {
        // The step count is the distance from the current frame: 0, 10, 10, 19, 1 and 20. Frame 60
        // has to come last because the timeline ends there.
        stepFrames(c.frame - tl->getCurrentFrame());
        EXPECT_FLOAT_EQ(node->getPositionX(), c.x) << c.frame;
    }
}

TEST_F(KeyFrameTest, VisibilityZOrderAndTextureActOnEntry) {
    // Pictures in the writable folder, and one sprite frame in the cache.
    auto writePicture = [&](const std::string& name, int w, int h) {
        std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 200);
        // Made with new, so this code holds a reference and has to release it, or the leak check
        // would count the image.
        Image* image = new Image();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), w, h, false));
        std::string path = writablePath() + name;
        EXPECT_TRUE(image->saveToFile(path, false));
        image->release();
        return path;
    };
    // The sizes differ so that content size and texture rect tell which picture is shown.
    std::string a = writePicture("tl_a.png", 8, 4);
    std::string b = writePicture("tl_b.png", 16, 16);
    Texture2D* textureB = TextureCache::getInstance()->addImage(b);
    ASSERT_NE(textureB, nullptr);
    // A 6 by 5 piece of the second picture, which the key frame at 10 names.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(textureB, Rect(4, 4, 6, 5)), "tl_frame");

    // The sprite starts on the second picture so that the key frame at 0, which names the first,
    // makes a difference that can be checked.
    Sprite* sprite = Sprite::create(b);
    ASSERT_NE(sprite, nullptr);
    sprite->setUserData(5);
    Node* sibling = Node::create();
    // The sprite starts below its sibling, 2 against 3, so z 9 at frame 20 changes their order.
    scene()->addChild(sprite, 2);
    scene()->addChild(sibling, 3);

    ActionTimeline* tl = makeTimeline(30);
    Timeline* visible = addTrack(tl, 5);
    addKey<VisibleFrame>(visible, 0, [](VisibleFrame* f) { f->setVisible(true); });
    addKey<VisibleFrame>(visible, 10, [](VisibleFrame* f) { f->setVisible(false); });
    addKey<VisibleFrame>(visible, 20, [](VisibleFrame* f) { f->setVisible(true); });
    Timeline* z = addTrack(tl, 5);
    addKey<ZOrderFrame>(z, 10, [](ZOrderFrame* f) { f->setZOrder(1); });
    addKey<ZOrderFrame>(z, 20, [](ZOrderFrame* f) { f->setZOrder(9); });
    Timeline* texture = addTrack(tl, 5);
    addKey<TextureFrame>(texture, 0, [&](TextureFrame* f) { f->setTextureName(a); });
    addKey<TextureFrame>(texture, 10, [](TextureFrame* f) { f->setTextureName("tl_frame"); });
    addKey<TextureFrame>(texture, 20, [](TextureFrame* f) { f->setTextureName("no/such/picture.png"); });
    sprite->runAction(tl);
    tl->gotoFrameAndPlay(0, false);

    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(sprite->getLocalZOrder(), 1);  // the first z-order key frame holds before it
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance()->addImage(a));
    EXPECT_EQ(sprite->getContentSize().width, 8);

    stepFrames(10);
    EXPECT_FALSE(sprite->isVisible());
    // The piece is cut from the second picture's texture, so the texture alone does not prove the
    // switch; the 6 by 5 rect does.
    EXPECT_EQ(sprite->getTexture(), textureB);
    EXPECT_EQ(sprite->getTextureRect().size.width, 6);
    EXPECT_EQ(sprite->getTextureRect().size.height, 5);

    Log::setEchoToStderr(false);
    stepFrames(10);
    Log::setEchoToStderr(true);
    EXPECT_TRUE(sprite->isVisible());
    // Sorting here keeps the check independent of when the scene next sorts its children.
    sibling->getParent()->sortAllChildren();
    EXPECT_EQ(scene()->getChildren().back(), sprite);  // z 9 now sorts after the sibling (z 3)
    // A picture that does not load leaves the sprite as it was, with a line in the log.
    EXPECT_EQ(sprite->getTexture(), textureB);
    EXPECT_TRUE(Log::contains("no/such/picture.png", "timeline"));

    // Texture key frames on a node that is not a sprite are refused with a log line.
    Node* plain = Node::create();
    scene()->addChild(plain);
    plain->setUserData(5);
    // tl is already running on the sprite, so a clone is run on the plain node, where its tag 5
    // tracks bind to that node.
    ActionTimeline* again = tl->clone();
    plain->runAction(again);
    // Cleared so that a match below can come only from the clone.
    Log::clear();
    Log::setEchoToStderr(false);
    again->gotoFrameAndPause(0);
    Log::setEchoToStderr(true);
    EXPECT_TRUE(Log::contains("is not a sprite", "timeline"));
}

std::unique_ptr<GLContext> KeyFrameTest::context;

// The inner timeline of a nested node, started by the outer timeline's key frame at frame 50.
struct InnerCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* label;
    int type;
    // When false the name is not set at all, which leaves the key frame to its own indices.
    bool withName;
    const char* name;
    int start, end;  // the key frame's own range
    int expectStart, expectEnd;
    // The loop flag is checked only in cases that expect inner to play.
    bool expectPlaying, expectLoop;
};

// Test listings and failures name the case instead of dumping its bytes (which vary by run).
void PrintTo(const InnerCase& c, std::ostream* os) {
    *os << c.label;
}

class InnerActionFrameTest : public KeyFrameTest, public ::testing::WithParamInterface<InnerCase> {};

TEST_P(InnerActionFrameTest, StartsTheInnerRangeClippedToTheOuterTimeline) {
    const InnerCase& c = GetParam();
    Node* nested = addNode(9);
    ActionTimeline* inner = makeTimeline(40);
    inner->addAnimationInfo(AnimationInfo("inner", 0, 30));
    inner->addAnimationInfo(AnimationInfo("late", 30, 34));
    // The key frame finds the inner timeline by this tag on the node its track is bound to, so
    // inner has to be running there before outer plays.
    inner->setTag(77);
    nested->runAction(inner);
    // Paused, inner stays attached at frame 0, a known state for the checks that follow.
    inner->gotoFrameAndPause(0);

    ActionTimeline* outer = makeTimeline(60);
    Timeline* track = addTrack(outer, 9);
    addKey<InnerActionFrame>(
        track, 50,
        [&](InnerActionFrame* f) {
            f->setInnerActionType(c.type);
            // Set in each case, though only the single-frame one expects inner to land on it.
            f->setSingleFrameIndex(7);
            f->setStartFrameIndex(c.start);
            f->setEndFrameIndex(c.end);
            if (c.withName) f->setAnimationName(c.name);
            f->setInnerTimelineTag(77);
        },
        false);
    scene()->runAction(outer);
    // A pause does not start the inner animation.
    outer->gotoFrameAndPause(50);
    EXPECT_FALSE(inner->isPlaying());
    EXPECT_EQ(inner->getCurrentFrame(), 0);

    // Playing from 0 makes the timeline enter key frame 50 by running into it, which does start
    // inner.
    outer->gotoFrameAndPlay(0, false);
    stepFrames(50);
    EXPECT_EQ(inner->isPlaying(), c.expectPlaying);
    // Outer has 60 - 50 = 10 frames left, so inner's range is cut to at most 10: 0..30 becomes
    // 0..10 and 2..40 becomes 2..12, while 30..34 and 5..8 fit and stay.
    EXPECT_EQ(inner->getStartFrame(), c.expectStart);
    EXPECT_EQ(inner->getEndFrame(), c.expectEnd);
    if (c.expectPlaying) {
        EXPECT_EQ(inner->isLoop(), c.expectLoop);
    } else {
        // The single-frame kind leaves inner paused on 7, with a range from there to inner's own
        // end at 40.
        EXPECT_EQ(inner->getCurrentFrame(), 7);
    }
}

// "-- ALL --" selects the whole inner timeline, 0..40 before the cut. An unknown name falls back
// to the key frame's indices, 5..8. Where a known name decides, the indices are 0 and 0, so a
// range wrongly taken from them would show.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InnerActionFrameTest,
    ::testing::Values(
        InnerCase{"NoLoopNamed", InnerActionFrame::kNoLoopAction, true, "inner", 0, 0, 0, 10, true, false},
        InnerCase{"LoopAll", InnerActionFrame::kLoopAction, true, "-- ALL --", 0, 0, 0, 10, true, true},
        InnerCase{"ShortNamedRangeKept", InnerActionFrame::kLoopAction, true, "late", 0, 0, 30, 34, true,
                  true},
        InnerCase{"UnknownNameKeepsIndices", InnerActionFrame::kNoLoopAction, true, "nope", 5, 8, 5, 8, true,
                  false},
        InnerCase{"IndicesWithoutName", InnerActionFrame::kLoopAction, false, "", 2, 40, 2, 12, true, true},
        InnerCase{"SingleFrame", InnerActionFrame::kSingleFrame, true, "inner", 0, 0, 7, 40, false, false}),
    [](const ::testing::TestParamInfo<InnerCase>& info) { return std::string(info.param.label); });

}  // namespace
