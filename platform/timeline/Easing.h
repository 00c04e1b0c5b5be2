#pragma once
// Easing of key-frame segments in the timeline runtime (namespace engine::timeline).
//
// A key frame names the curve of the segment that starts at it by an integer type, as stored in
// layout files. The numbering below is the runtime's own; unknown numbers ease linearly. The curves
// themselves are the engine's (engine/actions/Tween.h); only the custom cubic Bezier lives here.

#include <vector>

namespace engine {
namespace timeline {

enum TweenType : int {
    kTweenCustom = -1,  // cubic Bezier from the key frame's easing parameters
    kTweenLinear = 0,
    kTweenSineIn = 1,
    kTweenSineOut = 2,
    kTweenSineInOut = 3,
    kTweenQuadIn = 4,
    kTweenQuadOut = 5,
    kTweenQuadInOut = 6,
    kTweenCubicIn = 7,
    kTweenCubicOut = 8,
    kTweenCubicInOut = 9,
    kTweenQuartIn = 10,
    kTweenQuartOut = 11,
    kTweenQuartInOut = 12,
    kTweenQuintIn = 13,
    kTweenQuintOut = 14,
    kTweenQuintInOut = 15,
    kTweenExpoIn = 16,
    kTweenExpoOut = 17,
    kTweenExpoInOut = 18,
    kTweenCircIn = 19,
    kTweenCircOut = 20,
    kTweenCircInOut = 21,
    kTweenElasticIn = 22,
    kTweenElasticOut = 23,
    kTweenElasticInOut = 24,
    kTweenBackIn = 25,
    kTweenBackOut = 26,
    kTweenBackInOut = 27,
    kTweenBounceIn = 28,
    kTweenBounceOut = 29,
    kTweenBounceInOut = 30,
};

// The eased progress of `t` (0..1) for `type`. `params` matter only for kTweenCustom.
float ease(int type, const std::vector<float>& params, float t);

// An easing curve drawn as a cubic Bezier in the (progress, value) plane, as an editor draws it.
// `params` is X0, Y0, X1, Y1, ...: four points give P0..P3; two points give the control points P1
// and P2 with P0 = (0, 0) and P3 = (1, 1). Any other count eases linearly. The curve is read as a
// function of x: the value at `t` is y at the parameter whose x equals t (t is clamped to the x
// range of P0..P3).
float customBezierEase(const std::vector<float>& params, float t);

}  // namespace timeline
}  // namespace engine
