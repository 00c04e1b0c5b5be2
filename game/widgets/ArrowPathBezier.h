#pragma once
// A quadratic Bezier move relative to the target's start (stackable like the engine's Bezier-by
// move: moves by others since the last update shift the curve), which also turns its target: every
// update takes 10 degrees off a turn counter shared by all of these actions and sets it as the
// target's rotation. Main thread only.

#include "engine/actions/BezierBy.h"
#include "engine/math/Vec2.h"

class ArrowPathBezier : public engine::BezierBy {
  public:
    // The end point and the one control point, relative to the start.
    struct QuadBezierConfig {
        engine::Vec2 endPosition;
        engine::Vec2 controlPoint;
    };

    // The shared turn counter in degrees (0 at start).
    static int s_rotation;
    static constexpr int kTurnPerUpdate = 10;

    // Autoreleased.
    static ArrowPathBezier* create(float duration, const QuadBezierConfig& config);
    bool initWithDuration(float duration, const QuadBezierConfig& config);
    using engine::BezierBy::initWithDuration;

    ArrowPathBezier* clone() const override;
    void update(float t) override;

    const QuadBezierConfig& getQuadConfig() const { return _quad; }

  private:
    QuadBezierConfig _quad;
};
