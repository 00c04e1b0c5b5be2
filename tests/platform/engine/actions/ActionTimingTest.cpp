/*
 * Steps a node's actions by fixed frame times and checks after each step where the node stands and
 * which callbacks have run. Small helper actions append to the fixture's log, so the order of
 * calls and the position at that moment can be compared as strings. Most tests attach an action to
 * a node in the scene and drive it with stepFrames, while the leftover-time test for endless
 * repeats feeds a manager directly. Expected values follow from duration and elapsed time, so
 * changing a frame length means recomputing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// A game-style instant action: only update() is overridden.
class SetUserDataAction : public ActionInstant {
  public:
    // The log is borrowed, not owned, so it has to outlive the action; the tests pass the
    // fixture's member.
    static SetUserDataAction* create(intptr_t value, std::vector<std::string>* log) {
        auto* a = new SetUserDataAction;
        a->_value = value;
        a->_log = log;
        a->autorelease();
        return a;
    }
    void update(float) override {
        _target->setUserData(_value);
        // Logging the position proves the order: "data x=100" can only appear if the preceding
        // move was already at its end point when this ran.
        _log->push_back("data x=" + std::to_string(static_cast<int>(_target->getPositionX())));
    }

  private:
    intptr_t _value = 0;
    std::vector<std::string>* _log = nullptr;
};

// A delay that draws a new duration whenever it starts (game code does that with random delays).
class RedrawnDelay : public DelayTime {
  public:
    static RedrawnDelay* create(float createdWith, float drawnAtStart) {
        auto* a = new RedrawnDelay;
        // A sequence built around this delay sees createdWith, because the drawn value is not
        // applied before the start.
        a->initWithDuration(createdWith);
        a->_drawn = drawnAtStart;
        a->autorelease();
        return a;
    }
    void startWithTarget(Node* target) override {
        // The new duration is set before the base class starts, so the run begins with the drawn
        // length already in place.
        setDuration(_drawn);
        DelayTime::startWithTarget(target);
    }

  private:
    float _drawn = 0;
};

// Records every call a subclass of ActionInterval receives.
class Probe : public ActionInterval {
  public:
    static Probe* create(float duration, std::vector<std::string>* log) {
        auto* a = new Probe;
        a->initWithDuration(duration);
        a->_log = log;
        a->autorelease();
        return a;
    }
    // The copy writes to the same log as the original, so calls on both would appear interleaved.
    Probe* clone() const override { return create(_duration, _log); }
    Probe* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _log->push_back("start");
    }
    // Cutting to four characters truncates and does not round: 0.666667 is logged as "0.66", which
    // is what the expected list contains.
    void update(float t) override { _log->push_back("update " + std::to_string(t).substr(0, 4)); }
    void stop() override {
        _log->push_back("stop");
        ActionInterval::stop();
    }

  private:
    std::vector<std::string>* _log = nullptr;
};

class ActionTiming : public EngineTest {
  protected:
    Node* addNode() {
        Node* n = Node::create();
        scene()->addChild(n);
        return n;
    }
    // The test framework builds a new fixture for each test, so every test starts with an empty
    // log.
    std::vector<std::string> log;
};

TEST_F(ActionTiming, InstantStepsRunInTheFrameTheMoveEnds) {
    Node* n = addNode();
    // The move takes two frames of 0.25 s. After the first, x is 50 and nothing is logged; in the
    // second it reaches 100 and both zero-length steps follow at once, without waiting for another
    // frame.
    auto* seq = Sequence::create(MoveTo::create(0.5f, Vec2(100, 0)), SetUserDataAction::create(7, &log),
                                 CallFunc::create([&] { log.push_back("call"); }));
    seq->setTag(6387);
    n->runAction(seq);

    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(n->getActionByTag(6387), seq);

    stepFrames(1, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"data x=100", "call"}));
    EXPECT_EQ(n->getUserData(), 7);
    EXPECT_EQ(n->getActionByTag(6387), nullptr);  // finished and removed at the end of that step
    // Further frames must add nothing, which would show up here if the finished sequence were
    // still being stepped.
    stepFrames(3, 0.25f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ActionTiming, SequenceHandsLeftoverTimeToTheNextStep) {
    // delay 0.25 | call | move 0.5 by 100 | call; frames of 0.2 s.
    Node* n = addNode();
    n->runAction(Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { log.push_back("a"); }),
                                   MoveBy::create(0.5f, Vec2(100, 0)),
                                   CallFunc::create([&] { log.push_back("b"); })}));
    struct Expect {
        float x;
        size_t calls;
    };
    // The move spans 0.25 to 0.75 s. At 0.4 s it has run 0.15 of 0.5 s, giving x = 30, and at 0.6
    // s 0.35 s, giving 70. If time past a boundary were dropped, the second frame would show 0
    // instead.
    const Expect frames[] = {{0, 0}, {30, 1}, {70, 1}, {100, 2}};  // at 0.2, 0.4, 0.6, 0.8 s
    for (const Expect& e : frames) {
        stepFrames(1, 0.2f);
        EXPECT_NEAR(n->getPositionX(), e.x, 1e-3f);
        EXPECT_EQ(log.size(), e.calls);
    }
}

TEST_F(ActionTiming, SubclassedIntervalGetsStartUpdatesAndOneStop) {
    Node* n = addNode();
    n->runAction(Probe::create(0.75f, &log));
    // Three frames complete the 0.75 s; the fourth checks that no update or second stop arrives
    // after the end.
    stepFrames(4, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update 0.33", "update 0.66", "update 1.00", "stop"}));
}

TEST_F(ActionTiming, RepeatRunsItsCountAndRestartsTheInnerAction) {
    Node* n = addNode();
    int calls = 0;
    auto* rep = Repeat::create(
        Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3);
    EXPECT_FLOAT_EQ(rep->getDuration(), 0.75f);
    n->runAction(rep);
    for (int frame = 1; frame <= 3; ++frame) {
        stepFrames(1, 0.25f);
        EXPECT_EQ(calls, frame);
        // Each round's MoveBy starts from where the previous one ended, so the offsets add up to
        // 10 per round.
        EXPECT_NEAR(n->getPositionX(), 10.0f * frame, 1e-4f);
    }
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // Zero-length inner actions run all their repetitions in one step; zero times does nothing.
    int instant = 0;
    n->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 4));
    // A single unwanted run would raise the total to 104, so it cannot be mistaken for the four
    // expected calls.
    n->runAction(Repeat::create(CallFunc::create([&] { instant += 100; }), 0));
    stepFrames(1);
    EXPECT_EQ(instant, 4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, RepeatForeverOfZeroLengthStepsRunsOncePerStep) {
    Node* n = addNode();
    int instant = 0, frames = 0, nested = 0;
    n->runAction(RepeatForever::create(CallFunc::create([&] { ++instant; })));
    // A looping layout animation whose key frames all sit at 0: a zero-length sequence.
    n->runAction(RepeatForever::create(
        Sequence::create(MoveTo::create(0, Vec2(5, 5)), CallFunc::create([&] { ++frames; }))));
    // One step completes the whole inner Repeat, two calls, so three steps give six.
    n->runAction(
        RepeatForever::create(Repeat::create(Sequence::create(CallFunc::create([&] { ++nested; })), 2)));
    stepFrames(3);
    EXPECT_EQ(instant, 3);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(nested, 6);
    EXPECT_EQ(n->getPosition(), Vec2(5, 5));
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
}

TEST_F(ActionTiming, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
    // Steps of 0.75 s against rounds of 0.5 s (own manager: the director caps its frame time).
    Node* n = Node::create();
    RefPtr<ActionManager> manager(new ActionManager);
    // The RefPtr holds its own reference, so the one from new is given back and the manager dies
    // with the pointer.
    manager->release();
    int rounds = 0;
    manager->addAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++rounds; }))),
        n, false);
    // The first step finishes one round and leaves 0.25 s. With the next 0.75 s that makes 1.0 s,
    // two more rounds; dropping the leftover would give only two rounds in total.
    manager->update(0.75f);
    EXPECT_EQ(rounds, 1);
    manager->update(0.75f);
    EXPECT_EQ(rounds, 3);  // 1.5 s = three rounds exactly
    manager->update(0.25f);
    EXPECT_EQ(rounds, 3);
    manager->update(0.25f);
    EXPECT_EQ(rounds, 4);
    manager->removeAllActions();
}

TEST_F(ActionTiming, AStoppedActionRunAgainStartsFromItsBeginning) {
    Node* n = addNode();
    int calls = 0;
    // The RefPtr keeps the sequence alive after stopAction, when the manager no longer holds it.
    RefPtr<Action> seq(Sequence::create(MoveBy::create(1, Vec2(100, 0)), CallFunc::create([&] { ++calls; })));
    n->runAction(seq.get());
    stepFrames(2, 0.25f);
    n->stopAction(seq.get());
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);

    // MoveBy is relative to the position at its start, so x is reset to make the second run
    // comparable. Half a second in, x must be 50 again with no call; resuming the old progress
    // would have finished the sequence by now.
    n->setPositionX(0);
    n->runAction(seq.get());
    stepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    EXPECT_EQ(calls, 0);
    stepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, SequenceTimingIsFixedAtCreation) {
    // Run directly, the redrawn delay lasts what it drew at start...
    Node* n = addNode();
    auto* alone = RedrawnDelay::create(0.25f, 1.0f);
    alone->setTag(1);
    n->runAction(alone);
    // Half a second is past the 0.25 s given at creation but short of the 1 s drawn at start, so
    // the action must still be running.
    stepFrames(2, 0.25f);
    EXPECT_NE(n->getActionByTag(1), nullptr);
    stepFrames(2, 0.25f);
    EXPECT_EQ(n->getActionByTag(1), nullptr);

    // ...inside a sequence the split taken at creation holds.
    int calls = 0;
    n->runAction(Sequence::create(RedrawnDelay::create(0.25f, 1.0f), CallFunc::create([&] { ++calls; })));
    stepFrames(1, 0.25f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, AnEasedSequenceSwingingBackAcrossAStepRetracesWithoutDrift) {
    // Elastic-in swings around 0.1 late in the run: the boundary of the two moves is crossed back
    // and forth (0.125 at t = 0.7, 0.088 at t = 0.75).
    Node* n = addNode();
    n->runAction(EaseElasticIn::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(100, 0)), MoveBy::create(0.9f, Vec2(0, 100)))));
    float maxX = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        stepFrames(1, 0.05f);
        maxX = std::max(maxX, n->getPositionX());
        if (frame == 15) {
            // At t = 0.75 the eased value 0.088 is back below the 0.1 boundary, so the first move
            // shows 88.4 of its 100 units.
            EXPECT_NEAR(n->getPositionX(), 100 * tween::elasticEaseIn(0.75f) / 0.1f, 0.05f);
        }
    }
    // If the first move took the current position as a new start when re-entered, x would climb
    // past 100.
    EXPECT_LE(maxX, 100.001f);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 100, 1e-3f);
}

TEST_F(ActionTiming, SpawnRunsChildrenTogetherAndLastsAsTheLongest) {
    Node* n = addNode();
    int calls = 0;
    auto* spawn = Spawn::create(MoveBy::create(1, Vec2(100, 0)), ScaleTo::create(0.5f, 2),
                                CallFunc::create([&] { ++calls; }));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1);
    n->runAction(spawn);
    stepFrames(1, 0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 25);
    // The 0.5 s scale is halfway from 1 to 2 while the 1 s move is only at a quarter. Once
    // finished, the shorter child has to hold its value until the spawn ends.
    EXPECT_FLOAT_EQ(n->getScale(), 1.5f);
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getScale(), 2);
    stepFrames(2, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    EXPECT_FLOAT_EQ(n->getScale(), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, SpeedScalesTimeAndReverseTimeRunsBackwards) {
    Node* n = addNode();
    auto* fast = Speed::create(MoveBy::create(1, Vec2(100, 0)), 2);
    fast->setTag(2);
    n->runAction(fast);
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    EXPECT_EQ(n->getActionByTag(2), nullptr);

    int rounds = 0;
    auto* slowLoop = Speed::create(RepeatForever::create(Sequence::create(
                                       DelayTime::create(0.25f), CallFunc::create([&] { ++rounds; }))),
                                   0.5f);
    n->runAction(slowLoop);
    // Four frames at half speed advance the loop by 0.5 s, two rounds of 0.25 s. At speed 1 the
    // next two frames add one round each.
    stepFrames(4, 0.25f);
    EXPECT_EQ(rounds, 2);
    slowLoop->setSpeed(1);
    stepFrames(2, 0.25f);
    EXPECT_EQ(rounds, 4);
    n->stopAllActions();

    Node* m = addNode();
    // Played backwards, the move begins at its far end: after 0.25 s the inner action stands at
    // 0.75, so x is 75, and it ends at the starting point.
    m->runAction(ReverseTime::create(MoveBy::create(1, Vec2(100, 0))));
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(m->getPositionX(), 75);
    stepFrames(3, 0.25f);
    EXPECT_NEAR(m->getPositionX(), 0, 1e-4f);
}

}  // namespace
