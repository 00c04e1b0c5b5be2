/*
 * Checks how nodes place points, order their children, run lifecycle hooks, pass opacity and
 * colour down the tree and clean up their scheduled callbacks. The transform cases form a table
 * run through one parameterised body, which maps a point up to the parent and the world and then
 * back again. The other tests use the EngineTest fixture, whose scene() is already running, so
 * adding a node there makes it enter, and stepFrames() then drives its callbacks. Nodes from
 * create() belong to the autorelease pool, so the tests keep plain pointers to them without
 * releasing; a node made with new and not autoreleased is released by hand.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// One row of the table. Rows are filled by position, so adding or reordering a field shifts the
// meaning of the values in the existing rows.
struct TransformCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    Vec2 position;
    Size size;
    // A fraction of the size, not points: (0.5, 0.5) on a 20 by 10 node puts the anchor at (10,
    // 5).
    Vec2 anchor;
    // When true, the position places the node's origin corner instead of its anchor. With position
    // (50, 50), size 20 by 10 and a centred anchor, local (0, 0) then lands on (50, 50) rather
    // than (40, 45).
    bool ignoreAnchor;
    float scaleX, scaleY;
    // Equal values give a plain rotation: 90 and 90 take (1, 0) to (0, -1). With rotX alone at 30
    // only the y axis leans, so (0, 1) lands on (0.5, 0.866) while the x axis stays put.
    float rotX, rotY;
    float skewX, skewY;
    Vec2 local;     // a point in node space
    Vec2 expected;  // where it lands in the parent
};

// Test listings and failures name the case instead of dumping its bytes (which vary by run).
void PrintTo(const TransformCase& c, std::ostream* os) {
    *os << c.name;
}

// Does not derive from EngineTest, so the test body has to empty the autorelease pool itself.
class NodeTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransform, NodeToParentMapsPointsAndBack) {
    const TransformCase& c = GetParam();
    Node* parent = Node::create();
    Node* n = Node::create();
    parent->addChild(n);
    parent->setPosition(100, 50);
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotationSkewX(c.rotX);
    n->setRotationSkewY(c.rotY);
    n->setSkewX(c.skewX);
    n->setSkewY(c.skewY);

    // Scale acts before rotation, and both act around the anchor. In scaleAroundAnchor, (20, 10)
    // is (10, 5) from the anchor, scales by (2, 3) to (20, 15) and lands on (70, 65). In
    // rotateAndNegativeScale, (1, 0) is first mirrored to (-1, 0) and then turned to (0, 1); the
    // other order would give (0, -1).
    const Vec2 inParent = n->getNodeToParentTransform().transformPoint(c.local);
    EXPECT_TRUE(inParent.fuzzyEquals(c.expected, 1e-3f)) << inParent.x << "," << inParent.y;
    // The parent is only moved, neither scaled nor turned, so world space differs from parent
    // space by exactly its position.
    const Vec2 world = n->convertToWorldSpace(c.local);
    EXPECT_TRUE(world.fuzzyEquals(c.expected + Vec2(100, 50), 1e-3f)) << world.x << "," << world.y;
    // The way back needs an invertible transform, so a row with a zero scale could not pass here.
    const Vec2 back = n->convertToNodeSpace(world);
    EXPECT_TRUE(back.fuzzyEquals(c.local, 1e-3f)) << back.x << "," << back.y;
    // The AR variant measures from the anchor, so its zero vector must land where the anchor
    // itself does.
    EXPECT_TRUE(n->convertToWorldSpaceAR(Vec2()).fuzzyEquals(
        n->convertToWorldSpace(n->getAnchorPointInPoints()), 1e-4f));
    AutoreleasePool::current().clear();
}

// Rotation is clockwise in degrees; the anchor is the pivot and the point the position places.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeTransform,
    ::testing::Values(
        TransformCase{"identity", {0, 0}, {10, 10}, {0, 0}, false, 1, 1, 0, 0, 0, 0, {3, 4}, {3, 4}},
        TransformCase{
            "anchorCentre", {50, 50}, {20, 10}, {0.5f, 0.5f}, false, 1, 1, 0, 0, 0, 0, {0, 0}, {40, 45}},
        TransformCase{
            "ignoreAnchor", {50, 50}, {20, 10}, {0.5f, 0.5f}, true, 1, 1, 0, 0, 0, 0, {0, 0}, {50, 50}},
        TransformCase{"scaleAroundAnchor",
                      {50, 50},
                      {20, 10},
                      {0.5f, 0.5f},
                      false,
                      2,
                      3,
                      0,
                      0,
                      0,
                      0,
                      {20, 10},
                      {70, 65}},
        TransformCase{"negativeScaleMirrors",
                      {50, 50},
                      {20, 10},
                      {0.5f, 0.5f},
                      false,
                      -1,
                      1,
                      0,
                      0,
                      0,
                      0,
                      {20, 10},
                      {40, 55}},
        TransformCase{"bothNegative", {0, 0}, {20, 10}, {0, 0}, false, -2, -1, 0, 0, 0, 0, {5, 5}, {-10, -5}},
        TransformCase{
            "rotate90Clockwise", {0, 0}, {10, 10}, {0, 0}, false, 1, 1, 90, 90, 0, 0, {1, 0}, {0, -1}},
        TransformCase{"rotateAroundCentre",
                      {50, 50},
                      {10, 10},
                      {0.5f, 0.5f},
                      false,
                      1,
                      1,
                      90,
                      90,
                      0,
                      0,
                      {10, 5},
                      {50, 45}},
        TransformCase{"rotationSkewXOnly",
                      {0, 0},
                      {10, 10},
                      {0, 0},
                      false,
                      1,
                      1,
                      30,
                      0,
                      0,
                      0,
                      {0, 1},
                      {0.5f, 0.8660254f}},
        TransformCase{"skewX45", {0, 0}, {10, 10}, {0, 0}, false, 1, 1, 0, 0, 45, 0, {0, 1}, {1, 1}},
        TransformCase{
            "skewY45AnchorCentre", {0, 0}, {10, 10}, {0.5f, 0.5f}, false, 1, 1, 0, 0, 0, 45, {10, 5}, {5, 5}},
        TransformCase{
            "rotateAndNegativeScale", {0, 0}, {10, 10}, {0, 0}, false, -1, 1, 90, 90, 0, 0, {1, 0}, {0, 1}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

// The box is the axis-aligned cover in parent space. A 20 by 10 node centred on (100, 100) and
// turned by 90 degrees covers 10 by 20, so its origin is (95, 90).
TEST_F(EngineTest, BoundingBoxCoversRotatedAndMirroredContent) {
    Node* n = Node::create();
    n->setContentSize(Size(20, 10));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 100);
    n->setRotation(90);
    Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 95, 1e-3);
    EXPECT_NEAR(box.origin.y, 90, 1e-3);
    EXPECT_NEAR(box.size.width, 10, 1e-3);
    EXPECT_NEAR(box.size.height, 20, 1e-3);
    n->setRotation(0);
    // Mirroring must not produce a negative width: the content spans x from 80 to 120, and the
    // origin stays the smaller corner.
    n->setScale(-2, 1);
    box = n->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 80, 1e-3);
    EXPECT_NEAR(box.size.width, 40, 1e-3);
}

// The tag is the arrival index, so the expected lists show both the z groups and the order within
// them. The first sort gives z -1 as 2, 5, then z 0 as 1, 3, then z 1 as 0, 4.
TEST_F(EngineTest, ChildrenSortByLocalZThenArrivalStably) {
    Node* parent = Node::create();
    std::vector<Node*> nodes;
    const int zs[] = {1, 0, -1, 0, 1, -1};
    for (int i = 0; i < 6; ++i) {
        Node* n = Node::create();
        n->setTag(i);
        parent->addChild(n, zs[i]);
    }
    parent->sortAllChildren();
    std::vector<int> tags;
    for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{2, 5, 1, 3, 0, 4}));
    // Re-setting a z puts the child last among its new equals.
    parent->getChildByTag(1)->setLocalZOrder(1);
    // After both changes z -1 holds 5, z 0 holds 3 and then 2, and z 1 holds 0, 4 and then 1.
    parent->getChildByTag(2)->setLocalZOrder(0);
    parent->sortAllChildren();
    tags.clear();
    for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int>{5, 3, 2, 0, 4, 1}));
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    // Removing an unknown tag is not fatal; the only trace checked is the log message.
    parent->removeChildByTag(99);
    EXPECT_TRUE(Log::contains("no child with tag 99"));
}

// A node that writes each lifecycle call to a shared log. The log is borrowed, so it must outlive
// every hook call, and create() sets it before the node can be added anywhere.
struct Recorder : Node {
    static Recorder* create(std::vector<std::string>* log, const std::string& name) {
        auto* r = new Recorder();
        r->log = log;
        r->setName(name);
        r->autorelease();
        return r;
    }
    std::vector<std::string>* log = nullptr;
    void onEnter() override {
        // Recorded before the base call, as in the other hooks, so that a parent's entry precedes
        // those its children make while the base class passes the call on.
        log->push_back(getName() + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log->push_back(getName() + ".enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log->push_back(getName() + ".exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log->push_back(getName() + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        log->push_back(getName() + ".cleanup");
        Node::cleanup();
    }
};

// Each phase covers the whole subtree, parent first, before the next begins: both nodes enter
// before either gets enterDone, and both get exitStart before either exits.
TEST_F(EngineTest, LifecycleHooksRunInOrderWhenJoiningAndLeavingARunningTree) {
    std::vector<std::string> log;
    Recorder* parent = Recorder::create(&log, "p");
    Recorder* child = Recorder::create(&log, "c");
    parent->addChild(child);
    // Joining a parent that is not running itself must not trigger any hook.
    EXPECT_TRUE(log.empty());
    scene()->addChild(parent);
    EXPECT_TRUE(parent->isRunning() && child->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"p.enter", "c.enter", "p.enterDone", "c.enterDone"}));
    log.clear();
    // Without cleanup the node is only detached and can be added again below. The reference held
    // by the autorelease pool keeps it alive while it has no parent.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"p.exitStart", "c.exitStart", "p.exit", "c.exit"}));
    EXPECT_FALSE(child->isRunning());
    log.clear();
    scene()->addChild(parent);
    // This form does include cleanup, which comes after the whole subtree has exited.
    parent->removeFromParent();
    EXPECT_EQ(log,
              (std::vector<std::string>{"p.enter", "c.enter", "p.enterDone", "c.enterDone", "p.exitStart",
                                        "c.exitStart", "p.exit", "c.exit", "p.cleanup", "c.cleanup"}));
}

// Displayed values are products scaled to 255: 128 * 128 / 255 is 64 for b, and c, with its own
// 255, shows the same 64. The value a node was given is kept apart from the displayed one.
TEST_F(EngineTest, CascadeOpacityAndColourMultiplyDownTheTree) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    a->setCascadeOpacityEnabled(true);
    b->setCascadeOpacityEnabled(true);
    a->setOpacity(128);
    b->setOpacity(128);
    EXPECT_EQ(b->getDisplayedOpacity(), 64);
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    EXPECT_EQ(c->getOpacity(), 255);
    // Switching cascading off resets the subtree to its own values.
    b->setCascadeOpacityEnabled(false);
    // b returns to its own 128 although a still cascades, so a node's own switch also decides what
    // it displays.
    EXPECT_EQ(b->getDisplayedOpacity(), 128);
    EXPECT_EQ(c->getDisplayedOpacity(), 255);
    // A child added under a cascading parent picks up the parent's displayed value.
    Node* d = Node::create();
    a->addChild(d);
    EXPECT_EQ(d->getDisplayedOpacity(), 128);
    // So does a cascading subtree, down to its leaves; the siblings keep theirs.
    Node* e = Node::create();
    Node* f = Node::create();
    e->setCascadeOpacityEnabled(true);
    e->setOpacity(128);
    e->addChild(f);
    a->addChild(e);
    EXPECT_EQ(f->getDisplayedOpacity(), 64);
    // Guards against multiplying twice: adding e must not apply a's 128 to d again.
    EXPECT_EQ(d->getDisplayedOpacity(), 128);

    a->setCascadeColorEnabled(true);
    a->setColor(Color3B(255, 0, 128));
    b->setColor(Color3B(128, 255, 255));
    // Each channel is multiplied separately: red 128 * 255 / 255 is 128, green 255 * 0 is 0, and
    // blue 255 * 128 / 255 is 128.
    EXPECT_EQ(b->getDisplayedColor(), Color3B(128, 0, 128));
    a->setCascadeColorEnabled(false);
    EXPECT_EQ(b->getDisplayedColor(), Color3B(128, 255, 255));
}

TEST_F(EngineTest, NodeSchedulingWaitsForEnterAndCleanupRemovesEverything) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int nodeRuns = 0, mixinRuns = 0, updates = 0;
    // Counts its per-frame updates through a borrowed pointer, which must be set before the first
    // update reaches it.
    struct Counting : Node {
        int* updates = nullptr;
        void update(float) override { ++*updates; }
    };
    // Not autoreleased: the test owns this reference, so n can still be queried after it leaves
    // the scene and is released at the end.
    auto* n = new Counting();
    n->updates = &updates;
    int mixin = 0;  // another scheduler target that belongs to the node
    n->addAssociatedSchedulerTarget(&mixin);
    n->schedule([&](float) { ++nodeRuns; }, 0, "tick");
    n->scheduleUpdate();
    // The paused argument is true here because n has not entered yet. Nothing resumes this target
    // directly; the association with n does so when n enters.
    scheduler->schedule([&](float) { ++mixinRuns; }, &mixin, 0, !n->isRunning(), "follow");
    stepFrames(2);
    EXPECT_EQ(nodeRuns + updates + mixinRuns, 0);  // not running yet: paused
    scene()->addChild(n);
    stepFrames(2);
    EXPECT_EQ(nodeRuns, 2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(mixinRuns, 2);
    n->pause();
    stepFrames(1);
    EXPECT_EQ(nodeRuns, 2);
    n->resume();
    // Removal includes cleanup, which must clear the node's timer, its update and the timer of the
    // associated target.
    n->removeFromParent();
    EXPECT_FALSE(n->isScheduled("tick"));
    EXPECT_FALSE(scheduler->isScheduled("follow", &mixin));
    EXPECT_FALSE(scheduler->isUpdateScheduled(n));
    n->release();
}

TEST_F(EngineTest, DestroyedNodeLeavesNoScheduledEntryBehind) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Node* n = Node::create();
    // Only the address is kept, as a lookup key. After the drain n dangles and must not be
    // dereferenced.
    void* key = n;
    n->schedule([](float) {}, 0, "k");
    n->scheduleUpdate();
    drainPool();  // never added: dies here
    EXPECT_FALSE(scheduler->isScheduled("k", key));
    EXPECT_FALSE(scheduler->isUpdateScheduled(key));
    // A leftover entry would call into the destroyed node during this frame.
    stepFrames(1);
}

TEST_F(EngineTest, LayerIgnoresAnchorAndCoversTheVisibleSize) {
    Layer* layer = Layer::create();
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getContentSize(), Director::getInstance()->getVisibleSize());
    layer->setPosition(10, 20);
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2()).fuzzyEquals(Vec2(10, 20), 1e-4f));
    // The anchor is ignored for placing but remains the pivot. Half a turn around the centre
    // covers the same rectangle, whereas a turn around the corner would move the box's origin away
    // from (10, 20).
    layer->setRotation(180);  // around its centre
    EXPECT_TRUE(layer->getBoundingBox().origin.fuzzyEquals(Vec2(10, 20), 1e-2f));
}

// The count of 2 is the creation reference plus the one n takes; setting null gives n's back.
TEST_F(EngineTest, UserObjectIsRetainedAndReleased) {
    Node* n = Node::create();
    Node* obj = Node::create();
    n->setUserObject(obj);
    EXPECT_EQ(obj->getReferenceCount(), 2u);
    n->setUserObject(nullptr);
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    n->setUserData(101);
    EXPECT_EQ(n->getUserData(), 101);
}

}  // namespace
