#pragma once
// The throw of a flung decoration: its target flies from where it stood when the action started
// along a ballistic arc, `speed` points per unit of flight time at `degrees` (0 = right,
// counter-clockwise), falling under a fixed gravity, and turns 20 degrees on every update.
// The arc is computed in world space, so it looks the same whatever the parent's transform; it
// does not end on screen (callers fade and remove the target after it). Main thread only.

#include "engine/actions/BezierBy.h"

class ParaMove : public engine::BezierBy {
  public:
    // Flight time scale: one second of the action is this much flight time.
    static constexpr double kFlightPerSecond = 1.459;
    // Gravity in points per squared unit of flight time.
    static constexpr double kGravity = 382.8125;
    static constexpr float kTurnPerUpdate = 20.0f;

    // Autoreleased.
    static ParaMove* create(float duration, float speed, float degrees);
    bool initWithDuration(float duration, float speed, float degrees);
    using engine::BezierBy::initWithDuration;

    ParaMove* clone() const override;
    void update(float t) override;

    float getSpeed() const { return _speed; }
    float getAngle() const { return _angle; }
    // The velocity components of the last update.
    float getSpeedX() const { return _speedX; }
    float getSpeedY() const { return _speedY; }

  private:
    float _speed = 0;
    float _angle = 0;    // degrees
    float _radians = 0;  // the same in radians
    float _speedX = 0;
    float _speedY = 0;
};
