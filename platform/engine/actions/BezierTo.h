#pragma once
// Moves the target along a cubic Bezier curve to an absolute end point through absolute control
// points (converted to relative ones when the action starts). Not reversible (null, logged).

#include "engine/actions/BezierBy.h"

namespace engine {

class BezierTo : public BezierBy {
  public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

  protected:
    BezierConfig _absolute;
};

}  // namespace engine
