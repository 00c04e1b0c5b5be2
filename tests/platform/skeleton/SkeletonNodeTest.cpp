/*
 * Exercises SkeletonNode inside a running engine: playback driven by scene frames, bounding box
 * and polygon hits, the order of animation reports, and loading from files. The fixture loads the
 * synthetic skeleton once per test, and nodes are built on a raw pointer to its data. Playback is
 * driven either by stepFrames on a node in the scene or by calling update directly, which needs no
 * scene. RecordingNode writes what its hooks see into the same list as the listeners, so one
 * comparison covers the whole order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/SkeletonNode.h"
#include "support/EngineFixture.h"
#include "support/TestPaths.h"

using namespace skel;

namespace {

// Records the order in which the hook and the listeners see reports.
class RecordingNode : public SkeletonNode {
  public:
    // The node is autoreleased, so the caller gets a pointer it does not own and must retain or
    // add to a parent to keep it.
    static RecordingNode* create(const SkeletonData* data) {
        auto* n = new RecordingNode();
        n->initWithData(data);
        n->autorelease();
        return n;
    }
    // Borrowed from the test and null until set, which is why the hooks check it first.
    std::vector<std::string>* log = nullptr;

  protected:
    void onAnimationStateEvent(int track, EventType type, const Event* event, int loopCount) override {
        // The base method runs first because it is what calls the node's listeners; recording
        // before it would put the hook ahead of "complete 1 1".
        SkeletonNode::onAnimationStateEvent(track, type, event, loopCount);
        if (log && type == EventType::Complete) log->push_back("hook complete");
    }
    void onTrackEntryEvent(TrackEntry* entry, EventType type, const Event*, int) override {
        if (log && type == EventType::Complete) log->push_back("entry hook " + entry->animation->getName());
    }
};

class SkeletonNodeTest : public testing_support::EngineTest {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can use the data without
    // checking it again.
    void SetUp() override {
        EngineTest::SetUp();
        loaded = skeleton_fixtures::load();
        ASSERT_TRUE(loaded.data);
    }
    // As a fixture member this outlives the test body and TearDown, and so the nodes that still
    // point at the data.
    skeleton_fixtures::Loaded loaded;
};

}  // namespace

TEST_F(SkeletonNodeTest, RunsItsAnimationEveryFrameAtItsTimeScale) {
    SkeletonNode* node = SkeletonNode::createWithData(loaded.data.get());
    ASSERT_NE(node, nullptr);
    scene()->addChild(node);
    TrackEntry* entry = node->setAnimation(0, "aniIdle", true);
    ASSERT_NE(entry, nullptr);
    stepFrames(30);
    // Thirty frames make half a second. The rotation runs from 0 to 10 over the first second, so
    // the body is at its setup 90 plus 5.
    EXPECT_NEAR(entry->time, 0.5f, 1e-3f);
    EXPECT_NEAR(node->findBone("body")->rotation, 95, 0.01f);

    node->setTimeScale(2);
    stepFrames(15);
    // Fifteen frames are 0.25 s, doubled to 0.5 s by the time scale. The negative scale then runs
    // the same half second backwards.
    EXPECT_NEAR(entry->time, 1.0f, 1e-3f);
    node->setTimeScale(-1);
    stepFrames(30);
    EXPECT_NEAR(entry->time, 0.5f, 1e-3f);
    node->setTimeScale(0);  // paused
    stepFrames(10);
    EXPECT_NEAR(entry->time, 0.5f, 1e-3f);

    // Off the scene the node is not updated.
    node->setTimeScale(1);
    // Removal drops the parent's hold on the node; the extra retain keeps it, and the entry read
    // below, alive until the release.
    node->retain();
    node->removeFromParent();
    stepFrames(10);
    EXPECT_NEAR(entry->time, 0.5f, 1e-3f);
    node->release();

    // Unknown names: null and a log line.
    SkeletonNode* other = SkeletonNode::createWithData(loaded.data.get());
    engine::Log::setEchoToStderr(false);
    EXPECT_EQ(other->setAnimation(0, "fly", false), nullptr);
    EXPECT_TRUE(engine::Log::contains("fly"));
    engine::Log::setEchoToStderr(true);
}

TEST_F(SkeletonNodeTest, BoundingBoxAndPolygonHits) {
    SkeletonNode* node = SkeletonNode::createWithData(loaded.data.get());
    node->update(0);
    // Regions and the mesh only (the bounding-box attachment is not drawn): x -120..80, y -14..210.
    engine::Rect box = node->getBoundingBox();
    // The head picture sets the left, right and top edges: it spans x -120..80 and y 110..210. The
    // bottom is the cape corner bound to the body, at 50 - 64 = -14.
    EXPECT_NEAR(box.origin.x, -120, 1e-3f);
    EXPECT_NEAR(box.origin.y, -14, 1e-3f);
    EXPECT_NEAR(box.size.width, 200, 1e-3f);
    EXPECT_NEAR(box.size.height, 224, 1e-3f);
    // Mapped by position and scale; a mirrored scale still gives a non-negative size.
    node->setPosition(100, 50);
    node->setScale(2, -1);
    node->setRotation(30);  // not applied
    box = node->getBoundingBox();
    // Left is 100 - 120 * 2 = -140. With y mirrored, the old top 210 becomes the lowest edge: 50 -
    // 210 = -160.
    EXPECT_NEAR(box.origin.x, -140, 1e-3f);
    EXPECT_NEAR(box.origin.y, -160, 1e-3f);
    EXPECT_NEAR(box.size.width, 400, 1e-3f);
    EXPECT_NEAR(box.size.height, 224, 1e-3f);

    // Hits in node (skeleton) space against the "box" polygon.
    BoundingBoxAttachment* hit = node->containsPoint(0, 200);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->getName(), "box");
    EXPECT_EQ(node->containsPoint(150, 200), nullptr);
    // An empty name clears the slot, and the hit test sees it without another update.
    node->setAttachment("box", "");
    EXPECT_EQ(node->containsPoint(0, 200), nullptr);

    // Nothing shown: a zero-size box at the position.
    for (auto& slot : node->getSkeleton()->getSlots()) slot->setAttachment(nullptr);
    box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 100);
    EXPECT_FLOAT_EQ(box.size.width, 0);
}

TEST_F(SkeletonNodeTest, ReportsReachTheHooksAndListenersInOrder) {
    RecordingNode* node = RecordingNode::create(loaded.data.get());
    std::vector<std::string> log;
    node->log = &log;
    node->setStartListener([&](int track) { log.push_back("start " + std::to_string(track)); });
    node->setEndListener([&](int track) { log.push_back("end " + std::to_string(track)); });
    node->setCompleteListener([&](int track, int loops) {
        log.push_back("complete " + std::to_string(track) + " " + std::to_string(loops));
    });
    node->setEventListener(
        [&](int, const Event* e) { log.push_back("event " + e->data->name + " " + e->stringValue); });
    // The node's listeners are in place before this call so that the start report is caught. The
    // entry's own listener can only be attached to the entry it returns.
    node->setAnimation(1, "aniIdle", true)->listener = [&](int, EventType type, const Event*, int) {
        if (type == EventType::Complete) log.push_back("entry listener");
    };
    // The first second passes the event at 0.5; the second passes the one at 1.5 and reaches the
    // end of the 2 s loop. Clearing the track then gives the end report.
    node->update(1.0f);
    node->update(1.0f);
    node->clearTrack(1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"start 1", "event hit a", "event hit b", "complete 1 1",
                                        "hook complete", "entry hook aniIdle", "entry listener", "end 1"}));
}

TEST_F(SkeletonNodeTest, ReadsItsOwnFilesOrFailsWithALogLine) {
    std::string dir = testing_support::makeTempDir("skel-node");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // node reads it. No girl.png is written, yet the node must still be created.
    std::ofstream(dir + "girl.atlas") << skeleton_fixtures::atlasText();
    std::ofstream(dir + "girl.json") << skeleton_fixtures::skeletonJson();
    std::ofstream(dir + "broken.json") << "{\"bones\":[";
    SkeletonNode* node = SkeletonNode::createWithFile(dir + "girl.json", dir + "girl.atlas", 1);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->findSlot("box"), nullptr);
    EXPECT_NE(node->setAnimation(0, "walk", false), nullptr);

    engine::Log::setEchoToStderr(false);
    // Each call has just one bad input, so the logged name shows which of the two files stopped
    // it.
    EXPECT_EQ(SkeletonNode::createWithFile(dir + "none.json", dir + "girl.atlas", 1), nullptr);
    EXPECT_TRUE(engine::Log::contains("none.json"));
    EXPECT_EQ(SkeletonNode::createWithFile(dir + "girl.json", dir + "none.atlas", 1), nullptr);
    EXPECT_TRUE(engine::Log::contains("none.atlas"));
    EXPECT_EQ(SkeletonNode::createWithFile(dir + "broken.json", dir + "girl.atlas", 1), nullptr);
    EXPECT_TRUE(engine::Log::contains("broken.json"));
    EXPECT_EQ(SkeletonNode::createWithData(nullptr), nullptr);
    engine::Log::setEchoToStderr(true);
}
