#pragma once
// Turns the target by an angle (degrees, clockwise; any size, 1584 turns four times and more).
// The two-angle form turns the rotation skews X and Y separately.

#include "engine/actions/Action.h"

namespace engine {

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    static RotateBy* create(float duration, float degreesX, float degreesY);
    bool init(float duration, float degreesX, float degreesY);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float _deltaX = 0, _deltaY = 0;
    float _startX = 0, _startY = 0;
};

}  // namespace engine
