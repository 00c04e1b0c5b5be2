#pragma once
// Moves its target once around an ellipse, clockwise, starting and ending at (centre x + a,
// centre y). Positions are in the target's parent space; the target's own position before the
// start is not read. Main thread only.

#include "engine/actions/Action.h"
#include "game/widgets/EllipseConfig.h"

class CircleBy : public engine::ActionInterval {
  public:
    // Autoreleased.
    static CircleBy* createWithDuration(float duration, const EllipseConfig& config);
    bool initWithDuration(float duration, const EllipseConfig& config);
    using engine::ActionInterval::initWithDuration;

    CircleBy* clone() const override;
    // The same turn run backwards in time (anticlockwise).
    engine::ActionInterval* reverse() const override;
    void update(float t) override;

    const EllipseConfig& getConfig() const { return _config; }

  private:
    EllipseConfig _config;
};
