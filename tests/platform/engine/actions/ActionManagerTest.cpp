#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class ActionManagerTest : public EngineTest {
  protected:
    Node* addNode() {
        Node* n = Node::create();
        scene()->addChild(n);
        return n;
    }
};

TEST_F(ActionManagerTest, RetainsActionsAndTargetsUntilTheyFinish) {
    Node* n = Node::create();
    n->retain();
    scene()->addChild(n);
    auto* move = MoveBy::create(0.5f, Vec2(10, 0));
    move->setTag(5);
    n->runAction(move);
    EXPECT_EQ(move->getReferenceCount(), 2u);  // the pool and the manager
    EXPECT_EQ(n->getActionByTag(5), move);
    EXPECT_EQ(n->getActionByTag(6), nullptr);

    stepFrames(1, 0.25f);  // drains the pool: the manager keeps the action alive
    EXPECT_EQ(move->getReferenceCount(), 1u);
    const unsigned int nodeRefs = n->getReferenceCount();
    stepFrames(1, 0.25f);
    EXPECT_EQ(n->getActionByTag(5), nullptr);
    EXPECT_EQ(n->getReferenceCount(), nodeRefs - 1);  // the manager let go of the target
    n->release();
}

TEST_F(ActionManagerTest, StopByTagStopsTheFirstOnlyAndStopAllByTagEveryOne) {
    Node* n = addNode();
    auto tagged = [&](int tag) {
        auto* a = DelayTime::create(10);
        a->setTag(tag);
        n->runAction(a);
        return a;
    };
    Action* first = tagged(1);
    Action* second = tagged(1);
    tagged(2);
    tagged(1);
    n->stopActionByTag(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(n->getActionByTag(1), second);
    EXPECT_EQ(first->getTarget(), nullptr);  // stopped
    n->stopAllActionsByTag(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_NE(n->getActionByTag(2), nullptr);
}

TEST_F(ActionManagerTest, ActionsStoppingActionsDuringAStepAreSafe) {
    Node* n = addNode();
    Node* other = addNode();
    int laterCalls = 0;
    auto* victim = MoveBy::create(1, Vec2(100, 0));
    // One action stops everything on its own node (itself included) and a later action elsewhere.
    n->runAction(Sequence::create(CallFunc::create([&] {
                                      n->stopAllActions();
                                      other->stopAction(victim);
                                  }),
                                  CallFunc::create([&] { ++laterCalls; })));
    n->runAction(MoveBy::create(1, Vec2(0, 100)));
    other->runAction(victim);  // stepped after n's actions, so removed before its first step
    drainPool();               // only the manager holds the actions now
    stepFrames(1, 0.25f);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(n->getPositionY(), 0);
    stepFrames(2, 0.25f);
    EXPECT_EQ(other->getPositionX(), 0);
}

TEST_F(ActionManagerTest, AnActionRestartingItselfFromItsOwnCallRunsAgainNextStep) {
    Node* n = addNode();
    int calls = 0;
    RefPtr<Action> seq;
    seq = Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), CallFunc::create([&] {
                               if (++calls < 3) {
                                   n->stopAction(seq.get());
                                   n->runAction(seq.get());
                               }
                           }));
    n->runAction(seq.get());
    stepFrames(5, 0.25f);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    seq.reset();  // the lambda holds no reference; drop ours before the leak check
}

TEST_F(ActionManagerTest, ActionsAddedDuringAStepFirstRunOnTheNextStep) {
    Node* n = addNode();
    Node* other = addNode();
    n->runAction(CallFunc::create([&] { other->runAction(MoveBy::create(1, Vec2(100, 0))); }));
    stepFrames(1, 0.25f);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(other->getPositionX(), 0);
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 25);
}

TEST_F(ActionManagerTest, RemoveSelfMidSequenceFreesTheNodeAfterTheStep) {
    const int liveBefore = Ref::liveObjectCount();
    Node* n = addNode();
    int after = 0;
    n->runAction(
        Sequence::create(DelayTime::create(0.25f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    drainPool();  // only the manager holds the sequence, only the parent and the manager the node
    stepFrames(1, 0.25f);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);  // cleanup stopped the rest of the sequence
    EXPECT_EQ(Ref::liveObjectCount(), liveBefore);

    // Without cleanup the node leaves its parent and the rest of the sequence still runs.
    Node* kept = addNode();
    kept->retain();
    kept->runAction(Sequence::create(RemoveSelf::create(false), CallFunc::create([&] { ++after; })));
    stepFrames(1, 0.25f);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(after, 1);
    kept->release();
}

TEST_F(ActionManagerTest, PausedTargetsHoldStillAndNodesWaitUntilTheyEnter) {
    Node* n = addNode();
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    stepFrames(1, 0.25f);
    n->pause();
    stepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 25);
    n->resume();
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);

    Node* waiting = Node::create();
    waiting->runAction(MoveBy::create(1, Vec2(100, 0)));
    stepFrames(1, 0.25f);  // not in the running scene: nothing moves (the manager keeps it alive)
    EXPECT_FLOAT_EQ(waiting->getPositionX(), 0);
    scene()->addChild(waiting);
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(waiting->getPositionX(), 25);
}

TEST_F(ActionManagerTest, CountsAndRemoveAllOnAManagerOfItsOwn) {
    RefPtr<ActionManager> manager(new ActionManager);
    manager->release();
    Node* a = Node::create();
    Node* b = Node::create();
    manager->addAction(DelayTime::create(1), a, false);
    manager->addAction(DelayTime::create(1), a, false);
    manager->addAction(RepeatForever::create(DelayTime::create(1)), b, true);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(a), 2u);
    manager->update(2);
    EXPECT_EQ(manager->getNumberOfRunningActions(), 1u);  // b is paused, a's delays finished
    manager->resumeTarget(b);
    manager->update(2);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(b), 1u);
    manager->removeAllActions();
    EXPECT_EQ(manager->getNumberOfRunningActions(), 0u);
}

}  // namespace
