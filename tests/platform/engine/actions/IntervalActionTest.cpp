/*
 * Runs timed actions on nodes in frames of 0.25 s and compares the nodes' properties with values
 * worked out by hand. A table test samples property actions at a quarter, half and the end; the
 * other tests cover reversing and cloning, actions without a reverse, movers that share a node,
 * and wrappers that pass the work to an inner action. addNode supplies the known start state and
 * expectValues does the comparing. Where a call is expected to log an error, the echo to stderr is
 * off around it and the log is searched afterwards.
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

using Values = std::vector<float>;

Values position(Node* n) {
    return {n->getPositionX(), n->getPositionY()};
}
Values scale(Node* n) {
    return {n->getScaleX(), n->getScaleY()};
}
// Reads the two axes separately, so an action given a single angle has to show it on both.
Values rotation(Node* n) {
    return {n->getRotationSkewX(), n->getRotationSkewY()};
}
Values skew(Node* n) {
    return {n->getSkewX(), n->getSkewY()};
}
Values opacity(Node* n) {
    return {static_cast<float>(n->getOpacity())};
}
Values color(Node* n) {
    return {float(n->getColor().r), float(n->getColor().g), float(n->getColor().b)};
}
// A flag becomes 1 or 0 so that it can pass through the same float comparison as the other
// properties.
Values visible(Node* n) {
    return {n->isVisible() ? 1.0f : 0.0f};
}

// Every case starts from position (10, 20), scale 1, rotation 350, opacity 200, colour
// (100, 100, 100), no skew, and runs for 1 s in frames of 0.25 s.
struct PropertyCase {
    const char* name;
    // A factory rather than an instance: the action is made just as runAction takes it, so the
    // table holds no engine objects.
    std::function<FiniteTimeAction*()> make;
    std::function<Values(Node*)> probe;
    // Expected after 1, 2 and 4 frames. Each list needs as many entries as probe returns, or
    // expectValues stops at its size check.
    Values atQuarter, atHalf, atEnd;
};

// Most rows follow start + (end - start) * t. MoveTo goes from x 10 to 110, so a quarter gives 10
// + 100 * 0.25 = 35. The per-axis RotateTo turns 350 forward by 100 to reach 90, so half time
// reads 400, and the end reads 90 rather than 450.
std::vector<PropertyCase> propertyCases() {
    // The end point comes first, then the two control points, as offsets from the start. At half
    // time the cubic weights are 3/8, 3/8 and 1/8, so x moves by 37.5 + 12.5 = 50 and y by 37.5 +
    // 37.5 = 75, which gives (60, 95) from (10, 20).
    BezierConfig relative{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)};
    // The same curve with the start (10, 20) added to every point, so BezierTo must match the
    // BezierBy row value for value.
    BezierConfig absolute{Vec2(110, 20), Vec2(10, 120), Vec2(110, 120)};
    // Opacity is rounded, not cut off: FadeIn from 200 to 255 reaches 213.75 at a quarter and
    // reads 214. TintBy clamps what it shows, since red would end at 100 + 300 = 400 and reads
    // 255. JumpTo adds a parabola to the straight line: at a quarter y is 20 + 5 + 37.5 = 62.5.
    return {
        {"MoveTo",
         [] { return MoveTo::create(1, Vec2(110, 220)); },
         position,
         {35, 70},
         {60, 120},
         {110, 220}},
        {"MoveBy", [] { return MoveBy::create(1, Vec2(100, -20)); }, position, {35, 15}, {60, 10}, {110, 0}},
        {"ScaleTo uniform", [] { return ScaleTo::create(1, 3); }, scale, {1.5f, 1.5f}, {2, 2}, {3, 3}},
        {"ScaleTo per axis",
         [] { return ScaleTo::create(1, 2, 0.5f); },
         scale,
         {1.25f, 0.875f},
         {1.5f, 0.75f},
         {2, 0.5f}},
        {"ScaleBy mirrors",
         [] { return ScaleBy::create(1, 2, -1); },
         scale,
         {1.25f, 0.5f},
         {1.5f, 0},
         {2, -1}},
        // 350 -> 10 goes forward through 360, and lands exactly on the angle asked for.
        {"RotateTo short way",
         [] { return RotateTo::create(1, 10); },
         rotation,
         {355, 355},
         {360, 360},
         {10, 10}},
        {"RotateTo per axis",
         [] { return RotateTo::create(1, 90, 45); },
         rotation,
         {375, 363.75f},
         {400, 377.5f},
         {90, 45}},
        {"RotateBy several turns",
         [] { return RotateBy::create(1, 720); },
         rotation,
         {530, 530},
         {710, 710},
         {1070, 1070}},
        {"RotateBy per axis",
         [] { return RotateBy::create(1, 40, -20); },
         rotation,
         {360, 345},
         {370, 340},
         {390, 330}},
        {"FadeTo", [] { return FadeTo::create(1, 100); }, opacity, {175}, {150}, {100}},
        {"FadeIn", [] { return FadeIn::create(1); }, opacity, {214}, {228}, {255}},
        {"FadeOut", [] { return FadeOut::create(1); }, opacity, {150}, {100}, {0}},
        {"TintTo",
         [] { return TintTo::create(1, Color3B(200, 0, 100)); },
         color,
         {125, 75, 100},
         {150, 50, 100},
         {200, 0, 100}},
        {"TintBy clamps",
         [] { return TintBy::create(1, 300, -100, 0); },
         color,
         {175, 75, 100},
         {250, 50, 100},
         {255, 0, 100}},
        {"SkewTo", [] { return SkewTo::create(1, 30, -10); }, skew, {7.5f, -2.5f}, {15, -5}, {30, -10}},
        {"SkewBy", [] { return SkewBy::create(1, 10, 20); }, skew, {2.5f, 5}, {5, 10}, {10, 20}},
        // Two hops of 50: the top of the first at a quarter, landed at half time.
        {"JumpBy",
         [] { return JumpBy::create(1, Vec2(100, 0), 50, 2); },
         position,
         {35, 70},
         {60, 20},
         {110, 20}},
        {"JumpTo",
         [] { return JumpTo::create(1, Vec2(110, 40), 50, 1); },
         position,
         {35, 62.5f},
         {60, 80},
         {110, 40}},
        {"BezierBy",
         [relative] { return BezierBy::create(1, relative); },
         position,
         {25.625f, 76.25f},
         {60, 95},
         {110, 20}},
        {"BezierTo",
         [absolute] { return BezierTo::create(1, absolute); },
         position,
         {25.625f, 76.25f},
         {60, 95},
         {110, 20}},
        // Two blinks: each hidden for its first half; the start visibility comes back at the end.
        {"Blink", [] { return Blink::create(1, 2); }, visible, {1}, {0}, {1}},
    };
}

class IntervalActions : public EngineTest {
  protected:
    // The expected numbers in this file are computed from these start values, so changing one
    // means recomputing the tables. The node is added to the scene before it is returned, so its
    // actions advance with the frames.
    Node* addNode() {
        Node* n = Node::create();
        n->setPosition(10, 20);
        n->setRotation(350);
        n->setOpacity(200);
        n->setColor(Color3B(100, 100, 100));
        scene()->addChild(n);
        return n;
    }
};

void expectValues(const Values& got, const Values& want, const char* when) {
    // The size check guards the indexing below. A fatal assertion here leaves only this helper,
    // and the calling test carries on.
    ASSERT_EQ(got.size(), want.size()) << when;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << when << " [" << i << "]";
}

TEST_F(IntervalActions, PropertiesFollowTheirPathAndLandOnTheEnd) {
    for (const PropertyCase& c : propertyCases()) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->runAction(c.make());
        // A step of 0.25 is exact in binary, so four frames add up to exactly 1 s and the last one
        // lands on the end value.
        stepFrames(1, 0.25f);
        expectValues(c.probe(n), c.atQuarter, "quarter");
        stepFrames(1, 0.25f);
        expectValues(c.probe(n), c.atHalf, "half");
        stepFrames(2, 0.25f);
        expectValues(c.probe(n), c.atEnd, "end");
        // Reaching the end must also retire the action, without an extra frame.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

// Runs each relative action to its end on one node, then its reverse, and expects the start state
// back. A clone taken half way must end where the original does on a second node that started the
// same.
TEST_F(IntervalActions, ReversesUndoAndCopiesStartFresh) {
    BezierConfig curve{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)};
    // The TintBy entry takes 100 to 150, 50 and 120, inside 0 to 255, so no clamping gets in the
    // way of the exact return checked below. Each entry lasts 1 s in total, which the frame counts
    // in the loop rely on.
    std::vector<std::function<FiniteTimeAction*()>> reversible = {
        [] { return MoveBy::create(1, Vec2(30, -40)); },
        [] { return ScaleBy::create(1, 2, 0.5f); },
        [] { return RotateBy::create(1, 200, -30); },
        [] { return SkewBy::create(1, 10, -5); },
        [] { return TintBy::create(1, 50, -50, 20); },
        [] { return JumpBy::create(1, Vec2(40, 10), 30, 3); },
        [curve] { return BezierBy::create(1, curve); },
        [] {
            return Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), Place::create(Vec2(50, 50)),
                                    RotateBy::create(0.5f, 90));
        },
        [] { return Spawn::create(MoveBy::create(1, Vec2(10, 0)), ScaleBy::create(0.5f, 3)); },
        [] { return Repeat::create(MoveBy::create(0.25f, Vec2(0, 10)), 4); },
    };
    for (size_t i = 0; i < reversible.size(); ++i) {
        SCOPED_TRACE(i);
        Node* n = addNode();
        Node* twin = addNode();
        RefPtr<FiniteTimeAction> forward(reversible[i]());  // kept past its end for reverse()
        n->runAction(forward.get());
        stepFrames(2, 0.25f);
        // A copy taken mid-run starts from its beginning on another node.
        FiniteTimeAction* copy = forward->clone();
        ASSERT_NE(copy, nullptr);
        twin->runAction(copy);
        // The original needs two of these four frames to finish; the copy needs all four. Had it
        // inherited the elapsed half second, its end state could differ.
        stepFrames(4, 0.25f);
        const Values done = {n->getPositionX(), n->getPositionY(), n->getScaleX(), n->getRotationSkewX()};
        expectValues(
            {twin->getPositionX(), twin->getPositionY(), twin->getScaleX(), twin->getRotationSkewX()}, done,
            "copy");

        // Called after the forward run is over, so the reverse has to come from the action's own
        // parameters and not from a run in progress.
        FiniteTimeAction* back = forward->reverse();
        ASSERT_NE(back, nullptr);
        EXPECT_FLOAT_EQ(back->getDuration(), forward->getDuration());
        n->runAction(back);
        stepFrames(4, 0.25f);
        // Index 7 is the Sequence entry, so adding or removing an entry before it means changing
        // this number.
        if (i != 7) {  // the sequence's Place pins the position; its rotation still comes back
            expectValues(position(n), {10, 20}, "position");
        }
        expectValues(scale(n), {1, 1}, "scale");
        expectValues(rotation(n), {350, 350}, "rotation");
        expectValues(skew(n), {0, 0}, "skew");
        expectValues(color(n), {100, 100, 100}, "colour");
        n->removeFromParent();
        twin->removeFromParent();
    }
}

TEST_F(IntervalActions, AbsoluteActionsHaveNoReverse) {
    // Keeps the expected error messages out of the test output. The log still records them, as the
    // check after the block shows.
    Log::setEchoToStderr(false);
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(RotateTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(TintTo::create(1, Color3B())->reverse(), nullptr);
    EXPECT_EQ(SkewTo::create(1, 1, 1)->reverse(), nullptr);
    EXPECT_EQ(JumpTo::create(1, Vec2(), 1, 1)->reverse(), nullptr);
    EXPECT_EQ(BezierTo::create(1, BezierConfig())->reverse(), nullptr);
    // Undoing a scale needs the inverse factor, and 1 / 0 does not exist, so this relative action
    // counts as irreversible too.
    EXPECT_EQ(ScaleBy::create(1, 0)->reverse(), nullptr);
    // One child without a reverse is enough to leave the whole sequence without one.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2()), MoveTo::create(1, Vec2()))->reverse(), nullptr);
    Log::setEchoToStderr(true);
    EXPECT_TRUE(Log::contains("Sequence::reverse: a child has no reverse"));
    // A fade in reverses to a fade out and back.
    auto* out = FadeIn::create(1)->reverse();
    EXPECT_NE(dynamic_cast<FadeOut*>(out), nullptr);
    EXPECT_NE(dynamic_cast<FadeIn*>(out->reverse()), nullptr);
}

// Movers can share a node only if each adds its own change per frame instead of writing start +
// delta * t over the others. The totals are x = 10 + 100 + 1000 = 1110 and y = 20 + 100 + 10 =
// 130.
TEST_F(IntervalActions, MovesStackWithOtherMovers) {
    Node* n = addNode();
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    // With height 0 the jump is a plain move of 100 upwards, which keeps the sum easy to check.
    n->runAction(JumpBy::create(1, Vec2(0, 100), 0, 1));
    n->runAction(BezierBy::create(1, BezierConfig{Vec2(0, 10), Vec2(0, 0), Vec2(0, 10)}));
    stepFrames(2, 0.25f);
    n->setPosition(n->getPosition() + Vec2(1000, 0));  // game code nudges it mid-way
    stepFrames(2, 0.25f);
    expectValues(position(n), {1110, 130}, "stacked end");
}

TEST_F(IntervalActions, TargetedActionDrivesAnotherNode) {
    Node* n = addNode();
    Node* other = addNode();
    Node* seen = nullptr;
    n->runAction(
        Sequence::create(TargetedAction::create(other, MoveBy::create(0.5f, Vec2(100, 0))),
                         TargetedAction::create(other, CallFuncN::create([&](Node* t) { seen = t; }))));
    // Half of the 0.5 s move is done: 10 + 50 = 60 on the other node, while the node that runs the
    // sequence stays put.
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 60);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    // The move ends in this frame and the instant callback after it must run in the same one, with
    // the wrapper's target as its argument.
    stepFrames(1, 0.25f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 110);
    EXPECT_EQ(seen, other);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);

    Log::setEchoToStderr(false);
    EXPECT_EQ(TargetedAction::create(nullptr, DelayTime::create(1)), nullptr);
    // A single null child refuses the whole sequence instead of being skipped.
    EXPECT_EQ(Sequence::create({DelayTime::create(1), nullptr}), nullptr);
    Log::setEchoToStderr(true);
    EXPECT_TRUE(Log::contains("Sequence::create: null action"));
}

// Counts how the wrapper around it drives it.
struct CountingAction : ActionInterval {
    static CountingAction* create(float duration) {
        return createWith<CountingAction>([&](CountingAction* a) { return a->initWithDuration(duration); });
    }
    // Makes a new object with the same duration, so its counters start at zero.
    CountingAction* clone() const override { return create(_duration); }
    CountingAction* reverse() const override { return create(_duration); }
    // The base call comes first so that the action is set up before the start is recorded.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
        startedOn = target;
    }
    void stop() override {
        ActionInterval::stop();
        ++stops;
    }
    // Counts calls without touching the target; the progress value does not matter here.
    void update(float) override { ++updates; }
    int starts = 0, stops = 0, updates = 0;
    Node* startedOn = nullptr;
};

// Checks that every start of a wrapper is matched by one stop of its inner action, including when
// the wrapper is restarted in the middle of a run or stopped early.
TEST_F(IntervalActions, WrappersStartAndStopTheirInnerActionOncePerRun) {
    Node* n = addNode();
    Node* other = addNode();
    struct Case {
        const char* name;
        std::function<ActionInterval*(FiniteTimeAction*)> wrap;
        // The node the inner action should be started on: the wrapper's own node, except for the
        // targeted case.
        Node* runsOn;
    };
    const Case cases[] = {
        {"ease", [](FiniteTimeAction* a) { return EaseSineIn::create(static_cast<ActionInterval*>(a)); }, n},
        {"reverse time", [](FiniteTimeAction* a) { return ReverseTime::create(a); }, n},
        {"targeted", [&](FiniteTimeAction* a) { return TargetedAction::create(other, a); }, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held here: the node drops the wrapper (and with it the inner action) when it is stopped.
        const RefPtr<CountingAction> inner = CountingAction::create(1);
        const RefPtr<ActionInterval> wrapper = c.wrap(inner.get());
        ASSERT_NE(wrapper.get(), nullptr);
        EXPECT_FLOAT_EQ(wrapper->getDuration(), 1);
        n->runAction(wrapper.get());
        stepFrames(1, 0.25f);
        EXPECT_EQ(inner->starts, 1);
        EXPECT_EQ(inner->startedOn, c.runsOn);
        EXPECT_EQ(inner->updates, 1);
        // Starting again while running ends the earlier run of the inner action first.
        wrapper->startWithTarget(n);
        // Restarting gives one stop for the first run and a second start. Stopping the wrapper
        // then brings stops to 2, level with starts.
        EXPECT_EQ(inner->stops, 1);
        EXPECT_EQ(inner->starts, 2);
        n->stopAction(wrapper.get());
        EXPECT_EQ(inner->stops, 2);
        // Another frame must change neither counter, which shows that the node has let go of the
        // wrapper.
        stepFrames(1, 0.25f);
        EXPECT_EQ(inner->updates, 1);
        EXPECT_EQ(inner->stops, 2);
    }
}

}  // namespace
