#pragma once
// The three points of a cubic Bezier move; the start is the target's position. BezierBy reads them
// relative to the start, BezierTo as absolute positions.

#include "engine/math/Vec2.h"

namespace engine {

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

}  // namespace engine
