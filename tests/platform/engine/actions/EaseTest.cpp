/*
 * Checks the easing curves in two layers. The plain curve functions are compared with a table of
 * reference values, at their exact ends and for input outside 0..1. Then each ease action wraps a
 * one-second move and is stepped in quarter seconds, so the node's position can be compared with
 * the same curve functions. The reverse is run on the same node straight afterwards and must bring
 * it back to its start. The last test covers copying a running ease and the cases where no action
 * can be produced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Reference values at t = 0.25, 0.5, 0.75, worked out from the textbook curve definitions.
struct CurveCase {
    const char* name;
    // A plain function pointer, so curves that take a period, rate or control points are wrapped
    // in lambdas without captures.
    float (*curve)(float);
    float expected[3];
};

// In most families the Out row mirrors the In row, Out(t) = 1 - In(1 - t): quadEaseOut at 0.25 is
// 1 - 0.5625 = 0.4375. The rate curves differ: easeOut is the inverse power, 0.25^(1/2.5) =
// 0.574349, not a mirror of easeIn. Use this to cross-check a new row.
const CurveCase kCurves[] = {
    {"sineEaseIn", tween::sineEaseIn, {0.076120f, 0.292893f, 0.617317f}},
    {"sineEaseOut", tween::sineEaseOut, {0.382683f, 0.707107f, 0.923880f}},
    {"sineEaseInOut", tween::sineEaseInOut, {0.146447f, 0.500000f, 0.853553f}},
    {"quadEaseIn", tween::quadEaseIn, {0.062500f, 0.250000f, 0.562500f}},
    {"quadEaseOut", tween::quadEaseOut, {0.437500f, 0.750000f, 0.937500f}},
    {"quadEaseInOut", tween::quadEaseInOut, {0.125000f, 0.500000f, 0.875000f}},
    {"cubicEaseIn", tween::cubicEaseIn, {0.015625f, 0.125000f, 0.421875f}},
    {"cubicEaseOut", tween::cubicEaseOut, {0.578125f, 0.875000f, 0.984375f}},
    {"cubicEaseInOut", tween::cubicEaseInOut, {0.062500f, 0.500000f, 0.937500f}},
    {"quartEaseIn", tween::quartEaseIn, {0.003906f, 0.062500f, 0.316406f}},
    {"quartEaseOut", tween::quartEaseOut, {0.683594f, 0.937500f, 0.996094f}},
    {"quartEaseInOut", tween::quartEaseInOut, {0.031250f, 0.500000f, 0.968750f}},
    {"quintEaseIn", tween::quintEaseIn, {0.000977f, 0.031250f, 0.237305f}},
    {"quintEaseOut", tween::quintEaseOut, {0.762695f, 0.968750f, 0.999023f}},
    {"quintEaseInOut", tween::quintEaseInOut, {0.015625f, 0.500000f, 0.984375f}},
    {"expoEaseIn", tween::expoEaseIn, {0.005524f, 0.031250f, 0.176777f}},
    {"expoEaseOut", tween::expoEaseOut, {0.823223f, 0.968750f, 0.994476f}},
    {"expoEaseInOut", tween::expoEaseInOut, {0.015625f, 0.500000f, 0.984375f}},
    {"circEaseIn", tween::circEaseIn, {0.031754f, 0.133975f, 0.338562f}},
    {"circEaseOut", tween::circEaseOut, {0.661438f, 0.866025f, 0.968246f}},
    {"circEaseInOut", tween::circEaseInOut, {0.066987f, 0.500000f, 0.933013f}},
    {"elasticEaseIn", [](float t) { return tween::elasticEaseIn(t); }, {-0.005524f, -0.015625f, 0.088388f}},
    {"elasticEaseOut", [](float t) { return tween::elasticEaseOut(t); }, {0.911612f, 1.015625f, 1.005524f}},
    {"elasticEaseInOut",
     [](float t) { return tween::elasticEaseInOut(t); },
     {-0.007813f, 0.500000f, 1.007812f}},
    {"elasticEaseOut period 0.45",
     [](float t) { return tween::elasticEaseOut(t, 0.45f); },
     {1.166116f, 0.976061f, 1.002762f}},
    {"backEaseIn", tween::backEaseIn, {-0.064137f, -0.087698f, 0.182590f}},
    {"backEaseOut", tween::backEaseOut, {0.817410f, 1.087697f, 1.064137f}},
    {"backEaseInOut", tween::backEaseInOut, {-0.099682f, 0.500000f, 1.099682f}},
    {"bounceEaseIn", tween::bounceEaseIn, {0.027344f, 0.234375f, 0.527344f}},
    {"bounceEaseOut", tween::bounceEaseOut, {0.472656f, 0.765625f, 0.972656f}},
    {"bounceEaseInOut", tween::bounceEaseInOut, {0.117188f, 0.500000f, 0.882812f}},
    {"easeIn rate 2.5", [](float t) { return tween::easeIn(t, 2.5f); }, {0.031250f, 0.176777f, 0.487139f}},
    {"easeOut rate 2.5", [](float t) { return tween::easeOut(t, 2.5f); }, {0.574349f, 0.757858f, 0.891301f}},
    {"easeInOut rate 2.5",
     [](float t) { return tween::easeInOut(t, 2.5f); },
     {0.088388f, 0.500000f, 0.911612f}},
    {"cubicBezier 0 .1 .8 1",
     [](float t) { return tween::cubicBezier(t, 0, 0.1f, 0.8f, 1); },
     {0.170313f, 0.462500f, 0.773438f}},
};

TEST(TweenCurves, ValuesAtChosenTimesAndExactEnds) {
    const float times[3] = {0.25f, 0.5f, 0.75f};
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE(c.name);
        // The ends need to be exact because an action's final position depends on curve(1). The
        // bare exponential 2^(10(t - 1)) would give about 0.001 at 0 and fail here.
        EXPECT_FLOAT_EQ(c.curve(0), 0);
        EXPECT_FLOAT_EQ(c.curve(1), 1);
        // The table is rounded to six decimals, so the tolerance sits just above that rounding.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.curve(times[i]), c.expected[i], 2e-6f) << "t=" << times[i];
    }
}

TEST(TweenCurves, OutOfRangeInputStaysFinite) {
    // Eased overshoot feeds values beyond 0..1 into nested curves.
    for (float t : {-0.2f, 1.2f}) {
        // At t = 1.2 the plain formula 1 - sqrt(1 - t * t) takes the root of -0.44, which is NaN;
        // one such value would spoil the node's position.
        EXPECT_TRUE(std::isfinite(tween::circEaseIn(t)));
        EXPECT_TRUE(std::isfinite(tween::circEaseInOut(t)));
        // A negative base with a fractional exponent is NaN in pow, so -0.2 to the power 2.5 has
        // to be caught.
        EXPECT_TRUE(std::isfinite(tween::easeIn(t, 2.5f)));
        // Both inputs matter here: the first half raises 2t = -0.4 and the second half 2 - 2t =
        // -0.4 to the rate.
        EXPECT_TRUE(std::isfinite(tween::easeInOut(t, 2.5f)));
    }
}

// Each wrapper against its curve, and its reverse against the mirrored motion.
struct EaseCase {
    const char* name;
    // Builds a new wrapper around the given move on each call, returned through the common base so
    // one loop can run all cases.
    std::function<ActionEase*(ActionInterval*)> make;
    // Must carry the same parameters as make, such as the period 0.45, or the positions are
    // compared with the wrong curve.
    std::function<float(float)> curve;
    bool exactMirror;  // the reverse retraces the forward motion exactly
};

// EaseIn and EaseOut are the two entries without an exact mirror, so their reverses are checked at
// the end point but not on the way. EaseInOut uses a rate too, yet its reverse does retrace the
// motion.
std::vector<EaseCase> easeCases() {
    return {
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, tween::sineEaseIn, true},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, tween::sineEaseOut, true},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, tween::sineEaseInOut,
         true},
        {"EaseQuadIn", [](ActionInterval* a) { return EaseQuadIn::create(a); }, tween::quadEaseIn, true},
        {"EaseQuadOut", [](ActionInterval* a) { return EaseQuadOut::create(a); }, tween::quadEaseOut, true},
        {"EaseQuadInOut", [](ActionInterval* a) { return EaseQuadInOut::create(a); }, tween::quadEaseInOut,
         true},
        {"EaseCubicIn", [](ActionInterval* a) { return EaseCubicIn::create(a); }, tween::cubicEaseIn, true},
        {"EaseCubicOut", [](ActionInterval* a) { return EaseCubicOut::create(a); }, tween::cubicEaseOut,
         true},
        {"EaseCubicInOut", [](ActionInterval* a) { return EaseCubicInOut::create(a); }, tween::cubicEaseInOut,
         true},
        {"EaseQuartIn", [](ActionInterval* a) { return EaseQuartIn::create(a); }, tween::quartEaseIn, true},
        {"EaseQuartOut", [](ActionInterval* a) { return EaseQuartOut::create(a); }, tween::quartEaseOut,
         true},
        {"EaseQuartInOut", [](ActionInterval* a) { return EaseQuartInOut::create(a); }, tween::quartEaseInOut,
         true},
        {"EaseQuintIn", [](ActionInterval* a) { return EaseQuintIn::create(a); }, tween::quintEaseIn, true},
        {"EaseQuintOut", [](ActionInterval* a) { return EaseQuintOut::create(a); }, tween::quintEaseOut,
         true},
        {"EaseQuintInOut", [](ActionInterval* a) { return EaseQuintInOut::create(a); }, tween::quintEaseInOut,
         true},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); },
         tween::expoEaseIn, true},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); },
         tween::expoEaseOut, true},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); },
         tween::expoEaseInOut, true},
        {"EaseCircIn", [](ActionInterval* a) { return EaseCircIn::create(a); }, tween::circEaseIn, true},
        {"EaseCircOut", [](ActionInterval* a) { return EaseCircOut::create(a); }, tween::circEaseOut, true},
        {"EaseCircInOut", [](ActionInterval* a) { return EaseCircInOut::create(a); }, tween::circEaseInOut,
         true},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); },
         [](float t) { return tween::elasticEaseIn(t); }, true},
        {"EaseElasticOut 0.45", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.45f); },
         [](float t) { return tween::elasticEaseOut(t, 0.45f); }, true},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); },
         [](float t) { return tween::elasticEaseInOut(t); }, true},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, tween::backEaseIn, true},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, tween::backEaseOut, true},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, tween::backEaseInOut,
         true},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, tween::bounceEaseIn,
         true},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, tween::bounceEaseOut,
         true},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); },
         tween::bounceEaseInOut, true},
        {"EaseIn 2", [](ActionInterval* a) { return EaseIn::create(a, 2); },
         [](float t) { return tween::easeIn(t, 2); }, false},
        {"EaseOut 2", [](ActionInterval* a) { return EaseOut::create(a, 2); },
         [](float t) { return tween::easeOut(t, 2); }, false},
        {"EaseInOut 1.5", [](ActionInterval* a) { return EaseInOut::create(a, 1.5f); },
         [](float t) { return tween::easeInOut(t, 1.5f); }, true},
        {"EaseBezierAction", [](ActionInterval* a) { return EaseBezierAction::create(a, 0, 0.1f, 0.8f, 1); },
         [](float t) { return tween::cubicBezier(t, 0, 0.1f, 0.8f, 1); }, true},
    };
}

// Adds nothing to the base fixture; it gives these tests a scene and frame stepping, which the
// pure curve tests do without.
class EaseActions : public EngineTest {};

TEST_F(EaseActions, WrappersFollowTheirCurveAndReversesRetraceTheMotion) {
    const float dt = 0.25f;
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        // A new node per case starts at x = 0, so an error in one case cannot shift the next.
        scene()->addChild(node);
        RefPtr<ActionEase> eased(c.make(MoveBy::create(1, Vec2(1000, 0))));  // kept for reverse()
        ASSERT_NE(eased, nullptr);
        EXPECT_FLOAT_EQ(eased->getDuration(), 1);
        node->runAction(eased.get());
        for (int i = 1; i <= 3; ++i) {
            stepFrames(1, dt);
            // Over 1000 units, a tolerance of 0.05 corresponds to a curve error of 0.00005.
            EXPECT_NEAR(node->getPositionX(), 1000 * c.curve(i * dt), 0.05f) << "t=" << i * dt;
        }
        stepFrames(1, dt);
        // Curves that overshoot on the way, such as back and elastic, still have to land on the
        // target exactly.
        EXPECT_FLOAT_EQ(node->getPositionX(), 1000);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

        ActionEase* back = eased->reverse();
        ASSERT_NE(back, nullptr);
        node->runAction(back);
        for (int i = 1; i <= 3; ++i) {
            stepFrames(1, dt);
            if (c.exactMirror) {
                // Retracing means the reverse at time s stands where the forward run was at 1 - s.
                // For EaseQuadIn the first frame back gives 1000 * 0.5625 = 562.5.
                EXPECT_NEAR(node->getPositionX(), 1000 * c.curve(1 - i * dt), 0.05f) << "t=" << i * dt;
            }
        }
        stepFrames(1, dt);
        // Checked for every case, mirrored or not: the reversed move has to cancel the full 1000
        // units.
        EXPECT_NEAR(node->getPositionX(), 0, 1e-3f);
        node->removeFromParent();
    }
}

TEST_F(EaseActions, CopyIsIndependentAndEasingANonReversibleActionHasNoReverse) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene()->addChild(a);
    scene()->addChild(b);
    auto* eased = EaseBackOut::create(MoveTo::create(1, Vec2(100, 0)));
    a->runAction(eased);
    stepFrames(2, 0.25f);
    // The copy is taken halfway through the original's run and must not inherit that progress.
    auto* copy = eased->clone();
    ASSERT_NE(copy, nullptr);
    b->runAction(copy);
    stepFrames(1, 0.25f);
    // After three frames the original is at 0.75 and overshoots to about 106.4, while the copy has
    // run one frame and stands near 81.7. Shared state would pull the two together.
    EXPECT_NEAR(a->getPositionX(), 100 * tween::backEaseOut(0.75f), 1e-3f);
    EXPECT_NEAR(b->getPositionX(), 100 * tween::backEaseOut(0.25f), 1e-3f);

    // The error is expected, so its echo is turned off around the call; the message is still
    // recorded, and Log::contains finds it below.
    Log::setEchoToStderr(false);
    // MoveTo has no reverse, and the wrapper passes that null on instead of easing a missing
    // action.
    EXPECT_EQ(eased->reverse(), nullptr);
    Log::setEchoToStderr(true);
    EXPECT_TRUE(Log::contains("MoveTo::reverse"));
    // Creating an ease without an inner action yields null and a log entry, so callers can test
    // the result.
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_TRUE(Log::contains("null action"));
}

}  // namespace
