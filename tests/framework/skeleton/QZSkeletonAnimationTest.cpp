// The framework skeleton node: animation helpers per track, event times, slot fades, bone
// bindings, slot picture replacement, pixel replacement in the atlas page, positions and anchors,
// touch rectangle and bounds, clones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "QZSkeletonTestFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Touch.h"
#include "engine/math/AffineTransform.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Timeline.h"

using engine::Color4B;
using engine::Vec2;

namespace {

// The helpers lead from a node and a slot name to what the slot shows: the region attachment, its
// corners and the atlas page behind it. Tests read these before and after a call to see what moved
// or was replaced.
class QZSkeletonAnimationTest : public skeleton_test::SkeletonTest {
  protected:
    // A node made by name through the cache, added to the running scene.
    QZSkeletonAnimation* addGirl(const Vec2& position = Vec2(), engine::Node* parent = nullptr) {
        // Nodes made by name share one cached data object and one atlas page; the page and clone
        // tests depend on that.
        QZSkeletonAnimation* node = QZSkeletonAnimation::createWithFile(girl.c_str(), 1.0f);
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. The failure is recorded here, and the caller stops on the null result.
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setPosition(position);
        (parent ? parent : scene())->addChild(node);
        return node;
    }

    // Null for an unknown slot, an empty slot or another kind of attachment such as a mesh. The
    // type check is what makes the static_cast below valid.
    static skel::RegionAttachment* regionOf(QZSkeletonAnimation* node, const char* slot) {
        skel::Slot* s = node->findSlot(slot);
        if (!s || !s->getAttachment() || s->getAttachment()->getType() != skel::Attachment::Type::Region)
            return nullptr;
        return static_cast<skel::RegionAttachment*>(s->getAttachment());
    }

    // Four x, y pairs, starting with bottom-left and then upper-left. They stay all zero when the
    // slot shows no region.
    static std::vector<float> cornersOf(QZSkeletonAnimation* node, const char* slot) {
        std::vector<float> v(8);
        skel::RegionAttachment* r = regionOf(node, slot);
        if (r) r->computeWorldVertices(node->findSlot(slot)->bone, v.data());
        return v;
    }

    // Follows attachment, atlas region and page down to the texture. The pointer is borrowed, so
    // callers must not release it.
    static engine::Texture2D* pageOf(QZSkeletonAnimation* node, const char* slot) {
        skel::RegionAttachment* r = regionOf(node, slot);
        return r ? static_cast<engine::Texture2D*>(r->rendererObject->page->rendererObject) : nullptr;
    }

    // An owned texture of one colour (the caller releases it).
    static engine::Texture2D* solid(int w, int h, const Color4B& c) {
        // The image serves only to fill the texture and is released as soon as that is done; the
        // texture keeps the one reference that passes to the caller.
        engine::Image* image = makeImage(w, h, [c](int, int) { return c; });
        auto* texture = new engine::Texture2D();
        EXPECT_TRUE(texture->initWithImage(image));
        image->release();
        return texture;
    }

    // The sizes are asserted first so that the loop cannot read past the end of the shorter
    // vector.
    static void expectVectorsNear(const std::vector<float>& a, const std::vector<float>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-3) << "component " << i;
    }
};

// Bone maths in floats: 90 degree rotations leave a few millionths.
#define EXPECT_VEC2_NEAR(a, b)         \
    do {                               \
        const Vec2 va = (a), vb = (b); \
        EXPECT_NEAR(va.x, vb.x, 1e-3); \
        EXPECT_NEAR(va.y, vb.y, 1e-3); \
    } while (0)

// Allows one unit per channel for rounding, alpha included. The bytes become int before the
// subtraction, so 3 - 5 is -2 and not 254.
bool near(const Color4B& a, const Color4B& b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
           std::abs(a.a - b.a) <= 1;
}

}  // namespace

// ---------------------------------------------------------------- animation

TEST_F(QZSkeletonAnimationTest, TracksRecordTheirNamesLoopsAndCompletion) {
    QZSkeletonAnimation* node = addGirl();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(QZBase::nodeQZInstanceType(node), QZBase::kInstanceSkeletonAnimation);
    // The look-up starts from the node pointer and must arrive at the QZBase part of this same
    // object.
    EXPECT_EQ(QZBase::convertToQZBase(node), static_cast<QZBase*>(node));
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));  // empty track

    // Track 1 is used while track 0 stays empty, so an answer taken from the wrong track would
    // show.
    ASSERT_NE(node->playAnimation("aniIdle", true, 1), nullptr);
    stepFrames(1);
    EXPECT_EQ(node->getAnimationName(1), "aniIdle");
    EXPECT_EQ(node->getAnimationName(2), "");
    EXPECT_EQ(node->getPlayingAnimationName(1), "aniIdle");
    EXPECT_TRUE(node->isAnimationLoop(1));
    EXPECT_FALSE(node->isAnimationLoop(0));
    // Track 7 was never used and -1 is no track at all; both answer false and must not be used as
    // an index.
    EXPECT_FALSE(node->isAnimationLoop(7));
    EXPECT_FALSE(node->isAnimationLoop(-1));
    node->stopAnimation(1);
    // The playing name is read from the live track and is empty at once, unlike the recorded name
    // on the next line.
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    EXPECT_EQ(node->getAnimationName(1), "aniIdle");  // kept after the track is cleared

    skel::TrackEntry* walk = node->playAnimation("walk", false, 0);
    ASSERT_NE(walk, nullptr);
    // Delay 0 queues the animation behind the end of walk. After 1.0 s walk still runs; after 2.1
    // s the queued one has taken over and its name is the recorded one.
    node->addAnimation("aniIdle", false, 0, 0);
    stepTime(1.0f);
    EXPECT_FALSE(node->isSkeletonAniCompleted(0));
    EXPECT_EQ(node->getAnimationName(0), "walk");
    stepTime(1.1f);
    EXPECT_EQ(node->getAnimationName(0), "aniIdle");  // the queued one started

    // Unknown names give null from both ways of playing and from the look-up.
    EXPECT_EQ(node->playAnimation("nothing", true, 0), nullptr);
    EXPECT_EQ(node->playAnimationReverse("nothing", false), nullptr);
    EXPECT_EQ(node->getAnimation("nothing"), nullptr);
    EXPECT_NE(node->getEvent("hit"), nullptr);

    node->playAnimation("walk", false, 0);
    // Long enough to pass the end of walk, which the steps above place between 1.0 and 2.1 s.
    stepTime(2.5f);
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    node->stopAllAnimation();
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
}

TEST_F(QZSkeletonAnimationTest, ReversePlayStartsJustBeforeTheEndAndRunsBackwards) {
    QZSkeletonAnimation* node = addGirl();
    ASSERT_NE(node, nullptr);
    skel::TrackEntry* entry = node->playAnimationReverse("aniIdle", false);
    ASSERT_NE(entry, nullptr);
    // Reverse play starts 0.01 s before the end of the 2 s animation.
    EXPECT_NEAR(entry->time, 1.99f, 1e-4);
    EXPECT_EQ(node->getTimeScale(), -1);
    // Six frames are 0.1 s; at time scale -1 the entry goes from 1.99 back to 1.89.
    stepFrames(6);
    EXPECT_NEAR(entry->time, 1.89f, 1e-3);

    entry = node->playAnimationReverse("aniIdle", true);
    ASSERT_NE(entry, nullptr);
    // A looping entry starts 10000 rounds of 2 s in, less 0.01, and so has a long way to run back
    // before it reaches zero. Floats near 20000 are about 0.002 apart, hence the wider tolerance.
    EXPECT_NEAR(entry->time, 19999.99f, 0.01);
    EXPECT_EQ(node->getTimeScale(), -1);

    ASSERT_NE(node->playAnimation("walk", true, 0), nullptr);
    // Forward play has to set the node's time scale back to 1, or walk would run backwards after a
    // reverse play.
    EXPECT_EQ(node->getTimeScale(), 1);
}

TEST_F(QZSkeletonAnimationTest, PauseResumeSeekAndMixes) {
    QZSkeletonAnimation* node = addGirl();
    ASSERT_NE(node, nullptr);
    skel::TrackEntry* entry = node->playAnimation("aniIdle", true, 0);
    ASSERT_NE(entry, nullptr);
    stepFrames(6);
    const float t = entry->time;
    node->pauseAllAnimation();
    stepFrames(6);
    EXPECT_EQ(entry->time, t);
    // The node and the entry have separate time scales that multiply. The node runs at 2 here, but
    // the paused entry still stands still.
    node->resumeAllAnimation(2);
    node->pauseAnimation(entry);
    stepFrames(6);
    EXPECT_EQ(entry->time, t);
    node->resumeAnimation(entry, 1);
    // Seeking sets the entry's own time, so the six frames that follow count on from 1.0.
    node->seekAnimation(entry, 1.0f);
    stepFrames(6);
    EXPECT_NEAR(entry->time, 1.2f, 1e-4);  // 0.1 s at time scale 2

    const char* names[] = {"aniIdle", "walk"};
    // The list form sets the mix for both orders of two different names; an animation mixed with
    // itself keeps 0.
    node->setAnimationMix(names, 2, 0.2f);
    const skel::Animation* idle = node->getAnimation("aniIdle");
    const skel::Animation* walk = node->getAnimation("walk");
    EXPECT_FLOAT_EQ(node->getStateData()->getMix(idle, walk), 0.2f);
    EXPECT_FLOAT_EQ(node->getStateData()->getMix(walk, idle), 0.2f);
    EXPECT_FLOAT_EQ(node->getStateData()->getMix(idle, idle), 0.0f);
    // The form with two names overwrites the value that the list form gave this pair.
    node->setAnimationMix("walk", "aniIdle", 0.5f);
    EXPECT_FLOAT_EQ(node->getStateData()->getMix(walk, idle), 0.5f);
}

TEST_F(QZSkeletonAnimationTest, EventTimes) {
    QZSkeletonAnimation* node = addGirl();
    ASSERT_NE(node, nullptr);
    // Finds one event timeline and one of another kind, so the table can aim at each by index
    // without relying on their order in the data.
    const auto& timelines = node->getAnimation("aniIdle")->getTimelines();
    int eventIndex = -1, otherIndex = -1;
    for (size_t i = 0; i < timelines.size(); ++i) {
        if (dynamic_cast<const skel::EventTimeline*>(timelines[i].get()))
            eventIndex = static_cast<int>(i);
        else
            otherIndex = static_cast<int>(i);
    }
    // In the table -1 means searching all timelines, so an index that was not found would silently
    // turn its case into a different one.
    ASSERT_GE(eventIndex, 0);
    ASSERT_GE(otherIndex, 0);
    struct Case {
        const char* animation;
        const char* event;
        const char* text;
        // -1 searches every timeline, a valid index only that one. Other values, such as size() or
        // -2, find nothing.
        int timeline;
        float time;
    };
    // aniIdle fires "hit" at 0.5 with text "a" and at 1.5 with text "b". A null text accepts any,
    // so the first key wins and gives 0.5. The answer is -1 when the animation, the event, the
    // text or the timeline does not fit.
    const Case cases[] = {
        {"aniIdle", "hit", nullptr, -1, 0.5f},
        {"aniIdle", "hit", "b", -1, 1.5f},
        {"aniIdle", "hit", "a", -1, 0.5f},  // the key's text defaults to the definition's
        {"aniIdle", "hit", "z", -1, -1.0f},
        {"aniIdle", "hit", nullptr, eventIndex, 0.5f},
        {"aniIdle", "hit", nullptr, otherIndex, -1.0f},
        {"aniIdle", "hit", nullptr, static_cast<int>(timelines.size()), -1.0f},
        {"aniIdle", "hit", nullptr, -2, -1.0f},
        {"aniIdle", "step", nullptr, -1, -1.0f},
        {"walk", "step", nullptr, -1, 0.25f},
        {"nothing", "hit", nullptr, -1, -1.0f},
        {nullptr, "hit", nullptr, -1, -1.0f},
    };
    for (const Case& c : cases) {
        // std::string cannot be built from a null pointer, so the cases with null print a
        // placeholder.
        SCOPED_TRACE(std::string(c.animation ? c.animation : "(null)") + " " + c.event + " " +
                     (c.text ? c.text : "(null)") + " " + std::to_string(c.timeline));
        EXPECT_FLOAT_EQ(node->getAnimationEventTime(c.animation, c.event, c.text, c.timeline), c.time);
    }
}

// ---------------------------------------------------------------- slot fades

TEST_F(QZSkeletonAnimationTest, SlotFadesRunOnFramesAndEnd) {
    QZSkeletonAnimation* node = addGirl();
    ASSERT_NE(node, nullptr);
    node->slotFadeOut("head", 0.5f);
    stepTime(0.25f);
    // Halfway through a fade from 255 to 0 the value is 127.5; the tolerance of 2 covers frame
    // steps that do not land exactly on 0.25 s.
    EXPECT_NEAR(node->getSlotOpacity("head"), 127, 2);
    stepTime(0.25f);
    // The frame times may add up to slightly less than 0.5 s, so one more frame makes sure the end
    // is reached.
    stepFrames(1);
    EXPECT_EQ(node->findSlot("head")->a, 0.0f);
    // A fade still in the list would overwrite this value on the next frames.
    node->setSlotOpacity("head", 100);
    stepFrames(5);
    EXPECT_EQ(node->getSlotOpacity("head"), 100);  // the fade is gone

    // A second fade of the slot replaces the first.
    node->slotFadeTo("head", 1.0f, 0);
    // Half of the 1 s fade has run. Left alive, it would reach 0 at the same moment the new fade
    // reaches 255, so the final value tells which one is in charge.
    stepTime(0.5f);
    node->slotFadeIn("head", 0.5f);
    stepTime(0.5f);
    stepFrames(1);
    EXPECT_EQ(node->getSlotOpacity("head"), 255);

    // No duration, the opacity already there, or an unknown slot: nothing changes.
    node->slotFadeTo("head", 0, 0);
    node->slotFadeTo("head", 1.0f, 255);
    node->slotFadeTo("nothing", 1.0f, 0);
    stepTime(0.5f);
    EXPECT_EQ(node->getSlotOpacity("head"), 255);
    // An unknown slot reads as fully opaque, not as an error.
    EXPECT_EQ(node->getSlotOpacity("nothing"), 255);

    // Stopped fades keep the alpha they reached; clearing stops them all.
    node->slotFadeOut("head", 1.0f);
    node->slotFadeOut("body", 1.0f);
    stepTime(0.5f);
    // Stops only the fade on "head"; the one on "body" runs on until clearSlotFadeTo().
    node->stopSlotFadeTo("head");
    const unsigned char head = node->getSlotOpacity("head");
    EXPECT_NEAR(head, 127, 2);
    node->clearSlotFadeTo();
    const unsigned char body = node->getSlotOpacity("body");
    // Both fades would reach 0 within this time if they still ran, so unchanged values show that
    // they are gone.
    stepTime(0.5f);
    EXPECT_EQ(node->getSlotOpacity("head"), head);
    EXPECT_EQ(node->getSlotOpacity("body"), body);
}

// ---------------------------------------------------------------- bone bindings

TEST_F(QZSkeletonAnimationTest, BoundNodesFollowBonePositionRotationAndScale) {
    // The skeleton and the bound nodes sit in two branches with different position, rotation and
    // scale. A binding that left out either chain of parents would give wrong numbers below.
    engine::Node* outer = engine::Node::create();
    outer->setPosition(Vec2(400, 300));
    outer->setRotation(10);
    scene()->addChild(outer);
    QZSkeletonAnimation* node = addGirl(Vec2(50, 20), outer);
    ASSERT_NE(node, nullptr);
    node->setRotation(30);
    node->setScale(2);

    engine::Node* holder = engine::Node::create();
    holder->setPosition(Vec2(100, 100));
    holder->setRotation(5);
    holder->setScale(0.5f);
    scene()->addChild(holder);
    engine::Node* bound = engine::Node::create();
    holder->addChild(bound);
    engine::Node* plain = engine::Node::create();
    holder->addChild(plain);

    // An unknown bone is refused with false, and the same node can still be bound to a real bone
    // afterwards.
    EXPECT_FALSE(node->bindNodeToBone(bound, "nothing"));
    // Offset (3, 4) from the bone, rotation followed with 7 degrees added, scale followed with a
    // factor of 2.
    ASSERT_TRUE(node->bindNodeToBone(bound, "head", Vec2(3, 4), true, 7, true, 2));
    ASSERT_TRUE(node->bindNodeToBone(plain, "body"));
    // Bindings are applied as frames run, so the nodes move only after a step.
    stepFrames(1);

    const skel::Bone* head = node->findBone("head");
    // The offset is added in the skeleton's own space. The point then goes through world space
    // into the holder's space, because a node's position is relative to its parent.
    const Vec2 expected =
        holder->convertToNodeSpace(node->convertToWorldSpace(Vec2(head->worldX + 3, head->worldY + 4)));
    EXPECT_NEAR(bound->getPositionX(), expected.x, 1e-3);
    EXPECT_NEAR(bound->getPositionY(), expected.y, 1e-3);
    // -(bone 90) - (root 0) + offset 7 + (30 + 10) - 5
    EXPECT_NEAR(bound->getRotation(), -48, 1e-3);
    // bone 1 x root 1 x (2 x 1) / 0.5 x 2
    EXPECT_NEAR(bound->getScaleX(), 8, 1e-4);
    EXPECT_NEAR(bound->getScaleY(), 8, 1e-4);
    // Position only: rotation and scale stay.
    EXPECT_EQ(plain->getRotation(), 0);
    EXPECT_EQ(plain->getScaleX(), 1);
    const Vec2 bodyAt = holder->convertToNodeSpace(node->convertToWorldSpace(node->getBonePosition("body")));
    EXPECT_NEAR(plain->getPositionX(), bodyAt.x, 1e-3);

    // Without a parent the node is skipped until it is added again.
    bound->retain();
    // The parent's reference goes away here. The retain above keeps the node alive until the
    // holder has it again, and only then is it released.
    bound->removeFromParentAndCleanup(false);
    // Moved to the origin so that any write by the binding would show.
    bound->setPosition(Vec2());
    stepFrames(2);
    EXPECT_EQ(bound->getPosition(), Vec2());
    holder->addChild(bound);
    bound->release();
    // The binding survived the time without a parent and works again on the next frame, with no
    // new call to bindNodeToBone().
    stepFrames(1);
    EXPECT_NEAR(bound->getPositionX(), expected.x, 1e-3);

    // Removal is per node: the next frame must leave this one at the origin while "plain" still
    // follows its bone.
    node->removeBindNode(bound);
    bound->setPosition(Vec2());
    stepFrames(1);
    EXPECT_EQ(bound->getPosition(), Vec2());
    EXPECT_NEAR(plain->getPositionX(), bodyAt.x, 1e-3);  // other bindings keep going
    node->removeBindNode(plain);
}

// ---------------------------------------------------------------- positions

TEST_F(QZSkeletonAnimationTest, SlotAndBonePositionsAnchorsAndInfo) {
    QZSkeletonAnimation* node = addGirl(Vec2(10, 20));
    ASSERT_NE(node, nullptr);
    // Bone and slot positions are in the skeleton's space; the world versions add the node's
    // place. For "head" (0, 150) plus (10, 20) gives (10, 170), and "body" at (0, 50) gives (10,
    // 70).
    EXPECT_VEC2_NEAR(node->getBonePosition("head"), Vec2(0, 150));
    EXPECT_VEC2_NEAR(node->getSlotPosition("head"), Vec2(0, 150));
    EXPECT_VEC2_NEAR(node->getSlotWorldPosition("head"), Vec2(10, 170));
    EXPECT_VEC2_NEAR(node->getBoneWorldPosition("body"), Vec2(10, 70));

    // The anchor is the point of the slot's picture that lies on the bone, as a fraction of its
    // size. Head: 0.5 - 10 / 100 = 0.4 and 0.5 - 20 / 200 = 0.4. Body: the bone lies at (-50, 0)
    // from the picture's centre, which turned back by 90 degrees is (0, -50), so 0.5 and 0.5 - 50
    // / 200 = 0.25. A slot without a picture and an unknown slot give zero.
    struct Case {
        const char* slot;
        Vec2 anchor;
    };
    // head: x 10, y 20 on 100 x 200; body: x 50, rotation -90 on 100 x 200.
    const Case cases[] = {
        {"head", Vec2(0.4f, 0.4f)}, {"body", Vec2(0.5f, 0.25f)}, {"hat", Vec2()}, {"nothing", Vec2()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const Vec2 a = node->getSlotAnchorPoint(c.slot);
        EXPECT_NEAR(a.x, c.anchor.x, 1e-5);
        EXPECT_NEAR(a.y, c.anchor.y, 1e-5);
    }

    Vec2 anchor, position;
    engine::Size size;
    float rotation = 0;
    ASSERT_TRUE(node->getSlotInfo("body", anchor, position, size, rotation));
    EXPECT_VEC2_NEAR(position, Vec2(10, 70));
    EXPECT_EQ(size, engine::Size(100, 200));
    EXPECT_EQ(rotation, 90);
    // "hat" is a slot that shows nothing, "nothing" is no slot; both return false. The rotation
    // from the successful call is read again afterwards to show that a refusal does not write to
    // it.
    EXPECT_FALSE(node->getSlotInfo("hat", anchor, position, size, rotation));
    EXPECT_FALSE(node->getSlotInfo("nothing", anchor, position, size, rotation));
    EXPECT_EQ(rotation, 90);  // untouched
}

// ---------------------------------------------------------------- slot pictures

TEST_F(QZSkeletonAnimationTest, SlotTextureTakesThePlaceAndSizeOfTheSlotPicture) {
    QZSkeletonAnimation* node = addGirl();
    ASSERT_NE(node, nullptr);
    const std::string small =
        writePng("small.png", 50, 50, [](int, int) { return Color4B(255, 255, 0, 255); });
    // Taken before the replacement: the new picture must cover exactly these corners.
    const std::vector<float> before = cornersOf(node, "body");
    ASSERT_TRUE(node->setSlotTexture("body", small.c_str()));
    skel::RegionAttachment* shown = regionOf(node, "body");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getName(), "qzattachment");
    // Width, height and rotation come from the picture that was replaced, while the atlas region
    // keeps the new picture's own 50 pixels. So 50 x 50 pixels are stretched over 100 x 200.
    EXPECT_EQ(shown->width, 100);
    EXPECT_EQ(shown->height, 200);
    EXPECT_EQ(shown->rotation, -90);
    EXPECT_EQ(shown->rendererObject->width, 50);
    expectVectorsNear(cornersOf(node, "body"), before);  // stretched over the slot picture

    // Flipped: the same place, top and bottom edges swapped.
    const std::vector<float> head = cornersOf(node, "head");
    // The last argument flips the picture by swapping its top and bottom edges; it does not move
    // the slot.
    ASSERT_TRUE(node->setSlotTexture("head", small.c_str(), "RGBA8888", true));
    const std::vector<float> flipped = cornersOf(node, "head");
    EXPECT_NEAR(flipped[0], head[2], 1e-3);  // bottom-left now where upper-left was
    EXPECT_NEAR(flipped[1], head[3], 1e-3);
    EXPECT_NEAR(flipped[2], head[0], 1e-3);
    EXPECT_NEAR(flipped[3], head[1], 1e-3);

    // A picture that cannot be loaded leaves the slot as it is.
    engine::Log::clear();
    EXPECT_FALSE(node->setSlotTexture("body", (dir + "absent.png").c_str()));
    // Compares the pointer, so the earlier replacement is still the same object and was not
    // rebuilt.
    EXPECT_EQ(regionOf(node, "body"), shown);
    EXPECT_TRUE(engine::Log::contains("setSlotTexture", "QZUtils"));
    EXPECT_FALSE(node->setSlotTexture("nothing", small.c_str()));

    // No setup picture and nothing shown: no geometry to take.
    EXPECT_FALSE(node->setSlotTexture("hat", small.c_str()));
    // The failed call must not leave a half-made attachment in the empty slot.
    EXPECT_EQ(node->findSlot("hat")->getAttachment(), nullptr);
    // No setup picture, but a shown one: the second replacement takes the first one's geometry.
    ASSERT_TRUE(node->setSkin("skin001"));
    ASSERT_TRUE(node->setAttachment("hat", "hat"));
    // The corners of the real hat. After two replacements in a row they must be the same, so the
    // geometry is handed on from one replacement to the next.
    const std::vector<float> hat = cornersOf(node, "hat");
    ASSERT_TRUE(node->setSlotTexture("hat", small.c_str()));
    ASSERT_TRUE(node->setSlotTexture("hat", small.c_str()));
    EXPECT_EQ(regionOf(node, "hat")->y, 40);
    expectVectorsNear(cornersOf(node, "hat"), hat);
}

TEST_F(QZSkeletonAnimationTest, SlotTextureFromATextureIsFreedWhenReplacedOrCleared) {
    QZSkeletonAnimation* node = addGirl();
    ASSERT_NE(node, nullptr);
    // Each texture starts with one reference, held by this test. Any count above 1 later on
    // belongs to a replacement that is still alive.
    engine::Texture2D* first = solid(50, 50, Color4B(255, 0, 255, 255));
    engine::Texture2D* second = solid(20, 10, Color4B(0, 255, 255, 255));
    ASSERT_TRUE(node->setSlotTexture("head", first));
    EXPECT_EQ(first->getReferenceCount(), 2u);  // its one-region atlas holds it
    // Nothing may stay registered under the shared key once the call has returned.
    EXPECT_EQ(skel::SlotTextureRegistry::getInstance().get(QZSkeletonAnimation::kSlotTextureKey), nullptr);
    EXPECT_EQ(pageOf(node, "head"), first);

    ASSERT_TRUE(node->setSlotTexture("head", second));
    EXPECT_EQ(first->getReferenceCount(), 1u);  // the first replacement is gone
    EXPECT_EQ(second->getReferenceCount(), 2u);
    // Still the slot's 100, although the second texture is only 20 wide: the size does not come
    // from the replacement.
    EXPECT_EQ(regionOf(node, "head")->width, 100);
    // The cast chooses the texture overload; a bare nullptr would fit the file name overload as
    // well.
    EXPECT_FALSE(node->setSlotTexture("head", static_cast<engine::Texture2D*>(nullptr)));

    // Clearing leaves the slot empty and does not bring the original picture back.
    node->clearSlotTexture("head");
    EXPECT_EQ(node->findSlot("head")->getAttachment(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    node->clearSlotTexture("nothing");

    // Replacements still shown go with the node.
    ASSERT_TRUE(node->setSlotTexture("body", first));
    node->removeFromParentAndCleanup(true);
    // The node was autoreleased when it was created, so its last reference may go only when the
    // pool is drained.
    drainPool();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
    second->release();
}

TEST_F(QZSkeletonAnimationTest, AttachmentPixelsChangeInTheSharedPage) {
    QZSkeletonAnimation* a = addGirl();
    QZSkeletonAnimation* b = addGirl(Vec2(300, 0));
    ASSERT_TRUE(a && b);
    // The page is reached through b while the pixels are changed through a, which proves that both
    // nodes draw from one texture.
    engine::Texture2D* page = pageOf(b, "head");
    ASSERT_NE(page, nullptr);

    // Exactly the size of the head region, as the picture is written pixel for pixel and not
    // scaled.
    engine::Image* magenta = makeImage(100, 200, [](int, int) { return Color4B(255, 0, 255, 255); });
    ASSERT_TRUE(a->setSlotAttachmentTexture("head", nullptr, magenta));
    engine::Image* seen = readTexture(page);
    ASSERT_NE(seen, nullptr);
    // Head fills x 100 to 199 and y 0 to 199 of the page. The middle and two opposite corners must
    // have changed, while column 99, the last one of body, must not.
    EXPECT_TRUE(near(seen->getPixel(150, 100), Color4B(255, 0, 255, 255)));
    EXPECT_TRUE(near(seen->getPixel(100, 0), Color4B(255, 0, 255, 255)));
    EXPECT_TRUE(near(seen->getPixel(199, 199), Color4B(255, 0, 255, 255)));
    EXPECT_TRUE(near(seen->getPixel(99, 100), Color4B(255, 0, 0, 255)));  // body untouched
    EXPECT_TRUE(near(seen->getPixel(225, 25), Color4B(0, 0, 255, 255)));  // hat_red untouched
    seen->release();

    // No picture: transparent. An unknown attachment name falls back to the shown one.
    ASSERT_TRUE(a->setSlotAttachmentTexture("head", "nothing", static_cast<engine::Image*>(nullptr)));
    seen = readTexture(page);
    EXPECT_EQ(seen->getPixel(150, 100).a, 0);
    EXPECT_TRUE(near(seen->getPixel(50, 100), Color4B(255, 0, 0, 255)));
    seen->release();

    // A mesh attachment's region, from a file.
    const std::string patch =
        writePng("patch.png", 50, 50, [](int, int) { return Color4B(255, 255, 0, 255); });
    // The mesh's region covers the pixel (225, 25), which was blue above and is yellow afterwards.
    // Below the 50 x 50 patch the page stays transparent at (225, 75).
    ASSERT_TRUE(a->setSlotAttachmentTexture("cape", nullptr, patch));
    seen = readTexture(page);
    EXPECT_TRUE(near(seen->getPixel(225, 25), Color4B(255, 255, 0, 255)));
    EXPECT_EQ(seen->getPixel(225, 75).a, 0);
    seen->release();

    // Refused: another size, unknown slot, slot without any attachment, unreadable file.
    engine::Log::clear();
    // 100 x 200 does not fit the 50 x 50 region of "cape", and a picture of another size is
    // refused rather than stretched.
    EXPECT_FALSE(a->setSlotAttachmentTexture("cape", nullptr, magenta));
    EXPECT_TRUE(engine::Log::contains("setSlotAttachmentTexture", "QZUtils"));
    EXPECT_FALSE(a->setSlotAttachmentTexture("nothing", nullptr, magenta));
    // The cast picks the image overload. Null would mean clearing to transparent, but without an
    // attachment there is no region to clear.
    EXPECT_FALSE(a->setSlotAttachmentTexture("hat", nullptr, static_cast<engine::Image*>(nullptr)));
    EXPECT_FALSE(a->setSlotAttachmentTexture("cape", nullptr, dir + "absent.png"));
    // Read again after all the refusals: the yellow patch is still there, so none of them wrote to
    // the page.
    seen = readTexture(page);
    EXPECT_TRUE(near(seen->getPixel(225, 25), Color4B(255, 255, 0, 255)));
    seen->release();
    magenta->release();
}

// ---------------------------------------------------------------- touch, bounds, clones

TEST_F(QZSkeletonAnimationTest, ContentRectIsTheBoxInNodeSpaceAndTouchesUseIt) {
    QZSkeletonAnimation* plain = addGirl();
    QZSkeletonAnimation* node = addGirl(Vec2(600, 200));
    ASSERT_TRUE(plain && node);
    // Taken from an unscaled node at the origin. The second node has the same skeleton, so its
    // rectangle must match whatever its own position and scale are.
    const engine::Rect reference = plain->getSpContentRectInNode();
    EXPECT_GT(reference.size.width, 0);
    // A mirrored x axis and a squashed y axis: a rectangle that still held the node's scale would
    // come out twice as wide or half as high.
    node->setScaleX(-2);
    node->setScaleY(0.5f);
    const engine::Rect r = node->getSpContentRectInNode();
    EXPECT_NEAR(r.origin.x, reference.origin.x, 1e-3);
    EXPECT_NEAR(r.origin.y, reference.origin.y, 1e-3);
    EXPECT_NEAR(r.size.width, reference.size.width, 1e-3);
    EXPECT_NEAR(r.size.height, reference.size.height, 1e-3);

    // Rotated: the node-space rectangle mapped into the parent.
    node->setRotation(90);
    const engine::Rect mapped = node->getNodeToParentAffineTransform().applyToRect(r);
    const engine::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, mapped.origin.x, 1e-3);
    EXPECT_NEAR(box.size.height, mapped.size.height, 1e-3);
    EXPECT_EQ(node->getContentScaleSize(), box.size);

    // Touches: the content rectangle, or the custom size around the anchor point.
    const Vec2 centre = plain->convertToWorldSpace(Vec2(reference.getMidX(), reference.getMidY()));
    engine::Touch inside(1, centre);
    // Five units past the right edge at the same height, so only the width decides.
    engine::Touch outside(2, plain->convertToWorldSpace(Vec2(reference.getMaxX() + 5, reference.getMidY())));
    EXPECT_TRUE(plain->containsTouchLocation(&inside));
    EXPECT_FALSE(plain->containsTouchLocation(&outside));
    plain->setAnchorPoint(Vec2(0.5f, 0.5f));
    plain->setTouchAbleSize(engine::Size(40, 60));
    // The custom size is laid around the anchor: -0.5 x 40 = -20 and -0.5 x 60 = -30. It reaches
    // 20 to the right and 30 up, so (15, 25) is inside and (25, 0) is not.
    EXPECT_EQ(plain->getCustomizeTouchRect(), engine::Rect(-20, -30, 40, 60));
    engine::Touch near1(3, plain->convertToWorldSpace(Vec2(15, 25)));
    engine::Touch far1(4, plain->convertToWorldSpace(Vec2(25, 0)));
    EXPECT_TRUE(plain->containsTouchLocation(&near1));
    EXPECT_FALSE(plain->containsTouchLocation(&far1));
}

TEST_F(QZSkeletonAnimationTest, ClonesShareTheData) {
    QZSkeletonAnimation* node = addGirl(Vec2(30, 40));
    ASSERT_NE(node, nullptr);
    node->setSkeletonDataFile((girl + ".json").c_str());
    node->setAtlasFile((girl + ".atlas").c_str());
    node->setOpacity(120);
    node->setColor(engine::Color3B(10, 20, 30));
    node->setOnClick([](engine::Node*, QZTouchEvent*) {});
    QZSkeletonData* data = node->getCachedData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(node->isOwnsSkeletonData());
    // One reference is the cache's, the other the node's. Each full clone adds one more, which the
    // count of 3 below checks.
    EXPECT_EQ(data->getReferenceCount(), 2u);

    // A full clone takes its own reference to the cached data and copies file names, position,
    // opacity, colour and the click callback.
    auto* copy = dynamic_cast<QZSkeletonAnimation*>(node->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCachedData(), data);
    EXPECT_EQ(data->getReferenceCount(), 3u);
    EXPECT_EQ(copy->getSkeletonDataFile(), girl + ".json");
    EXPECT_EQ(copy->getAtlasFile(), girl + ".atlas");
    EXPECT_EQ(copy->getPosition(), Vec2(30, 40));
    EXPECT_EQ(copy->getOpacity(), 120);
    EXPECT_EQ(copy->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_TRUE(copy->isClickAble());

    QZSkeletonAnimation* light = node->cloneWithSkeletonData(true, false);
    ASSERT_NE(light, nullptr);
    // This kind of clone only borrows the skeleton data: it reports no cached data and adds no
    // reference. The data therefore has to be kept alive by someone else for as long as the clone
    // exists.
    EXPECT_EQ(light->getCachedData(), nullptr);
    EXPECT_EQ(light->getSkeletonData(), data->getSkeletonData());
    EXPECT_EQ(data->getReferenceCount(), 3u);  // no reference of its own
    EXPECT_EQ(light->getOpacity(), 120);
    EXPECT_FALSE(light->isClickAble());
    // With false as the first argument the look is not copied, so opacity and position keep the
    // defaults of a new node.
    QZSkeletonAnimation* bare = node->cloneWithSkeletonData(false, false);
    EXPECT_EQ(bare->getOpacity(), 255);
    EXPECT_EQ(bare->getPosition(), Vec2());

    // A node that read its own files clones through the cache.
    auto* own = new QZSkeletonAnimation();
    ASSERT_TRUE(own->initWithFiles((girl + ".json").c_str(), (girl + ".atlas").c_str(), 1.0f));
    EXPECT_TRUE(own->isOwnsSkeletonData());
    // Reading the files directly gives a separate skeleton data object, even though the cache
    // already holds one for the same files.
    EXPECT_NE(own->getSkeletonData(), data->getSkeletonData());
    auto* fromOwn = dynamic_cast<QZSkeletonAnimation*>(own->clone(false, false));
    ASSERT_NE(fromOwn, nullptr);
    // Cloning by way of the cache gives the clone the shared data, so it does not depend on the
    // node it came from, which is released next.
    EXPECT_EQ(fromOwn->getCachedData(), data);
    own->release();
    auto* failing = new QZSkeletonAnimation();
    EXPECT_FALSE(failing->initWithFiles((dir + "absent.json").c_str(), (girl + ".atlas").c_str(), 1.0f));
    failing->release();
}

TEST_F(QZSkeletonAnimationTest, OwnReaderOnAGivenAtlasAndRotatedRegionsRefused) {
    std::string text = skeleton_test::girlAtlas();
    const size_t head = text.find("head\n  rotate: false");
    // Without this stop a changed atlas text would give npos, and replace() would throw on it.
    ASSERT_NE(head, std::string::npos);
    text.replace(head, std::strlen("head\n  rotate: false"), "head\n  rotate: true");
    // The node gets only the raw pointer from atlas.get(), so this local has to outlive it.
    auto atlas = skel::Atlas::createFromText(text, dir, skel::EngineTextureLoader::create());
    ASSERT_TRUE(atlas);
    EXPECT_EQ(QZSkeletonAnimation::createWithFile((dir + "absent.json").c_str(), atlas.get(), 1.0f), nullptr);
    QZSkeletonAnimation* node =
        QZSkeletonAnimation::createWithFile((girl + ".json").c_str(), atlas.get(), 1.0f);
    ASSERT_NE(node, nullptr);
    // Skeleton data read on a given atlas belongs to the node and does not enter the cache, hence
    // the null on the next line.
    EXPECT_TRUE(node->isOwnsSkeletonData());
    EXPECT_EQ(node->getCachedData(), nullptr);
    // The size matches the head region, so the refusal below is due to the rotation alone; the log
    // entry confirms the reason.
    engine::Image* green = makeImage(100, 200, [](int, int) { return Color4B(0, 255, 0, 255); });
    engine::Log::clear();
    EXPECT_FALSE(node->setSlotAttachmentTexture("head", nullptr, green));
    EXPECT_TRUE(engine::Log::contains("rotated", "QZUtils"));
    // Only the rotated region is refused; "body" on the same page can still be written.
    EXPECT_TRUE(node->setSlotAttachmentTexture("body", nullptr, static_cast<engine::Image*>(nullptr)));
    green->release();
    drainPool();  // the node goes before its atlas
}

TEST_F(QZSkeletonAnimationTest, TapsOnTheSkeletonReachItsClickCallback) {
    QZSkeletonAnimation* node = addGirl(Vec2(600, 200));
    ASSERT_NE(node, nullptr);
    int clicks = 0;
    node->setOnClick([&clicks](engine::Node*, QZTouchEvent*) { ++clicks; });
    stepFrames(1);
    const engine::Rect r = node->getSpContentRectInNode();
    // The rectangle is in node space, so each touch point is converted to world space first.
    tap(1, node->convertToWorldSpace(Vec2(r.getMidX(), r.getMidY())));
    EXPECT_EQ(clicks, 1);
    tap(2, node->convertToWorldSpace(Vec2(r.getMaxX() + 20, r.getMidY())));
    EXPECT_EQ(clicks, 1);

    // Leaving the scene removes the listeners; coming back registers them again.
    node->retain();
    // No cleanup, so the click callback stays on the node although the touch listener is removed
    // on leaving the scene.
    node->removeFromParentAndCleanup(false);
    EXPECT_FALSE(node->hasSingleTouchListener());
    scene()->addChild(node);
    node->release();
    EXPECT_TRUE(node->hasSingleTouchListener());
    stepFrames(20);  // past the double-click gap
    tap(3, node->convertToWorldSpace(Vec2(r.getMidX(), r.getMidY())));
    EXPECT_EQ(clicks, 2);
}
