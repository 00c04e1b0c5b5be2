/*
 * Computes easing values from progress without keeping state, so calls are independent of each
 * other. The in-out curves double t, use the ease-in shape for the first half and a mirrored one
 * for the second, and meet at 0.5. Some formulas accept progress outside 0..1, while the circular,
 * elastic and exponential ones treat the ends specially. The rate curves and the Bezier take extra
 * shape parameters.
 */
#include "engine/actions/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace tween {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// With this value the single back curves pass their end by about a tenth of the range.
constexpr float kBackOvershoot = 1.70158f;
// The in-out back curve overshoots as much as each half of the single curves.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

float clamp01(float t) {
    return std::min(1.0f, std::max(0.0f, t));
}

}  // namespace

float linear(float t) {
    return t;
}

float sineEaseIn(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float sineEaseOut(float t) {
    return std::sin(t * kPi / 2);
}
float sineEaseInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1);
}

float quadEaseIn(float t) {
    return t * t;
}
float quadEaseOut(float t) {
    // Same as 1 - (1 - t)^2: t = 0.5 gives 0.75.
    return -t * (t - 2);
}
float quadEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t;
    // Moves the second half to start at 0: t = 0.75 becomes 0.5 here and returns 0.875.
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}

float cubicEaseIn(float t) {
    return t * t * t;
}
float cubicEaseOut(float t) {
    // Shifts t to -1..0, where the cube is negative, so adding 1 climbs from 0 to 1: t = 0.5 gives
    // 0.875.
    t -= 1;
    return t * t * t + 1;
}
float cubicEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    // The second half runs from -1 to 0: t = 0.75 becomes -0.5 and returns 0.9375.
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

float quartEaseIn(float t) {
    return t * t * t * t;
}
float quartEaseOut(float t) {
    t -= 1;
    // An even power loses the sign of t, so it is negated here, unlike in the cubic and quintic
    // curves: t = 0.5 gives 0.9375.
    return -(t * t * t * t - 1);
}
float quartEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t;
    t -= 2;
    return -0.5f * (t * t * t * t - 2);
}

float quintEaseIn(float t) {
    return t * t * t * t * t;
}
float quintEaseOut(float t) {
    t -= 1;
    return t * t * t * t * t + 1;
}
float quintEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t * t * t + 2);
}

// The exponential curves are pinned to exactly 0 and 1 at the ends (2^-10 is not 0).
float expoEaseIn(float t) {
    return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float expoEaseOut(float t) {
    return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float expoEaseInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    // Just below the middle this nears 0.5, and the other half starts at 0.5 * (2 - 1) = 0.5, so
    // the halves join.
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float circEaseIn(float t) {
    // Without the clamp, overshoot would take the square root of a negative number and give NaN.
    t = clamp01(t);
    return 1 - std::sqrt(1 - t * t);
}
float circEaseOut(float t) {
    t = clamp01(t) - 1;
    return std::sqrt(1 - t * t);
}
float circEaseInOut(float t) {
    t = clamp01(t) * 2;
    if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
    t -= 2;
    return 0.5f * (std::sqrt(1 - t * t) + 1);
}

float elasticEaseIn(float t, float period) {
    // The ends are returned exactly, since the decaying power alone is not 0 there; progress
    // outside 0..1 passes through unchanged.
    if (t <= 0 || t >= 1) return t;
    if (period <= 0) period = kDefaultElasticPeriod;
    // A quarter period shift puts the sine at -1 when the shifted t is 0, which makes the curve
    // meet its end value exactly.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}
float elasticEaseOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    if (period <= 0) period = kDefaultElasticPeriod;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}
float elasticEaseInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    if (period <= 0) period = kDefaultElasticPeriod;
    float s = period / 4;
    // Maps 0..1 to -1..1 with the middle at 0, where the second formula gives 1 * -1 * 0.5 + 1 =
    // 0.5.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

float backEaseIn(float t) {
    // Negative while t is below about 0.63, with a lowest value near -0.1 at t = 0.42.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}
float backEaseOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
float backEaseInOut(float t) {
    const float s = kBackInOutOvershoot;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    // Halving brings the larger overshoot constant back to about a tenth of the range.
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

float bounceEaseOut(float t) {
    // Four parabolic arcs of decreasing height, landing at 1.
    const float k = 7.5625f;
    // k is 2.75 squared, so this arc reaches exactly 1 at t = 1 / 2.75.
    if (t < 1 / 2.75f) return k * t * t;
    if (t < 2 / 2.75f) {
        // Centres t on the lowest point of the arc, where the value is 0.75; both edges of the arc
        // return to 1. The next two arcs work alike with higher low points.
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}
float bounceEaseIn(float t) {
    // The bounce-out curve turned around in both time and value.
    return 1 - bounceEaseOut(1 - t);
}
float bounceEaseInOut(float t) {
    if (t < 0.5f) return (1 - bounceEaseOut(1 - t * 2)) * 0.5f;
    return bounceEaseOut(t * 2 - 1) * 0.5f + 0.5f;
}

// pow of a negative base is NaN for fractional rates; eased overshoot can pass t < 0, so the
// sign is carried separately.
namespace {
float signedPow(float t, float e) {
    return t < 0 ? -std::pow(-t, e) : std::pow(t, e);
}
}  // namespace

float easeIn(float t, float rate) {
    return signedPow(t, rate);
}
float easeOut(float t, float rate) {
    // A rate of 0 would divide by zero, so the result is 1 for every t.
    return rate == 0 ? 1.0f : signedPow(t, 1 / rate);
}
float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * signedPow(t, rate);
    // Mirrors the first half: t = 0.75 at rate 2 gives 1 - 0.5 * 0.25 = 0.875. Past t = 1 the base
    // turns negative and the result goes above 1.
    return 1 - 0.5f * signedPow(2 - t, rate);
}

float cubicBezier(float t, float p0, float p1, float p2, float p3) {
    // The four weights add up to 1, so equal values give that value throughout. Here t is the
    // curve parameter, not a position to solve for: 0, 0, 1, 1 at t = 0.5 gives 0.5.
    float u = 1 - t;
    return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}

}  // namespace tween
}  // namespace engine
