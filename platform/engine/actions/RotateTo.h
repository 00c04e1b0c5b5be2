#pragma once
// Rotates the target to an absolute angle (degrees, clockwise) by the shorter way round. The
// two-angle form drives the rotation skews X and Y separately. At the end the rotation is exactly
// the angle given. Not reversible (null, logged).

#include "engine/actions/Action.h"

namespace engine {

class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    static RotateTo* create(float duration, float degreesX, float degreesY);
    bool init(float duration, float degreesX, float degreesY);

    RotateTo* clone() const override;
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float _endX = 0, _endY = 0;
    float _startX = 0, _startY = 0;
    float _deltaX = 0, _deltaY = 0;
};

}  // namespace engine
