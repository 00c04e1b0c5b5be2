/*
 * Turns linear segment progress into eased progress. ease() picks the curve by its type number and
 * hands the named curves to the engine's tween functions. The custom curve is solved here: its x
 * polynomial is inverted numerically to find the parameter for the given progress, and y is then
 * evaluated at that parameter. Nothing is kept between calls.
 */
#include "timeline/Easing.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Tween.h"

namespace engine {
namespace timeline {

namespace {

// Derivative of a one-dimensional cubic Bezier at s, needed for the Newton step. With points 0, 0,
// 1, 1 and s = 0.5 it gives 1.5.
float bezierSlope(float s, float p0, float p1, float p2, float p3) {
    float u = 1 - s;
    return 3 * u * u * (p1 - p0) + 6 * u * s * (p2 - p1) + 3 * s * s * (p3 - p2);
}

}  // namespace

float customBezierEase(const std::vector<float>& params, float t) {
    float x[4], y[4];
    if (params.size() == 8) {
        for (int i = 0; i < 4; ++i) {
            x[i] = params[2 * i];
            y[i] = params[2 * i + 1];
        }
    } else if (params.size() == 4) {
        x[0] = 0, y[0] = 0, x[3] = 1, y[3] = 1;
        x[1] = params[0], y[1] = params[1], x[2] = params[2], y[2] = params[3];
    } else {
        return t;
    }
    float lo = std::min(x[0], x[3]), hi = std::max(x[0], x[3]);
    // With P0 and P3 at the same x, the seed below would divide by zero, so t serves directly as
    // the curve parameter.
    if (hi - lo <= 0) return tween::cubicBezier(t, y[0], y[1], y[2], y[3]);
    t = std::min(hi, std::max(lo, t));
    // The end points may run right to left; the direction decides which side of the bracket a
    // sample replaces.
    bool rising = x[3] >= x[0];
    // Newton from s = t, kept inside a bisection bracket so that a flat or bent x curve still
    // converges.
    float a = 0, b = 1, s = (t - x[0]) / (x[3] - x[0]);
    // At most 32 refinements; if the tolerance is not met by then, the last s is used.
    for (int i = 0; i < 32; ++i) {
        float fx = tween::cubicBezier(s, x[0], x[1], x[2], x[3]) - t;
        if (std::fabs(fx) < 1e-6f) break;
        // On a rising curve a negative fx means x is still short of t, so the root lies above s
        // and the lower bound moves up. On a falling curve the signs swap.
        if ((fx < 0) == rising)
            a = s;
        else
            b = s;
        float slope = bezierSlope(s, x[0], x[1], x[2], x[3]);
        // A zero slope cannot be divided by; -1 lies outside the bracket and so forces the
        // bisection step.
        float next = slope != 0 ? s - fx / slope : -1;
        s = (next > a && next < b) ? next : (a + b) / 2;
    }
    // y is not clamped, so control points beyond the end values can give results below 0 or above
    // 1.
    return tween::cubicBezier(s, y[0], y[1], y[2], y[3]);
}

float ease(int type, const std::vector<float>& params, float t) {
    switch (type) {
        case kTweenCustom:
            return customBezierEase(params, t);
        case kTweenSineIn:
            return tween::sineEaseIn(t);
        case kTweenSineOut:
            return tween::sineEaseOut(t);
        case kTweenSineInOut:
            return tween::sineEaseInOut(t);
        case kTweenQuadIn:
            return tween::quadEaseIn(t);
        case kTweenQuadOut:
            return tween::quadEaseOut(t);
        case kTweenQuadInOut:
            return tween::quadEaseInOut(t);
        case kTweenCubicIn:
            return tween::cubicEaseIn(t);
        case kTweenCubicOut:
            return tween::cubicEaseOut(t);
        case kTweenCubicInOut:
            return tween::cubicEaseInOut(t);
        case kTweenQuartIn:
            return tween::quartEaseIn(t);
        case kTweenQuartOut:
            return tween::quartEaseOut(t);
        case kTweenQuartInOut:
            return tween::quartEaseInOut(t);
        case kTweenQuintIn:
            return tween::quintEaseIn(t);
        case kTweenQuintOut:
            return tween::quintEaseOut(t);
        case kTweenQuintInOut:
            return tween::quintEaseInOut(t);
        case kTweenExpoIn:
            return tween::expoEaseIn(t);
        case kTweenExpoOut:
            return tween::expoEaseOut(t);
        case kTweenExpoInOut:
            return tween::expoEaseInOut(t);
        case kTweenCircIn:
            return tween::circEaseIn(t);
        case kTweenCircOut:
            return tween::circEaseOut(t);
        case kTweenCircInOut:
            return tween::circEaseInOut(t);
        case kTweenElasticIn:
            return tween::elasticEaseIn(t);
        case kTweenElasticOut:
            return tween::elasticEaseOut(t);
        case kTweenElasticInOut:
            return tween::elasticEaseInOut(t);
        case kTweenBackIn:
            return tween::backEaseIn(t);
        case kTweenBackOut:
            return tween::backEaseOut(t);
        case kTweenBackInOut:
            return tween::backEaseInOut(t);
        case kTweenBounceIn:
            return tween::bounceEaseIn(t);
        case kTweenBounceOut:
            return tween::bounceEaseOut(t);
        case kTweenBounceInOut:
            return tween::bounceEaseInOut(t);
        // kTweenLinear has no case of its own and lands here together with unknown numbers.
        default:
            return tween::linear(t);
    }
}

}  // namespace timeline
}  // namespace engine
