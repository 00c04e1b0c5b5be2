#include <gtest/gtest.h>

#include "engine/actions/Tween.h"
#include "timeline/Easing.h"

namespace {

using namespace engine;
using namespace engine::timeline;

TEST(TimelineEasing, TypesMapToTheEngineCurves) {
    struct Case {
        int type;
        float (*curve)(float);
    };
    const Case cases[] = {
        {kTweenLinear, tween::linear},
        {kTweenSineIn, tween::sineEaseIn},
        {kTweenSineInOut, tween::sineEaseInOut},
        {kTweenQuadOut, tween::quadEaseOut},
        {kTweenCubicIn, tween::cubicEaseIn},
        {kTweenQuartInOut, tween::quartEaseInOut},
        {kTweenQuintOut, tween::quintEaseOut},
        {kTweenExpoIn, tween::expoEaseIn},
        {kTweenCircInOut, tween::circEaseInOut},
        {kTweenBackIn, tween::backEaseIn},
        {kTweenBackOut, tween::backEaseOut},
        {kTweenBounceIn, tween::bounceEaseIn},
        {kTweenBounceInOut, tween::bounceEaseInOut},
    };
    for (const Case& c : cases) {
        for (float t : {0.2f, 0.5f, 0.9f})
            EXPECT_FLOAT_EQ(ease(c.type, {}, t), c.curve(t)) << "type " << c.type;
    }
    // The elastic curves take the default period.
    EXPECT_FLOAT_EQ(ease(kTweenElasticIn, {}, 0.7f), tween::elasticEaseIn(0.7f));
    EXPECT_FLOAT_EQ(ease(kTweenElasticOut, {}, 0.7f), tween::elasticEaseOut(0.7f));
    EXPECT_FLOAT_EQ(ease(kTweenElasticInOut, {}, 0.7f), tween::elasticEaseInOut(0.7f));
    // Numbers the runtime does not know ease linearly.
    for (int unknown : {31, 99, -2}) EXPECT_FLOAT_EQ(ease(unknown, {}, 0.3f), 0.3f);
}

TEST(TimelineEasing, CustomBezierIsReadAsAFunctionOfProgress) {
    // The common "ease in-out" curve, as four points and as its two control points.
    const std::vector<float> four = {0, 0, 0.42f, 0, 0.58f, 1, 1, 1};
    const std::vector<float> two = {0.42f, 0, 0.58f, 1};
    const struct {
        float t, expected;
    } cases[] = {{0, 0}, {0.25f, 0.12916f}, {0.5f, 0.5f}, {0.8f, 0.91834f}, {1, 1}};
    for (const auto& c : cases) {
        EXPECT_NEAR(ease(kTweenCustom, four, c.t), c.expected, 1e-4f) << c.t;
        EXPECT_NEAR(ease(kTweenCustom, two, c.t), c.expected, 1e-4f) << c.t;
    }
    // A steep start: x control points near 0 make the value run ahead of the progress.
    const std::vector<float> steep = {0, 0, 0.1f, 0.9f, 0.2f, 1, 1, 1};
    EXPECT_NEAR(ease(kTweenCustom, steep, 0.25f), 0.84947f, 1e-4f);
    // Without a usable point list the custom curve is linear.
    for (const auto& params :
         {std::vector<float>{}, std::vector<float>{0.5f, 0.5f}, std::vector<float>(6, 0.3f)})
        EXPECT_FLOAT_EQ(ease(kTweenCustom, params, 0.3f), 0.3f);
}

}  // namespace
