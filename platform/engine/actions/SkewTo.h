#pragma once
// Skews the target to absolute skew angles (degrees) over a duration, straight from the current
// values (no folding: skews of ±90° and beyond are degenerate anyway). Not reversible (null, logged).

#include "engine/actions/Action.h"

namespace engine {

class SkewTo : public ActionInterval {
  public:
    static SkewTo* create(float duration, float skewX, float skewY);
    bool init(float duration, float skewX, float skewY);

    SkewTo* clone() const override;
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float _endX = 0, _endY = 0;
    float _startX = 0, _startY = 0;
    float _deltaX = 0, _deltaY = 0;
};

}  // namespace engine
