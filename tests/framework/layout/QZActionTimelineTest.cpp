// The second dialect's action timeline on the virtual clock: the template paused at frame 0, the
// plays (whole, named, narrowed, relative), binding by action tag, events and the last frame in
// frame order, nested-layout key frames, and the key-frame readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTestFixture.h"
#include "engine/actions/DelayTime.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZActionTimeline.h"
#include "framework/layout/QZInnerActionFrame.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/nodes/QZSprite.h"
#include "skeleton/Json.h"
#include "timeline/EventFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/Timeline.h"

using namespace engine;
using engine::timeline::Timeline;

namespace {

constexpr int kTag = QZLayerJson2x::kTimelineActionTag;

class QZActionTimelineTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        layout = show(QZLayerJson2x::create("fixtures/layouts/timeline2.json"));
        ASSERT_NE(layout, nullptr);
        mover = layout->getSubNode("mover");
        tinted = layout->getSubNode("tinted");
        inner = layout->getSubLayerJson("inner");
        ASSERT_TRUE(mover && tinted && inner);
        innerSprite = inner->getSubNode("innerSprite");
        ASSERT_NE(innerSprite, nullptr);
    }

    // Records events and last frames of the timeline a play starts.
    QZLayerJson::AnimationStartCallback recorder() {
        return [this](QZActionTimeline* timeline) {
            started = timeline;
            timeline->setFrameEventCallFunc([this](engine::timeline::Frame* frame) {
                events.push_back(static_cast<engine::timeline::EventFrame*>(frame)->getEvent());
            });
            timeline->setLastFrameCallFunc([this] { events.push_back("last"); });
        };
    }

    // A one-sprite layout whose sprite (action tag 3) moves from (0, 0) to (120, 0) in 60 frames.
    QZLayerJson2x* oneTrack(const std::string& more = "") {
        const std::string path =
            writeFile("one.json", R"({"Content": {"Content": {
            "Animation": {"Duration": 60, )" +
                                      more + R"("Timelines": [{"ActionTag": 3, "Property": "Position",
              "Frames": [{"FrameIndex": 0, "X": 0, "Y": 0}, {"FrameIndex": 60, "X": 120, "Y": 0}]}]},
            "AnimationList": [{"Name": "part", "StartIndex": 10, "EndIndex": 40}],
            "ObjectData": {"ctype": "GameLayerObjectData", "Children": [
              {"ctype": "SpriteObjectData", "Name": "s", "ActionTag": 3}]}}}})");
        return show(QZLayerJson2x::create(path.c_str()));
    }

    QZLayerJson2x* layout = nullptr;
    Node* mover = nullptr;
    Node* tinted = nullptr;
    QZLayerJson* inner = nullptr;
    Node* innerSprite = nullptr;
    QZActionTimeline* started = nullptr;
    std::vector<std::string> events;
};

TEST_F(QZActionTimelineTest, TheTemplateShowsFrameZeroAndStaysAttached) {
    QZActionTimeline* timeline = layout->getActionTimeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->getTag(), kTag);
    EXPECT_EQ(layout->getActionByTag(kTag), timeline);
    EXPECT_EQ(timeline->getDuration(), 60);
    EXPECT_EQ(mover->getPosition(), Vec2(0, 0));
    EXPECT_EQ(tinted->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(tinted->getLocalZOrder(), 5);
    EXPECT_TRUE(tinted->isVisible());
    // Before a track's first key frame that frame's state holds: "late" leaves its file place,
    // and the picture of the texture key frame at 20 shows from the start.
    EXPECT_EQ(layout->getSubNode("late")->getPosition(), Vec2(0, 0));
    Texture2D* picture = TextureCache::getInstance()->addImage("fixtures/layouts/pic_b.png");
    EXPECT_EQ(static_cast<QZSprite*>(tinted)->getTexture(), picture);

    // Bound by action tag: the last node visited with a tag keeps its tracks, and the nested
    // layout's node of the same tag as an outer track belongs to the nested timeline only.
    const auto& byTag = timeline->getTimelinesByTag();
    EXPECT_EQ(byTag.at(7)[0]->getNode(), mover);
    EXPECT_EQ(byTag.at(9)[0]->getNode(), layout->getSubNode("secondNine"));
    EXPECT_EQ(byTag.at(10)[0]->getNode(), inner);
    EXPECT_EQ(inner->getActionTimeline()->getTimelines()[0]->getNode(), innerSprite);

    stepFrames(120);
    EXPECT_EQ(layout->getActionByTag(kTag), timeline);
    EXPECT_FALSE(timeline->isDone());
    EXPECT_EQ(mover->getPosition(), Vec2(0, 0));
}

TEST_F(QZActionTimelineTest, DurationsOfTheNamedRanges) {
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("show"), 0.5f);  // the first "show" wins
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("idle"), 29 / 60.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(""), 1.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 1.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("absent"), 0);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("back"), 0);  // 30..10 is left out

    // (40 - 10) / (0.5 x 60) = 1 s; without "Speed" twice as fast; a held timeline gives 0.
    EXPECT_FLOAT_EQ(oneTrack(R"("Speed": 0.5, )")->getAnimationDuration("part"), 1.0f);
    EXPECT_FLOAT_EQ(oneTrack()->getAnimationDuration("part"), 0.5f);
    EXPECT_FLOAT_EQ(oneTrack(R"("Speed": 0, )")->getAnimationDuration("part"), 0);

    QZLayerJson2x* still = show(QZLayerJson2x::create("fixtures/layouts/kinds2.json"));
    EXPECT_EQ(still->getActionTimeline(), nullptr);
    EXPECT_EQ(still->playAllAnimation(false, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(still->playAnimation("show", false, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(still->playAnimationRelative(still->getSubNode("sprite"), nullptr, false, false, nullptr),
              nullptr);
    EXPECT_FLOAT_EQ(still->getAnimationDuration(""), 0);
}

TEST_F(QZActionTimelineTest, ANamedPlayRunsACloneOnTheBoundNodes) {
    bool playingWhenStarted = true;
    engine::RefPtr<QZActionTimeline> clone(
        layout->playAnimation("show", false, false, nullptr, [&](QZActionTimeline* timeline) {
            started = timeline;
            playingWhenStarted = timeline->isPlaying();
        }));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), layout->getActionTimeline());
    EXPECT_EQ(started, clone.get());
    EXPECT_FALSE(playingWhenStarted);  // called before the range is chosen
    EXPECT_EQ(clone->getTag(), kTag);

    stepFrames(15);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 30);
    EXPECT_FLOAT_EQ(mover->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(mover->getScaleY(), 2);
    EXPECT_FLOAT_EQ(mover->getRotationSkewX(), 45);
    EXPECT_FLOAT_EQ(mover->getRotationSkewY(), 22.5f);
    EXPECT_EQ(mover->getOpacity(), 155);
    EXPECT_EQ(tinted->getColor().r, 255);
    EXPECT_NEAR(tinted->getColor().g, 128, 1);
    EXPECT_NEAR(tinted->getColor().b, 128, 1);
    EXPECT_FLOAT_EQ(layout->getSubNode("secondNine")->getPositionX(), 15);
    EXPECT_FLOAT_EQ(layout->getSubNode("firstNine")->getPositionX(), 0);
    EXPECT_FLOAT_EQ(innerSprite->getPositionX(), 0);
    // A custom curve through (0, 1) twice rises early.
    EXPECT_GT(layout->getSubNode("eased")->getPositionX(), 70);
    EXPECT_TRUE(layout->isRunning() && clone->isPlaying());

    stepFrames(15);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 60);
    EXPECT_TRUE(clone->isDone());
    stepFrames(1);
    EXPECT_EQ(layout->getNumberOfRunningActions(), 1u);  // only the template is left
    EXPECT_FLOAT_EQ(mover->getPositionX(), 60);
}

TEST_F(QZActionTimelineTest, EventsInnerAnimationsAndTheLastFrameArriveInFrameOrder) {
    ASSERT_TRUE(layout->playAllAnimation(false, false, nullptr, recorder()));
    stepFrames(1, 0.25f);  // frames 1 .. 15
    EXPECT_EQ(events, (std::vector<std::string>{"half"}));
    stepFrames(2, 0.25f);  // .. 45
    EXPECT_EQ(events, (std::vector<std::string>{"half", "threeQuarters"}));
    EXPECT_TRUE(tinted->getLocalZOrder() == 50 && !tinted->isVisible());
    EXPECT_EQ(inner->getNumberOfRunningActions(), 1u);
    stepFrames(1, 0.25f);  // .. 60: the inner key frame at 50, then the end
    EXPECT_EQ(events, (std::vector<std::string>{"half", "threeQuarters", "last"}));
    // The inner key frame started a clone of the nested timeline on the nested layout; its range
    // 0..30 is cut to the 10 frames left of the outer timeline after frame 50.
    EXPECT_EQ(inner->getNumberOfRunningActions(), 2u);
    stepFrames(120);
    EXPECT_FLOAT_EQ(innerSprite->getPositionX(), 10);
    EXPECT_EQ(inner->getNumberOfRunningActions(), 1u);

    // Key frames of different tracks passed in one step come in frame order, not track order.
    const std::string path = writeFile("events.json", R"({"Content": {"Content": {
        "Animation": {"Duration": 12, "Timelines": [
          {"ActionTag": 3, "Property": "FrameEvent", "Frames": [{"FrameIndex": 8, "Value": "third"}]},
          {"ActionTag": 3, "Property": "FrameEvent", "Frames": [{"FrameIndex": 5, "Value": "second"}]},
          {"ActionTag": 4, "Property": "FrameEvent", "Frames": [{"FrameIndex": 2, "Value": "first"}]}]},
        "ObjectData": {"ctype": "GameLayerObjectData", "Children": [
          {"ctype": "SpriteObjectData", "Name": "a", "ActionTag": 3}, {"ctype": "SpriteObjectData", "Name": "b",
           "ActionTag": 4}]}}}})");
    QZLayerJson2x* quick = show(QZLayerJson2x::create(path.c_str()));
    ASSERT_NE(quick, nullptr);
    events.clear();
    ASSERT_TRUE(quick->playAllAnimation(false, false, nullptr, recorder()));
    stepFrames(1, 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "third", "last"}));
}

TEST_F(QZActionTimelineTest, ALoopingPlayRepeatsItsEventsAndNeverPilesUpInnerClones) {
    ASSERT_TRUE(layout->playAllAnimation(false, true, nullptr, recorder()));
    stepFrames(150);
    const std::vector<std::string> pass = {"half", "threeQuarters", "last"};
    std::vector<std::string> expected;
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), pass.begin(), pass.end());
    expected.push_back("half");
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(started->isDone());
    EXPECT_LE(inner->getNumberOfRunningActions(), 2u);  // its template and the latest clone

    layout->stopAllAnimation();
    EXPECT_EQ(layout->getNumberOfRunningActions(), 0u);
    const Vec2 stopped = mover->getPosition();
    stepFrames(10);
    EXPECT_EQ(mover->getPosition(), stopped);
}

TEST_F(QZActionTimelineTest, OnlyAndFramesOnlyLeaveWhatTheRangeDoesNotConcern) {
    Node* late = layout->getSubNode("late");
    late->setPosition(Vec2(7, 7));
    // "late" has key frames only after "show": its track is not in the narrowed clone.
    ASSERT_TRUE(layout->playAnimationOnly("show", true, false, nullptr, nullptr));
    stepFrames(5);
    EXPECT_EQ(late->getPosition(), Vec2(7, 7));
    EXPECT_FLOAT_EQ(mover->getPositionX(), 10);
    // The whole timeline applies the frame state of every track.
    ASSERT_TRUE(layout->playAnimation("show", true, false, nullptr, nullptr));
    stepFrames(1);
    EXPECT_EQ(late->getPosition(), Vec2(0, 0));

    // "idle" (31..60) on the mover's track 0..60: interpolated from frame 31, or with the key
    // frames outside the range dropped, the frame-60 state throughout.
    ASSERT_TRUE(layout->playAnimationOnly("idle", true, false, nullptr, nullptr));
    EXPECT_FLOAT_EQ(mover->getPositionX(), 62);
    engine::RefPtr<QZActionTimeline> narrowed(
        layout->playAnimationFramesOnly("idle", true, false, nullptr, nullptr));
    ASSERT_TRUE(narrowed);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 120);
    for (Timeline* track : narrowed->getTimelines()) {
        for (auto* frame : track->getFrames()) EXPECT_GE(frame->getFrameIndex(), 31);
    }
    // The scale and skew tracks (0..30) are gone; tracks without key frames stay.
    EXPECT_EQ(narrowed->getTimelinesByTag().at(7).size(), 2u);  // position and events
    EXPECT_EQ(narrowed->getTimelinesByTag().at(12).size(), 1u);
}

TEST_F(QZActionTimelineTest, StopOthersStopsTheAnimatedNodesActions) {
    mover->runAction(DelayTime::create(10))->setTag(77);
    ASSERT_TRUE(layout->playAllAnimation(false, false, nullptr, nullptr));
    EXPECT_NE(mover->getActionByTag(77), nullptr);
    ASSERT_TRUE(layout->playAllAnimation(true, false, nullptr, nullptr));
    EXPECT_EQ(mover->getActionByTag(77), nullptr);
    EXPECT_EQ(layout->getNumberOfRunningActions(), 1u);  // the earlier clone and the template stopped

    // A name that is not a range plays nothing; an empty name plays all without the callback.
    engine::RefPtr<QZActionTimeline> nothing(layout->playAnimation("absent", false, false, nullptr, nullptr));
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->isDone());
    int calls = 0;
    engine::RefPtr<QZActionTimeline> all(
        layout->playAnimation("", false, false, nullptr, [&](QZActionTimeline*) { ++calls; }));
    ASSERT_TRUE(all);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(all->getEndFrame(), 60);
}

TEST_F(QZActionTimelineTest, RelativeAndTargetedPlaysMoveOneNode) {
    QZLayerJson2x* one = oneTrack();
    ASSERT_NE(one, nullptr);
    Node* other = QZSprite::create();
    one->addChild(other);
    other->setPosition(Vec2(100, 50));
    ASSERT_TRUE(one->playAnimationRelative(other, nullptr, true, false, nullptr));
    EXPECT_EQ(other->getPosition(), Vec2(100, 50));
    stepFrames(30);
    EXPECT_EQ(other->getPosition(), Vec2(160, 50));
    stepFrames(30);
    EXPECT_EQ(other->getPosition(), Vec2(220, 50));
    EXPECT_EQ(one->getSubNode("s")->getPosition(), Vec2(0, 0));
    // The template's key frames are untouched.
    auto* first = static_cast<engine::timeline::PositionFrame*>(
        one->getActionTimeline()->getTimelines()[0]->getFrames()[0]);
    EXPECT_EQ(first->getPosition(), Vec2(0, 0));

    // A target plays the editor path itself, on that node only.
    ASSERT_TRUE(one->playAnimation("part", false, false, other, nullptr));
    EXPECT_EQ(other->getPosition(), Vec2(20, 0));
    EXPECT_EQ(one->getSubNode("s")->getPosition(), Vec2(0, 0));
}

TEST_F(QZActionTimelineTest, KeyFramesEasingAndCloneOrder) {
    QZActionTimeline* timeline = layout->getActionTimeline();
    const auto& eased = timeline->getTimelinesByTag().at(12);
    ASSERT_EQ(eased.size(), 3u);
    auto* bezier = eased[0]->getFrames()[0];
    EXPECT_EQ(bezier->getTweenType(), -1);
    EXPECT_EQ(bezier->getEasingParams(), (std::vector<float>{0, 0, 0, 1, 0, 1, 1, 1}));
    // "Points" inside "EasingData" are not the key frame's: the type only.
    auto* quad = eased[1]->getFrames()[0];
    EXPECT_EQ(quad->getTweenType(), 4);
    EXPECT_TRUE(quad->getEasingParams().empty());
    EXPECT_TRUE(eased[2]->getFrames().empty());  // a property the reader does not know
    auto* event = timeline->getTimelinesByTag().at(7)[4]->getFrames()[0];
    EXPECT_FALSE(event->isTween());
    EXPECT_TRUE(timeline->getTimelinesByTag().at(7)[0]->getFrames()[0]->isTween());
    auto* innerFrame =
        dynamic_cast<QZInnerActionFrame*>(timeline->getTimelinesByTag().at(10)[0]->getFrames()[0]);
    ASSERT_NE(innerFrame, nullptr);
    EXPECT_EQ(innerFrame->getInnerActionType(), QZInnerActionFrame::kNoLoopAction);
    EXPECT_EQ(innerFrame->getAnimationName(), "inner");
    EXPECT_TRUE(innerFrame->isEnterWithName());
    auto* innerCopy = dynamic_cast<QZInnerActionFrame*>(innerFrame->clone());
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_EQ(innerCopy->getAnimationName(), "inner");
    EXPECT_EQ(innerCopy->getFrameIndex(), 50);

    // Clones hold the tracks by action tag; named ranges and timing carry over.
    engine::RefPtr<QZActionTimeline> clone(timeline->clone());
    int previous = 0;
    for (Timeline* track : clone->getTimelines()) {
        EXPECT_GE(track->getActionTag(), previous);
        previous = track->getActionTag();
        EXPECT_EQ(track->getNode(), nullptr);
    }
    EXPECT_EQ(clone->getTimelines().size(), timeline->getTimelines().size());
    EXPECT_EQ(clone->getAnimationInfos().size(), 2u);
    EXPECT_FLOAT_EQ(clone->getAnimationDuration("show"), 0.5f);
}

TEST_F(QZActionTimelineTest, NarrowingAndPositionKeyFrameEdits) {
    engine::RefPtr<QZActionTimeline> timeline(layout->getActionTimeline()->clone());
    const size_t all = timeline->getTimelines().size();
    timeline->removeOtherAnimationTimeline("absent", true);
    EXPECT_EQ(timeline->getTimelines().size(), all);
    timeline->removeOtherAnimationTimeline("show", false);
    // Only the tracks wholly outside 0..30 go: late's position (40..60) and the inner key frame (50).
    EXPECT_EQ(timeline->getTimelines().size(), all - 2);
    EXPECT_EQ(timeline->getTimelinesByTag().count(10), 0u);
    EXPECT_EQ(timeline->getTimelinesByTag().count(11), 0u);
    for (Timeline* track : timeline->getTimelines()) {
        if (track->getFrames().empty()) continue;
        EXPECT_LE(track->getFrames().front()->getFrameIndex(), 30);
    }

    auto positionsOf = [](QZActionTimeline* t, int tag) {
        std::vector<Vec2> out;
        for (auto* f : t->getTimelinesByTag().at(tag)[0]->getFrames())
            if (auto* p = dynamic_cast<engine::timeline::PositionFrame*>(f)) out.push_back(p->getPosition());
        return out;
    };
    engine::RefPtr<QZActionTimeline> edited(layout->getActionTimeline()->clone());
    edited->setPositionFrameOffset(Vec2(1, 2));
    EXPECT_EQ(positionsOf(edited.get(), 7), (std::vector<Vec2>{Vec2(1, 2), Vec2(121, 2)}));
    edited->setLastKeyframePosition(Vec2(5, 5));
    edited->setKeyframePosition(0, Vec2(-1, -1));
    EXPECT_EQ(positionsOf(edited.get(), 7), (std::vector<Vec2>{Vec2(-1, -1), Vec2(5, 5)}));
    // Offsets by node name and the first key frame from the node need bound tracks.
    layout->runAction(edited.get());
    mover->setPosition(Vec2(30, 40));
    edited->setFirstKeyframePosition();
    edited->setPositionFrameOffset("mover", Vec2(0, 10));
    EXPECT_EQ(positionsOf(edited.get(), 7), (std::vector<Vec2>{Vec2(30, 50), Vec2(5, 15)}));
    EXPECT_EQ(positionsOf(edited.get(), 9)[0], layout->getSubNode("secondNine")->getPosition());
    layout->stopAction(edited.get());
}

}  // namespace
