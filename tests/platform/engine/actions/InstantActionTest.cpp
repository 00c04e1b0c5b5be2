/*
 * Runs zero-length actions on nodes and checks their effect after a single step. Nodes that
 * implement Flippable take part in the flip cases, while a plain node shows that flips are skipped
 * where the interface is absent. A table pairs each action with a test of its effect, then its
 * reverse runs on the same node. The remaining tests cover copying of callbacks and an action type
 * that supports neither copy nor reverse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// A node that can mirror its picture, as sprites do.
class FlippableNode : public Node, public Flippable {
  public:
    static FlippableNode* create() { return createAndInit<FlippableNode>(); }
    void setFlippedX(bool f) override { flippedX = f; }
    void setFlippedY(bool f) override { flippedY = f; }
    bool isFlippedX() const override { return flippedX; }
    bool isFlippedY() const override { return flippedY; }
    // Public so that the checks in the case table can read the flags directly.
    bool flippedX = false, flippedY = false;
};

// Game-style instant action without copy or reverse of its own.
class Marker : public ActionInstant {
  public:
    // The tag is the visible trace that the action ran.
    void update(float) override { _target->setTag(99); }
};

class InstantActions : public EngineTest {
  protected:
    FlippableNode* addNode() {
        FlippableNode* n = FlippableNode::create();
        scene()->addChild(n);
        return n;
    }
};

TEST_F(InstantActions, EachActsInTheFirstStepAndItsReverseUndoesIt) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        // The flip cases also check that the other axis stayed as it was.
        std::function<bool(FlippableNode*)> applied;  // true once the action took effect
    };
    const std::vector<Case> cases = {
        {"Hide", [] { return Hide::create(); }, [](FlippableNode* n) { return !n->isVisible(); }},
        {"Show after Hide", [] { return Sequence::create(Hide::create(), Show::create()); },
         [](FlippableNode* n) { return n->isVisible(); }},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); },
         [](FlippableNode* n) { return !n->isVisible(); }},
        {"FlipX", [] { return FlipX::create(true); },
         [](FlippableNode* n) { return n->flippedX && !n->flippedY; }},
        {"FlipY", [] { return FlipY::create(true); },
         [](FlippableNode* n) { return n->flippedY && !n->flippedX; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlippableNode* n = addNode();
        RefPtr<FiniteTimeAction> action(c.make());  // kept past its end for reverse()
        EXPECT_FLOAT_EQ(action->getDuration(), 0);
        n->runAction(action.get());
        stepFrames(1);
        EXPECT_TRUE(c.applied(n));
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        FiniteTimeAction* back = action->reverse();
        ASSERT_NE(back, nullptr);
        n->runAction(back);
        stepFrames(1);
        // This is the state of a new node, so it fits all cases. For "Show after Hide" the reverse
        // has to swap the order as well as the children: swapping the children alone would give
        // Show, Hide and leave the node hidden.
        EXPECT_TRUE(n->isVisible() && !n->flippedX && !n->flippedY) << "after the reverse";
        n->removeFromParent();
    }
}

TEST_F(InstantActions, PlaceCallsAndFlipsOnPlainNodes) {
    Node* plain = Node::create();
    scene()->addChild(plain);
    Node* seen = nullptr;
    int calls = 0;
    auto* seq =
        Sequence::create({Place::create(Vec2(7, 8)), FlipX::create(true), CallFunc::create([&] { ++calls; }),
                          CallFuncN::create([&](Node* t) { seen = t; }), CallFunc::create(nullptr)});
    // The sequence is cloned after it has finished, when the manager no longer keeps it alive.
    RefPtr<Sequence> keep(seq);
    plain->runAction(seq);
    stepFrames(1);
    EXPECT_EQ(plain->getPosition(), Vec2(7, 8));  // the flip was ignored: no Flippable
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, plain);

    // Copies carry the same functions.
    plain->runAction(seq->clone());
    stepFrames(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(InstantActions, TheBaseClassHasNoCopyAndSequencesOfItSayWhy) {
    Node* n = addNode();
    auto* marker = new Marker;
    marker->autorelease();
    EXPECT_EQ(marker->clone(), nullptr);
    EXPECT_EQ(marker->reverse(), nullptr);
    auto* seq = Sequence::create(DelayTime::create(0.1f), marker);
    Log::setEchoToStderr(false);
    // One child that cannot be copied makes the whole copy fail; a sequence with a step silently
    // left out would behave differently.
    EXPECT_EQ(seq->clone(), nullptr);
    Log::setEchoToStderr(true);
    EXPECT_TRUE(Log::contains("Sequence::clone: a child cannot be copied"));
    // Lack of copy support does not prevent running: the 0.1 s delay ends within the 0.25 s frame,
    // and the marker acts in that same step.
    n->runAction(seq);
    stepFrames(1, 0.25f);
    EXPECT_EQ(n->getTag(), 99);
}

}  // namespace
