#pragma once
// A throw from one point to another on a parabola under `gravity`, leaving at `degrees` above the
// horizontal (mirrored for a throw to the left). Lengths are worked in hundreds of points; the
// flight time follows from the points and the angle. Positions are in the target's parent space.
// Main thread only.

#include "engine/actions/Action.h"
#include "engine/math/Vec2.h"

class ParabolaMove : public engine::ActionInterval {
  public:
    // Autoreleased; writes the flight time in seconds to `duration`. Null (logged, `duration` 0)
    // when no such arc reaches `to`: a vertical throw, or an angle too flat to climb to the end.
    static ParabolaMove* create(const engine::Vec2& from, const engine::Vec2& to, float degrees,
                                float gravity, float& duration);
    bool initWithDuration(float duration, const engine::Vec2& from, const engine::Vec2& to, float radians,
                          float gravity, float speedX, float speedY);
    using engine::ActionInterval::initWithDuration;

    ParabolaMove* clone() const override;
    // Back along the same arc.
    engine::ActionInterval* reverse() const override;
    void update(float t) override;

    float getSpeedX() const { return _speedX; }
    float getSpeedY() const { return _speedY; }

  private:
    float _speedX = 0;
    float _speedY = 0;
    engine::Vec2 _from;
    engine::Vec2 _to;
    float _angle = 0;  // radians
    float _flightTime = 0;
    float _tangent = 0;
    float _gravity = 0;
};
