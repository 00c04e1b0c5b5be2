#pragma once
// Moves the target along a cubic Bezier curve whose points are relative to its start position.
// Stackable like MoveBy: when something else moved the target since the last update, the curve
// shifts by that difference. Game code subclasses it (override update and call BezierBy::update).

#include "engine/actions/Action.h"
#include "engine/actions/BezierConfig.h"

namespace engine {

class BezierBy : public ActionInterval {
  public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);

    BezierBy* clone() const override;
    // The same curve run backwards, relative to its end.
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    const BezierConfig& getConfig() const { return _config; }

  protected:
    BezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

}  // namespace engine
