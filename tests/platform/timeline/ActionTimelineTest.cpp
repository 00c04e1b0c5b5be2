// Playing action timelines through the engine's action manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimelineTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"
#include "timeline/ActionTimeline.h"
#include "timeline/EventFrame.h"
#include "timeline/PositionFrame.h"

namespace {

using namespace engine;
using namespace engine::timeline;
using timeline_test::addKey;
using timeline_test::addTrack;
using timeline_test::makeTimeline;

// Tests look the timeline up by this tag with getActionByTag. The tags passed to addNode are user
// data, a separate set of numbers that tracks bind by.
constexpr int kTag = 32;  // the action tag of the timeline itself

class ActionTimelineTest : public testing_support::EngineTest {
  protected:
    // The tag goes into the node's user data, which a track's action tag is matched with when the
    // timeline starts. Without a parent the node joins the running scene.
    Node* addNode(int actionTag, Node* parent = nullptr) {
        Node* node = Node::create();
        node->setUserData(actionTag);
        (parent ? parent : scene())->addChild(node);
        return node;
    }
    // 60 frames; tag 3 moves x from 0 at frame 0 to 60 at frame 60; ranges "show" 0..30 and
    // "idle" 31..60.
    ActionTimeline* makeWalk() {
        ActionTimeline* tl = makeTimeline(60);
        Timeline* track = addTrack(tl, 3);
        // Both key frames keep addKey's linear tween, so x equals the frame number, such as 45 at
        // frame 45, and the tests read the position as the frame shown.
        addKey<PositionFrame>(track, 0, [](PositionFrame* f) { f->setPosition(Vec2(0, 0)); });
        addKey<PositionFrame>(track, 60, [](PositionFrame* f) { f->setPosition(Vec2(60, 0)); });
        EXPECT_TRUE(tl->addAnimationInfo(AnimationInfo("show", 0, 30)));
        EXPECT_TRUE(tl->addAnimationInfo(AnimationInfo("idle", 31, 60)));
        tl->setTag(kTag);
        return tl;
    }
    // Event key frames (name at index) on a track of tag 3.
    static void addEvents(ActionTimeline* tl, const std::vector<std::pair<const char*, int>>& events) {
        // Each call makes a track of its own, so two calls for one timeline put events for the
        // same tag on two tracks.
        Timeline* track = addTrack(tl, 3);
        for (const auto& e : events) {
            std::string name = e.first;
            // The lambda may hold the name by reference because addKey calls it before returning.
            addKey<EventFrame>(
                track, e.second, [&](EventFrame* f) { f->setEvent(name); }, false);
        }
    }
    // The callback keeps a reference to the vector, which therefore has to outlive the playing.
    // The cast relies on the callback being handed event frames.
    static void recordEvents(ActionTimeline* tl, std::vector<std::string>& into) {
        tl->setFrameEventCallFunc(
            [&into](Frame* f) { into.push_back(static_cast<EventFrame*>(f)->getEvent()); });
    }
};

TEST_F(ActionTimelineTest, NamedRangesPlayOnceOrLoop) {
    Node* node = addNode(3);
    ActionTimeline* tl = makeWalk();
    int lastFrames = 0;
    tl->setLastFrameCallFunc([&] { ++lastFrames; });
    node->runAction(tl);

    ASSERT_TRUE(tl->play("idle", true));
    EXPECT_EQ(tl->getStartFrame(), 31);
    EXPECT_EQ(tl->getEndFrame(), 60);
    // play applies the start frame at once, so x is 31 before a step is taken.
    EXPECT_FLOAT_EQ(node->getPositionX(), 31);
    stepFrames(28);
    EXPECT_FLOAT_EQ(node->getPositionX(), 59);
    stepFrames(1);  // frame 60 ends the pass and wraps to 31
    EXPECT_EQ(lastFrames, 1);
    EXPECT_EQ(tl->getCurrentFrame(), 31);
    // A looping pass takes 29 steps, because the step that reaches 60 also wraps to 31. Three more
    // passes raise the count from 1 to 4.
    stepFrames(29 * 3);
    EXPECT_EQ(lastFrames, 4);
    EXPECT_FALSE(tl->isDone());

    // Once: stops on its end frame, and the action manager drops it.
    ASSERT_TRUE(tl->play("show", false));
    // The range starts from frame 0, so 29 steps stop one short of its end and the action is still
    // attached.
    stepFrames(29);
    EXPECT_NE(node->getActionByTag(kTag), nullptr);
    stepFrames(1);
    EXPECT_EQ(lastFrames, 5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(node->getActionByTag(kTag), nullptr);
}

TEST_F(ActionTimelineTest, TimeSpeedScalesFramesPerSecond) {
    // Sixty frames last 1 s at speed 1, so 0.5 s at speed 2 and 2 s at speed 0.5. Speed 0 stands
    // still and reports the unscaled 1 s, so no division by zero shows up.
    const struct {
        float speed;
        int framesAfterTenSteps;
        float seconds;
    } cases[] = {{1.0f, 10, 1.0f}, {2.0f, 20, 0.5f}, {0.5f, 5, 2.0f}, {0.0f, 0, 1.0f}};
    for (const auto& c : cases) {
        Node* node = addNode(3);
        ActionTimeline* tl = makeWalk();
        tl->setTimeSpeed(c.speed);
        // The base class gives the duration in seconds while ActionTimeline's own getDuration
        // counts frames, hence the cast.
        EXPECT_FLOAT_EQ(static_cast<const FiniteTimeAction*>(tl)->getDuration(), c.seconds) << c.speed;
        node->runAction(tl);
        tl->gotoFrameAndPlay(0, false);
        stepFrames(10);
        EXPECT_EQ(tl->getCurrentFrame(), c.framesAfterTenSteps) << c.speed;
        EXPECT_FLOAT_EQ(node->getPositionX(), static_cast<float>(c.framesAfterTenSteps)) << c.speed;
        node->removeFromParent();
    }
}

TEST_F(ActionTimelineTest, PauseAtFrameZeroStaysAttachedAndShowsItsState) {
    Node* node = addNode(3);
    // 500 lies outside the walk's 0..60, so reading 0 after the pause shows that the key frame was
    // applied.
    node->setPositionX(500);
    ActionTimeline* tl = makeWalk();
    std::vector<std::string> events;
    addEvents(tl, {{"start", 0}});
    recordEvents(tl, events);
    node->runAction(tl);
    ASSERT_TRUE(tl->gotoFrameAndPause(0));
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    // This is twice the timeline's length, so a timeline that still ran would have passed its end.
    stepFrames(120);
    EXPECT_EQ(node->getActionByTag(kTag), tl);
    EXPECT_EQ(tl->getEndFrame(), 60);
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_TRUE(events.empty());  // a pause fires no event

    // A pause inside a range keeps showing that frame; resuming plays on from it.
    tl->gotoFrameAndPause(45);
    stepFrames(5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 45);
    tl->resume();
    stepFrames(5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
}

TEST_F(ActionTimelineTest, RefusedPlaysLogAndFinish) {
    // The log lines are expected here, so they are kept off stderr; Log::contains still finds
    // them.
    Log::setEchoToStderr(false);
    Node* node = addNode(3);
    ActionTimeline* tl = makeWalk();
    node->runAction(tl);
    // Pausing on a valid frame first leaves the timeline unfinished, so the isDone checks below
    // show what each refused call does.
    tl->gotoFrameAndPause(0);

    EXPECT_FALSE(tl->gotoFrameAndPause(-1));
    EXPECT_TRUE(Log::contains("cannot pause at frame -1", "timeline"));
    EXPECT_FALSE(tl->isDone());

    // A refused pause leaves the timeline as it was, but a refused play finishes it, so the next
    // step takes it off the node.
    EXPECT_FALSE(tl->gotoFrameAndPlay(10, 5, false));
    EXPECT_TRUE(Log::contains("10..5", "timeline"));
    EXPECT_TRUE(tl->isDone());

    EXPECT_FALSE(tl->play("missing", true));
    EXPECT_TRUE(Log::contains("\"missing\"", "timeline"));
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);  // nothing applied
    stepFrames(1);
    EXPECT_EQ(node->getActionByTag(kTag), nullptr);
    Log::setEchoToStderr(true);

    // The first of two ranges with one name stays.
    ActionTimeline* other = makeWalk();
    EXPECT_FALSE(other->addAnimationInfo(AnimationInfo("show", 5, 6)));
    EXPECT_EQ(other->getAnimationInfo("show")->endIndex, 30);
    other->removeAnimationInfo("show");
    EXPECT_FALSE(other->isAnimationInfoExists("show"));
}

TEST_F(ActionTimelineTest, LastFrameCallbackCanChainTheNextRange) {
    Node* node = addNode(3);
    ActionTimeline* tl = makeWalk();
    std::vector<std::string> ended;
    tl->setLastFrameCallFunc([&] {
        // The callback still sees the range that has just ended: "show" starts at 0 and "idle" at
        // 31.
        ended.push_back(tl->getStartFrame() == 0 ? "show" : "idle");
        // Without the size check the end of "idle" would start it again and the timeline would not
        // finish.
        if (ended.size() == 1) tl->play("idle", false);
    });
    node->runAction(tl);
    tl->play("show", false);
    // Step 30 ends "show", and the callback plays "idle" within that same step. The action manager
    // therefore finds the timeline unfinished and keeps it, with x already at 31.
    stepFrames(30);
    EXPECT_EQ(ended, (std::vector<std::string>{"show"}));
    EXPECT_EQ(node->getActionByTag(kTag), tl);
    EXPECT_FLOAT_EQ(node->getPositionX(), 31);
    stepFrames(29);
    EXPECT_EQ(ended, (std::vector<std::string>{"show", "idle"}));
    EXPECT_EQ(node->getActionByTag(kTag), nullptr);
}

TEST_F(ActionTimelineTest, FrameEventsArriveInFrameOrderOncePerPass) {
    Node* node = addNode(3);
    ActionTimeline* tl = makeTimeline(20);
    // "c" is on the second track but lies between "b" and "d" of the first, so the expected order
    // needs the tracks merged by frame. "a" and "b" share frame 10 and arrive in the order they
    // were added.
    addEvents(tl, {{"a", 10}, {"b", 10}, {"d", 12}});
    addEvents(tl, {{"c", 11}, {"end", 20}});
    std::vector<std::string> events;
    recordEvents(tl, events);
    node->runAction(tl);
    tl->gotoFrameAndPlay(0, true);
    stepFrames(8);
    EXPECT_TRUE(events.empty());
    // One long frame passes frames 9..13 at once: still in frame order.
    stepFrames(1, 5.0f / 60.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c", "d"}));
    stepFrames(7);  // frame 20 ends the pass, the next pass starts at 0
    stepFrames(13);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c", "d", "end", "a", "b", "c", "d"}));

    // A play that starts after a key frame does not fire it; one that starts on it does.
    events.clear();
    // "a" and "b" at frame 10 lie before the start, while "c" lies on it. The range needs four
    // steps, so the fifth comes after its end.
    tl->gotoFrameAndPlay(11, 15, false);
    stepFrames(5);
    EXPECT_EQ(events, (std::vector<std::string>{"c", "d"}));
}

TEST_F(ActionTimelineTest, EventCallbackMayStopTheTimeline) {
    Node* node = addNode(3);
    ActionTimeline* tl = makeTimeline(20);
    addEvents(tl, {{"a", 5}, {"b", 5}});
    addEvents(tl, {{"c", 5}});
    std::vector<std::string> events;
    tl->setTag(kTag);
    // The name is stored before the actions stop, since stopping may release the timeline and its
    // frames. "b" on the same track and "c" on another are also due at frame 5, and neither may
    // arrive after the stop.
    tl->setFrameEventCallFunc([&](Frame* f) {
        events.push_back(static_cast<EventFrame*>(f)->getEvent());
        node->stopAllActions();
    });
    node->runAction(tl);
    tl->gotoFrameAndPlay(0, false);
    stepFrames(10);
    EXPECT_EQ(events, (std::vector<std::string>{"a"}));
    EXPECT_EQ(node->getActionByTag(kTag), nullptr);
}

TEST_F(ActionTimelineTest, ZeroLengthLoopShowsItsFrameOncePerStep) {
    Node* node = addNode(3);
    ActionTimeline* tl = makeWalk();
    int passes = 0;
    tl->setLastFrameCallFunc([&] { ++passes; });
    node->runAction(tl);
    // With start and end equal there is no distance to wrap over, so a step has to count as one
    // pass: three steps give three.
    tl->gotoFrameAndPlay(5, 5, true);
    stepFrames(3);
    EXPECT_EQ(passes, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
}

TEST_F(ActionTimelineTest, TracksBindToTheLastNodeWithTheirTag) {
    Node* root = addNode(0);
    Node* first = addNode(7, root);
    Node* inner = addNode(0, first);
    Node* second = addNode(7, inner);  // deeper, but visited after `first`
    Node* untagged = addNode(0, root);
    ActionTimeline* tl = makeTimeline(10);
    Timeline* seven = addTrack(tl, 7);
    Timeline* alsoSeven = addTrack(tl, 7);
    Timeline* zero = addTrack(tl, 0);
    Timeline* missing = addTrack(tl, 8);
    // The tracks share one key frame value, so a node bound by mistake would show x 9.
    for (Timeline* t : {seven, alsoSeven, zero, missing})
        addKey<PositionFrame>(t, 0, [](PositionFrame* f) { f->setPosition(Vec2(9, 9)); });
    root->runAction(tl);
    // Binding happens in runAction, before anything is played. Tag 0 binds to no node although
    // root, inner and untagged carry it.
    EXPECT_EQ(seven->getNode(), second);
    EXPECT_EQ(alsoSeven->getNode(), second);
    EXPECT_EQ(zero->getNode(), nullptr);
    EXPECT_EQ(missing->getNode(), nullptr);
    EXPECT_EQ(tl->getTimelinesByTag().at(7).size(), 2u);
    tl->gotoFrameAndPause(0);
    EXPECT_FLOAT_EQ(second->getPositionX(), 9);
    for (Node* n : {root, first, inner, untagged}) EXPECT_FLOAT_EQ(n->getPositionX(), 0);

    // A stopped timeline forgets its nodes; removing a track drops it from the tag map.
    root->stopAllActions();
    EXPECT_EQ(seven->getNode(), nullptr);
    tl->removeTimeline(missing);
    EXPECT_EQ(tl->getTimelinesByTag().count(8), 0u);
    EXPECT_EQ(tl->getTimelines().size(), 3u);
}

// A bound child removed from the tree while its parent's timeline runs stays alive until the
// timeline lets it go, so the next steps never reach a freed node.
TEST_F(ActionTimelineTest, BoundChildRemovedWhileRunningIsHeldUntilTheTimelineStops) {
    Node* root = addNode(0);
    Node* child = addNode(3, root);
    const unsigned held = child->getReferenceCount();
    ActionTimeline* tl = makeWalk();
    root->runAction(tl);
    ASSERT_TRUE(tl->play("show", true));
    // The extra reference is the one the timeline takes on the node it binds.
    EXPECT_EQ(child->getReferenceCount(), held + 1);
    child->removeFromParent();
    // Leaving the tree and emptying the pool drop the other references, so the timeline's own is
    // what keeps the child alive.
    drainPool();
    stepFrames(40);  // keeps moving the detached child: nothing else reaches it
    // Looping over 0..30, 40 steps end on frame 10 of the second pass, so x is 10.
    EXPECT_GT(child->getPositionX(), 0);
    root->stopAllActions();  // the last reference goes; the leak check in TearDown sees it freed
}

TEST_F(ActionTimelineTest, ClonesAreIndependent) {
    Node* a = addNode(3);
    Node* b = addNode(0);
    Node* bChild = addNode(3, b);
    ActionTimeline* original = makeWalk();
    original->setTimeSpeed(2);
    int originalEnds = 0;
    original->setLastFrameCallFunc([&] { ++originalEnds; });

    ActionTimeline* copy = original->clone();
    EXPECT_EQ(copy->getDuration(), 60);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 2);
    ASSERT_EQ(copy->getAnimationInfos().size(), 2u);
    EXPECT_EQ(copy->getAnimationInfo("idle")->startIndex, 31);
    ASSERT_EQ(copy->getTimelines().size(), 1u);
    Timeline* copyTrack = copy->getTimelines()[0];
    Timeline* originalTrack = original->getTimelines()[0];
    // The copy has to be deep: its own track, its own key frames, and key frames that point back
    // to the copy's track.
    EXPECT_NE(copyTrack, originalTrack);
    EXPECT_EQ(copyTrack->getActionTag(), 3);
    ASSERT_EQ(copyTrack->getFrames().size(), 2u);
    EXPECT_NE(copyTrack->getFrames()[1], originalTrack->getFrames()[1]);
    EXPECT_EQ(copyTrack->getFrames()[1]->getTimeline(), copyTrack);
    // Editing the copy leaves the original alone.
    static_cast<PositionFrame*>(copyTrack->getFrames()[1])->setPosition(Vec2(600, 0));
    EXPECT_FLOAT_EQ(static_cast<PositionFrame*>(originalTrack->getFrames()[1])->getX(), 60);

    a->runAction(original);
    b->runAction(copy);
    original->play("show", false);
    copy->gotoFrameAndPlay(0, true);
    // Ten steps at speed 2 reach frame 20. The original moves 1 per frame and gives 20; the copy's
    // end key was changed to 600, so it moves 10 per frame and gives 200.
    stepFrames(10);
    EXPECT_FLOAT_EQ(a->getPositionX(), 20);
    EXPECT_FLOAT_EQ(bChild->getPositionX(), 200);
    EXPECT_EQ(originalTrack->getNode(), a);
    EXPECT_EQ(copyTrack->getNode(), bChild);
    // After 40 steps in all the copy has run 80 frames and passed its end at 60, while the
    // original ended once at 30. A callback shared with the copy would have raised the count to 2.
    stepFrames(30);  // the copy loops on without the original's callback
    EXPECT_EQ(originalEnds, 1);
    EXPECT_TRUE(copy->isPlaying());
}

}  // namespace
